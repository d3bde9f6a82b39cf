#pragma once

#include "ui/MessageBox.h"

#include <QList>

#include <functional>

// Answers the program's message boxes for the object's lifetime instead of
// the user, and records each box shown: no dialog appears. Boxes are answered
// OK or Yes unless the test says otherwise.
class MessageBoxAnswers
{
    Q_DISABLE_COPY_MOVE(MessageBoxAnswers)

public:
    using Answer = std::function<bool(const MessageBox::Shown& box)>;

    MessageBoxAnswers();
    ~MessageBoxAnswers();

    // The boxes shown, oldest first.
    const QList<MessageBox::Shown>& boxes() const { return m_boxes; }
    void clear() { m_boxes.clear(); }

    void answerAll(bool yes); // Yes (and OK) or No for every box from now on
    void answerWith(Answer answer);

private:
    QList<MessageBox::Shown> m_boxes;
    Answer m_answer;
};
