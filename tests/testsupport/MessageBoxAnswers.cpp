/*
 * Stands in for the user at every message box: the interceptor records each box, then answers it
 * with the test's rule.
 */
#include "MessageBoxAnswers.h"

MessageBoxAnswers::MessageBoxAnswers()
{
    MessageBox::setInterceptor([this](const MessageBox::Shown& box) {
        m_boxes << box;
        // Without a rule every box gets true, the OK or Yes answer.
        return m_answer ? m_answer(box) : true;
    });
}

MessageBoxAnswers::~MessageBoxAnswers()
{
    MessageBox::setInterceptor({});
}

void MessageBoxAnswers::answerAll(bool yes)
{
    m_answer = [yes](const MessageBox::Shown&) { return yes; };
}

void MessageBoxAnswers::answerWith(Answer answer)
{
    m_answer = std::move(answer);
}
