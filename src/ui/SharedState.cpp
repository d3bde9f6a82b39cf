#include "ui/SharedState.h"

#include "platform/ProgramTexts.h"

int LanguageFlag = 0;
QString NetFlag;
QString LoginFlag;
QString LoginUserName;
std::unique_ptr<TPerson> LoginPerson;

void resetSharedState()
{
    LanguageFlag = 0;
    ProgramTexts::setLanguage(0);
    NetFlag.clear();
    LoginFlag.clear();
    LoginUserName.clear();
    LoginPerson.reset();
}
