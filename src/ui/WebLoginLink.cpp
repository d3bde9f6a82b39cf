#include "ui/WebLoginLink.h"

#include "platform/PortalConfig.h"
#include "ui/SharedState.h"

#include <QUrl>

namespace WebLoginLink {

QString build(const QString& target, const QString& userName, const QString& password)
{
    // The base URL ends in a slash, so two slashes meet, as the portal's own links have them.
    return PortalConfig::baseUrl() + QStringLiteral("/WinLogin.aspx?uid=") +
           QString::fromLatin1(QUrl::toPercentEncoding(userName)) + QStringLiteral("&pwd=") +
           QString::fromLatin1(QUrl::toPercentEncoding(password)) + QStringLiteral("&url=") +
           QString::fromLatin1(QUrl::toPercentEncoding(target, QByteArrayLiteral("/")));
}

QString build(const QString& target)
{
    return build(target, LoginPerson ? LoginPerson->AUserName : QString(),
                 LoginPerson ? LoginPerson->AUSerPsw : QString());
}

} // namespace WebLoginLink
