#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

// One stone fair as it goes into the user's calendar: an all-day event from
// the first to the last day of the fair (both days included).
struct FairEvent
{
    QString uid;     // stable across exports of the same fair
    QString summary; // the fair's title
    QDate firstDay;
    QDate lastDay;    // the fair's last day; the file's DTEND is the day after
    QString location; // "city, country" as far as known
    QString url;      // the fair's page on the portal (no credentials)
};

// Writes iCalendar files (RFC 5545) of stone fairs: one VCALENDAR with a
// VEVENT per fair. Lines end in CRLF and are folded at 75 octets without
// splitting a UTF-8 sequence; text values are escaped. Plain class, no state
// beyond the stamp time.
class ICalendarWriter
{
public:
    // stamp: the DTSTAMP of every event (UTC); invalid = now.
    explicit ICalendarWriter(const QDateTime& stamp = {});

    // The whole file. Events with an invalid first day are left out; a last
    // day before the first is taken as the first.
    QByteArray write(const QVector<FairEvent>& events) const;

    // Writes the file whole or not at all; false when it cannot be written.
    bool save(const QString& fileName, const QVector<FairEvent>& events, QString* error = nullptr) const;

    // --- the pieces, for tests ---
    static QString escapeText(const QString& text);
    // One content line, folded, with its CRLF.
    static QByteArray foldLine(const QByteArray& line);
    // A UID from a fair id: the id's safe characters, or a digest when it has none.
    static QString uidFromFairId(const QString& fairId, const QString& domain);

private:
    QDateTime m_stamp;
};
