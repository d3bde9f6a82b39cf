#pragma once

#include "portal/PortalResponse.h"

#include <QString>

#include <optional>

// The plain HTML pages that the client opens in the browser, for when the data
// folder has no file of that name: the help pages, the login link
// "WinLogin.aspx" and the portal pages "Main.aspx?pid=...". Page names
// compare without regard to letter case, as on the portal.
class PortalPages
{
public:
    // urlPath percent-decoded; rawQuery as received (the login link's target is
    // not encoded and runs to the end of the query); baseUrl ends in '/'.
    static std::optional<PortalResponse> answer(const QString& urlPath, const QString& rawQuery,
                                                const QString& baseUrl);

    // Value of a query item, the key matched without regard to letter case; '+' reads as a space.
    static QString queryValue(const QString& rawQuery, const QString& key);

private:
    static PortalResponse helpPage();
    static PortalResponse chineseHelpPage();
    static PortalResponse loginPage(const QString& rawQuery, const QString& baseUrl);
    static PortalResponse mainPage(const QString& rawQuery);
    static PortalResponse homePage();
};
