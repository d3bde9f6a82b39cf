/*
 * Builds portal addresses and relative targets for the fairs window. Each builder joins a fixed
 * path with parameters that encode has percent-encoded, so a value holding "&" or "#" stays one
 * parameter. fairPageUrl resolves a TradeShowUrl against PortalConfig::baseUrl and accepts only
 * http(s). fairIdOfTradeShowUrl reads the tradeShowID parameter back out of such an address.
 */
#include "fairs/FairLinks.h"

#include "platform/PortalConfig.h"

#include <QUrl>
#include <QUrlQuery>

namespace FairLinks {

QString encode(const QString& value)
{
    // toPercentEncoding keeps only unreserved characters, so "A&B Co" becomes "A%26B%20Co"; the
    // result is ASCII, hence fromLatin1.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString commendedFairTarget(const QString& stoneFairId)
{
    return QStringLiteral("/main.aspx?pid=Fair_ExhibitorsSearch&searchFairId=") + encode(stoneFairId.trimmed());
}

QString reportTarget(const QString& showId, const QString& menu)
{
    return QStringLiteral("/main.aspx?pid=InfoCenterTradeShowDetail&tradeShowID=") + encode(showId.trimmed()) +
           QStringLiteral("&Menu=") + encode(menu.trimmed());
}

QString countryTarget(const QString& countryName)
{
    return QStringLiteral("fairs/") + encode(countryName.trimmed()) + QStringLiteral("-stone.htm");
}

QString exhibitorSearchTarget(const QString& countryId, const QString& companyName, const QString& stoneFairId)
{
    // Unlike the ids, the company name is not trimmed, so blanks the user typed are sent, encoded.
    return QStringLiteral("/main.aspx?pid=Fair_ExhibitorsSearch&countryId=") + encode(countryId.trimmed()) +
           QStringLiteral("&companyName=") + encode(companyName) + QStringLiteral("&searchFairId=") +
           encode(stoneFairId.trimmed());
}

QString monthTarget(int year, int month)
{
    // The end is the first day of the next month, so December's range ends on January 1 of the
    // following year.
    const QDate start(year, month, 1);
    const QDate end = start.addMonths(1);
    return QStringLiteral("/Main.aspx?pid=InfoCenterTradeShow&startTime=") +
           start.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("&endTime=") +
           end.toString(QStringLiteral("yyyy-MM-dd"));
}

QString trailerLink(int year)
{
    // The path is appended to baseUrl without adding a separator.
    return PortalConfig::baseUrl() + QStringLiteral("main.aspx?pid=ListTradeShowByDays&year=") + QString::number(year);
}

QString fairPageUrl(const QString& tradeShowUrl)
{
    const QString text = tradeShowUrl.trimmed();
    if (text.isEmpty())
        return {};
    // TolerantMode accepts common slips such as unencoded blanks instead of rejecting the address.
    QUrl url = QUrl(text, QUrl::TolerantMode);
    if (url.isRelative()) {
        // Leading slashes are stripped so the relative path is appended to baseUrl as a path below
        // it, not after a doubled slash.
        QString path = text;
        while (path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
        url = QUrl(PortalConfig::baseUrl() + path, QUrl::TolerantMode);
    }
    const QString scheme = url.scheme().toLower();
    // Anything that is not http or https after resolving, such as mailto: or file:, gives an empty
    // string, so the card opens nothing.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    // toEncoded gives the percent-encoded form, which is ASCII and so fits fromLatin1.
    return QString::fromLatin1(url.toEncoded());
}

QString fairIdOfTradeShowUrl(const QString& tradeShowUrl)
{
    const int q = tradeShowUrl.indexOf(QLatin1Char('?'));
    // Without a "?" there are no parameters to read.
    if (q < 0)
        return {};
    const QUrlQuery query(tradeShowUrl.mid(q + 1));
    for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
        // The parameter name matches case-insensitively; the first match wins, and its decoded
        // value is trimmed.
        if (item.first.compare(QLatin1String("tradeShowID"), Qt::CaseInsensitive) == 0)
            return item.second.trimmed();
    }
    return {};
}

} // namespace FairLinks
