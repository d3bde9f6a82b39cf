/*
 * Builds calendar events from the recent-fairs dataset the service delivers. citiesOf maps fair
 * ids to cities from the list of all fairs. eventsOf reads each recent-fair row's title, dates and
 * page, and picks an id through fairIdOf: StoneFairID, then the id in TradeShowUrl, then a digest
 * of title and first day. It fills the location from that id's city and the row's country name.
 * upcoming keeps the fairs not yet over, and fileNameFor names a one-event file; eventsOf must run
 * before the dataset's dates are rewritten for display, since it parses the service's date
 * strings.
 */
#include "fairs/FairCalendar.h"

#include "fairs/FairDisplay.h"
#include "fairs/FairLinks.h"
#include "platform/ClientDataSet.h"
#include "platform/PortalConfig.h"

#include <QCryptographicHash>
#include <QUrl>

namespace FairCalendar {

namespace {
// Returns the trimmed text of a field looked up by name, or an empty string when the dataset has
// no such field, so a missing column reads like an empty value.
QString textOf(ClientDataSet& ds, int row, const QString& field)
{
    const int index = ds.fieldIndex(field);
    return index >= 0 ? ds.textAt(row, index).trimmed() : QString();
}
} // namespace

QHash<QString, QString> citiesOf(ClientDataSet& allFairs)
{
    QHash<QString, QString> cities;
    // An inactive dataset (no answer) gives an empty map without touching records.
    if (!allFairs.isActive())
        return cities;
    for (int row = 0; row < allFairs.recordCount(); ++row) {
        const QString id = textOf(allFairs, row, QStringLiteral("StoneFairID"));
        const QString city = textOf(allFairs, row, QStringLiteral("City"));
        // Rows lacking an id or a city are skipped; when an id repeats, insert replaces, so the
        // last row's city wins.
        if (!id.isEmpty() && !city.isEmpty())
            cities.insert(id, city);
    }
    return cities;
}

QString fairIdOf(ClientDataSet& recentFairs, int row)
{
    const QString id = textOf(recentFairs, row, QStringLiteral("StoneFairID"));
    if (!id.isEmpty())
        return id;
    return FairLinks::fairIdOfTradeShowUrl(textOf(recentFairs, row, QStringLiteral("TradeShowUrl")));
}

QVector<FairEvent> eventsOf(ClientDataSet& recentFairs, const Places& places)
{
    QVector<FairEvent> events;
    if (!recentFairs.isActive())
        return events;
    // The portal host becomes the UID's domain part; an empty host leaves uidFromFairId to fall
    // back on its own default.
    const QString domain = QUrl(PortalConfig::baseUrl()).host();
    for (int row = 0; row < recentFairs.recordCount(); ++row) {
        FairEvent e;
        e.summary = textOf(recentFairs, row, QStringLiteral("Title"));
        e.firstDay = FairDisplay::serviceDate(textOf(recentFairs, row, QStringLiteral("BeginDate")));
        e.lastDay = FairDisplay::serviceDate(textOf(recentFairs, row, QStringLiteral("EndDate")));
        e.url = FairLinks::fairPageUrl(textOf(recentFairs, row, QStringLiteral("TradeShowUrl")));
        QString id = fairIdOf(recentFairs, row);
        if (id.isEmpty()) {
            // No id from the portal: the title and first day name the fair as steadily as anything.
            id = QString::fromLatin1(
                QCryptographicHash::hash((e.summary + QLatin1Char('|') + e.firstDay.toString(Qt::ISODate)).toUtf8(),
                                         QCryptographicHash::Sha1)
                    .toHex()
                    .left(20));
        }
        e.uid = ICalendarWriter::uidFromFairId(id, domain);
        QStringList place;
        // The city is looked up by the same id that produced the UID, including an id taken from
        // TradeShowUrl.
        const QString city = places.cityByFairId.value(id);
        if (!city.isEmpty())
            place << city;
        const QString country = places.countryNameById.value(textOf(recentFairs, row, QStringLiteral("CountryID")));
        if (!country.isEmpty())
            place << country;
        // Only the known parts are joined, giving "city, country", just one of them, or an empty
        // location.
        e.location = place.join(QStringLiteral(", "));
        events.append(e);
    }
    return events;
}

QVector<FairEvent> upcoming(const QVector<FairEvent>& events, const QDate& today)
{
    QVector<FairEvent> result;
    for (const FairEvent& e : events) {
        if (!e.firstDay.isValid())
            continue;
        // A missing last day, or one before the first, counts as the first day, the same rule the
        // writer uses; a fair whose last day is today still counts as upcoming.
        const QDate last = (e.lastDay.isValid() && e.lastDay >= e.firstDay) ? e.lastDay : e.firstDay;
        if (last >= today)
            result.append(e);
    }
    return result;
}

QString fileNameFor(const FairEvent& event)
{
    QString name;
    for (const QChar c : event.summary) {
        // Control characters and the characters Windows file names refuse become underscores, e.g.
        // "Stone/Fair: X" becomes "Stone_Fair_ X".
        if (c.unicode() < 0x20 || QStringLiteral("<>:\"/\\|?*").contains(c))
            name += QLatin1Char('_');
        else
            name += c;
    }
    name = name.trimmed();
    // Trailing dots are removed after trimming, so a title of only blanks and dots ends up empty
    // and takes the default name.
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("Stone fair");
    // The name is cut to 100 characters before ".ics" is added, so the whole file name is at most
    // 104 characters.
    return name.left(100) + QStringLiteral(".ics");
}

} // namespace FairCalendar
