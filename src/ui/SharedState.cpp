#include "ui/SharedState.h"

int LanguageFlag = 0;
QString NetFlag;
QString LoginFlag;
QString LoginUserName;
std::unique_ptr<TPerson> LoginPerson;

void resetSharedState()
{
    LanguageFlag = 0;
    NetFlag.clear();
    LoginFlag.clear();
    LoginUserName.clear();
    LoginPerson.reset();
}
