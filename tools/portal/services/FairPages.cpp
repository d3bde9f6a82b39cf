#include "portal/services/FairPages.h"

#include "portal/PortalPages.h"
#include "portal/PortalServer.h"
#include "portal/services/DemoMarket.h"
#include "portal/services/PortalServices.h"

#include <QUrl>

namespace FairPages {

namespace {
const char* const kWindowCountries[] = {
    "Italy",
    "France",
    "China",
    "Spain",
    "Finland",
    "Turkey",
    "Germany",
    "Canada",
    "India",
    "Japan",
    "Brazil",
    "Singapore",
    "United Kingdom",
    "Poland",
    "Russian Federation",
    "United Arab Emirates",
    "Australia",
    "United States",
};

QString rowValue(const MarketRow& row, const char* column)
{
    for (const auto& [name, value] : row) {
        if (name == QLatin1String(column))
            return value;
    }
    return {};
}
} // namespace

QStringList countries(const DemoMarket& market)
{
    QStringList names;
    for (const char* name : kWindowCountries)
        names << QString::fromLatin1(name);
    for (const MarketRow& row : market.fairsByCountry()) {
        const QString name = rowValue(row, "CountryName");
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

PortalResponse countryPage(const QString& country, const ReceivedRequest& request, const DemoMarket& market)
{
    QString countryId;
    for (const MarketRow& row : market.fairsByCountry()) {
        if (rowValue(row, "CountryName").compare(country, Qt::CaseInsensitive) == 0)
            countryId = rowValue(row, "CountryID");
    }
    QString fairs;
    if (!countryId.isEmpty()) {
        for (const MarketRow& row : market.allFairs()) {
            if (rowValue(row, "CountryID") == countryId)
                fairs +=
                    QStringLiteral("<li class=\"fair\">%1, %2</li>\n")
                        .arg(rowValue(row, "StoneFairName").toHtmlEscaped(), rowValue(row, "City").toHtmlEscaped());
        }
    }
    QString parameters;
    for (const QString& item : request.query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const int eq = item.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? item : item.left(eq);
        parameters += QStringLiteral("<li class=\"parameter\">%1 = %2</li>\n")
                          .arg(QUrl::fromPercentEncoding(name.toUtf8()).toHtmlEscaped(),
                               PortalPages::queryValue(request.query, name).toHtmlEscaped());
    }
    QString body = QStringLiteral("<p>Stone fairs in <b id=\"country\">%1</b>.</p>\n").arg(country.toHtmlEscaped());
    body += fairs.isEmpty() ? QStringLiteral("<p>No fairs are listed for this country.</p>\n")
                            : QStringLiteral("<ul id=\"fairs\">\n%1</ul>\n").arg(fairs);
    if (!parameters.isEmpty())
        body += QStringLiteral("<ul id=\"parameters\">\n%1</ul>\n").arg(parameters);
    const QString title = QStringLiteral("Stone Fairs - %1").arg(country);
    return PortalResponse::html(QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\">"
                                               "<title>%1</title></head>\n<body>\n<h1>%1</h1>\n%2</body>\n</html>\n")
                                    .arg(title.toHtmlEscaped(), body));
}

void install(PortalServer& server, const std::shared_ptr<PortalServices>& services)
{
    for (const QString& country : countries(services->market())) {
        server.registerHandler(QStringLiteral("fairs/") + country + QStringLiteral("-stone.htm"),
                               [services, country](const ReceivedRequest& request) {
                                   return countryPage(country, request, services->market());
                               });
    }
}

} // namespace FairPages
