#pragma once

#include <QString>

// The member record of the current or last login attempt.
class TPerson
{
public:
    TPerson() = default;
    TPerson(const QString& UserName, const QString& USerPsw, const QString& Companyid)
        : ACompanyID(Companyid), AUserName(UserName), AUSerPsw(USerPsw)
    {
    }

    QString ACompanyID; // the member's company id as the portal knows it
    QString AUserName;  // user name or e-mail address typed at login
    QString AUSerPsw;   // password typed at login; never logged or shown
    QString ALoginTime; // kept for the record layout; not filled
    QString AEmail;     // e-mail address as the portal returned it
};
