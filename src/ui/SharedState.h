#pragma once

#include "services/TPerson.h"

#include <QString>

#include <memory>

// Process-wide state shared by the windows. Everything here is read and
// written on the main thread, except that the login worker fills ACompanyID
// and AEmail of LoginPerson before its completion handler runs.

// 0 = English (1033), 1 = simplified Chinese (2052); fixed for the run.
extern int LanguageFlag;
// Empty = a connection was reported when the main window was shown; "N" = none.
extern QString NetFlag;
// "N" = no member logged in; "Y" = a member logged in during this run.
extern QString LoginFlag;
extern QString LoginUserName;
// The member record of the current or last login attempt; null before any.
extern std::unique_ptr<TPerson> LoginPerson;

// Back to the state before the first window (tests start each case from here).
void resetSharedState();
