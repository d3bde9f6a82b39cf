#pragma once

#include <QString>

// The web-login link: the portal's base URL, "/WinLogin.aspx?uid=..&pwd=..&url="
// and a target page, so that the portal page opens with the member logged
// in. The member's user name, password (empty before any login) and the
// target are URL-encoded, so a password with "&", "#", "%" or blanks reaches
// the portal intact and cannot add parameters, and the target's own query
// ("?pid=..&searchFairId=..") stays the target's, not the login page's. Only
// its slashes are kept as they are. Nothing is passed through a format step.
namespace WebLoginLink {

QString build(const QString& target);
QString build(const QString& target, const QString& userName, const QString& password);

} // namespace WebLoginLink
