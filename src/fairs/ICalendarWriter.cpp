#include "fairs/ICalendarWriter.h"

#include <QCryptographicHash>
#include <QSaveFile>

namespace {

constexpr int MaxLineOctets = 75;

QByteArray dateValue(const QDate& date)
{
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// A property with a TEXT value.
QByteArray textLine(const char* name, const QString& value)
{
    return QByteArray(name) + ':' + ICalendarWriter::escapeText(value).toUtf8();
}

// A URI value as it may stand in a content line: blanks, control characters
// (a line break would end the property early and start one of the address's
// choosing) and non-ASCII octets are percent-encoded; an address already in
// encoded form passes unchanged.
QByteArray uriValue(const QString& uri)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : uri.toUtf8()) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F) {
            out += '%';
            out += digits[u >> 4];
            out += digits[u & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

ICalendarWriter::ICalendarWriter(const QDateTime& stamp) : m_stamp(stamp) {}

QString ICalendarWriter::escapeText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case ';':
            out += QLatin1String("\\;");
            break;
        case ',':
            out += QLatin1String("\\,");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            // CRLF and lone CR both become one line break.
            if (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('\n'))
                out += QLatin1String("\\n");
            break;
        default:
            // Other control characters (DEL among them) are not allowed in TEXT values.
            if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F)
                break;
            out += c;
        }
    }
    return out;
}

QByteArray ICalendarWriter::foldLine(const QByteArray& line)
{
    QByteArray out;
    out.reserve(line.size() + line.size() / 70 * 3 + 2);
    int pos = 0;
    int room = MaxLineOctets; // octets allowed on the current physical line
    while (line.size() - pos > room) {
        int cut = pos + room;
        // Never split a UTF-8 sequence: step back to the start of the character.
        while (cut > pos && isContinuationByte(line.at(cut)))
            --cut;
        out += line.mid(pos, cut - pos);
        out += "\r\n ";
        pos = cut;
        room = MaxLineOctets - 1; // the leading blank counts
    }
    out += line.mid(pos);
    out += "\r\n";
    return out;
}

QString ICalendarWriter::uidFromFairId(const QString& fairId, const QString& domain)
{
    QString safe;
    for (const QChar c : fairId.trimmed()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('.') ||
            c == QLatin1Char('_'))
            safe += c;
    }
    // An id with other characters gets a digest, so two ids never share a UID.
    if (safe.isEmpty() || safe != fairId.trimmed())
        safe = QString::fromLatin1(
            QCryptographicHash::hash(fairId.trimmed().toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
    return QStringLiteral("stonefair-") + safe + QLatin1Char('@') +
           (domain.isEmpty() ? QStringLiteral("varnelle") : domain);
}

QByteArray ICalendarWriter::write(const QVector<FairEvent>& events) const
{
    const QDateTime stamp = (m_stamp.isValid() ? m_stamp : QDateTime::currentDateTimeUtc()).toUTC();
    const QByteArray stampValue = stamp.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();

    QByteArray out;
    auto line = [&out](const QByteArray& l) { out += foldLine(l); };
    line("BEGIN:VCALENDAR");
    line("VERSION:2.0");
    line("PRODID:-//Corvanta//Varnelle Stone Fairs//EN");
    line("CALSCALE:GREGORIAN");
    line("METHOD:PUBLISH");
    for (const FairEvent& e : events) {
        if (!e.firstDay.isValid())
            continue;
        const QDate last = (e.lastDay.isValid() && e.lastDay >= e.firstDay) ? e.lastDay : e.firstDay;
        line("BEGIN:VEVENT");
        line(textLine("UID", e.uid));
        line("DTSTAMP:" + stampValue);
        line("DTSTART;VALUE=DATE:" + dateValue(e.firstDay));
        // The end of an all-day event is exclusive: the day after the last day.
        line("DTEND;VALUE=DATE:" + dateValue(last.addDays(1)));
        line(textLine("SUMMARY", e.summary));
        if (!e.location.isEmpty())
            line(textLine("LOCATION", e.location));
        if (!e.url.isEmpty())
            line("URL:" + uriValue(e.url)); // a URI value: not escaped as text
        line("TRANSP:TRANSPARENT");
        line("END:VEVENT");
    }
    line("END:VCALENDAR");
    return out;
}

bool ICalendarWriter::save(const QString& fileName, const QVector<FairEvent>& events, QString* error) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(write(events)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
