#include "favourites/SupplierAddress.h"

#include <QUrl>

namespace SupplierAddress {

QString resolve(const QString& stored, const QString& portalBaseUrl)
{
    const QString address = stored.trimmed();
    if (address.isEmpty())
        return {};
    if (address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        const QUrl url(address, QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty())
            return stored.trimmed();
    }
    // A page of the portal: leading slashes would make "//host" a host of its own.
    QString page = address;
    while (page.startsWith(QLatin1Char('/')) || page.startsWith(QLatin1Char('\\')))
        page.remove(0, 1);
    QString base = portalBaseUrl;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + page;
}

} // namespace SupplierAddress
