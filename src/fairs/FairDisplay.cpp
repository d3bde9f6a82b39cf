/*
 * Turns service date strings into dates and display texts, and rewrites the recent-fairs dataset
 * in place for the card view. serviceDate tries the fast plainDate reader first and falls back to
 * CommonMethod's display-date parser, giving an invalid date instead of an exception. daysToGo,
 * hotFairDates and flagFile build single fields. prepareRecentFairs applies them row by row and
 * counts the rows whose dates cannot be read. Because it overwrites the date fields with display
 * text, anything that needs the service dates must read them before it runs.
 */
#include "fairs/FairDisplay.h"

#include "platform/ClientDataSet.h"
#include "platform/DataLocation.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramTexts.h"
#include "ui/CommonMethod.h"

#include <QRegularExpression>

namespace FairDisplay {

namespace {
// "yyyy-m-d" or "yyyy/m/d" alone, read without a regular expression: the
// lists hold hundreds of dates and this is the form the service sends.
QDate plainDate(QStringView text)
{
    // Year, month and day are accumulated as their digits arrive; part is the index being filled.
    int parts[3] = {0, 0, 0};
    int part = 0;
    int digits = 0;
    QChar separator;
    for (const QChar c : text) {
        // Only ASCII digits count: the year takes up to four digits, month and day up to two each.
        if (c.isDigit() && c.unicode() < 128) {
            if (++digits > (part == 0 ? 4 : 2))
                return {};
            parts[part] = parts[part] * 10 + (c.unicode() - '0');
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('/')) && part < 2 && digits > 0 &&
                   (separator.isNull() || c == separator)) {
            // A separator is accepted only after at least one digit, at most twice, and the second
            // must equal the first; the year must have exactly four digits, so "12-3-5" is
            // refused.
            if (part == 0 && digits != 4)
                return {};
            separator = c;
            ++part;
            digits = 0;
        } else {
            return {};
        }
    }
    // Exactly three parts with a non-empty day are needed: "yyyy-mm" and "yyyy-mm-" both give an
    // invalid date.
    if (part != 2 || digits == 0)
        return {};
    return QDate(parts[0], parts[1], parts[2]); // invalid for day 31 of February and the like
}
} // namespace

QDate serviceDate(const QString& text)
{
    QString date = text.trimmed();
    // Everything from the first 'T' on is dropped, so "yyyy-mm-ddThh:mm:ss+zz:zz" keeps only its
    // date; a blank before the time fails plainDate and goes to the fallback parser.
    const int t = date.indexOf(QLatin1Char('T'));
    if (t >= 0)
        date = date.left(t);
    const QDate plain = plainDate(date);
    if (plain.isValid())
        return plain;
    // The fallback parser may throw; that is treated as an unreadable date, an invalid QDate.
    try {
        return CommonMethod::parseDisplayDate(date).date();
    } catch (const std::exception&) {
        return {};
    }
}

QString displayDate(const QDate& date)
{
    return date.isValid() ? CommonMethod::formatDisplayDate(date) : QString();
}

QString daysToGo(const QDate& firstDay, const QDate& lastDay, const QDateTime& now, const CountdownTexts& texts)
{
    if (!firstDay.isValid())
        return {};
    const QDateTime start(firstDay, QTime(0, 0));
    // Whole days from now to the first day's midnight: at 18:00 two days before, that is 30 hours,
    // 108000 / 86400 = 1, so the count is 1.
    if (now < start) // whole days from now to the first day, fractions dropped
        return ProgramTexts::text(QStringLiteral("DaysToGo")).arg(now.secsTo(start) / 86400);
    // Once the fair has begun it runs through its last day inclusive; a missing or earlier last
    // day makes it a one-day fair.
    const QDate last = lastDay.isValid() && lastDay > firstDay ? lastDay : firstDay;
    return now.date() <= last ? texts.onNow : texts.over;
}

QString hotFairDates(const QString& beginText, const QString& endText)
{
    // An unreadable side becomes empty while the dash stays, e.g. "Mar 05,2012-".
    return displayDate(serviceDate(beginText)) + QLatin1Char('-') + displayDate(serviceDate(endText));
}

QString flagFile(const QString& countryId)
{
    // Only an id of one to four digits becomes part of a path; a blank id or one with other
    // characters gives no file.
    static const QRegularExpression number(QStringLiteral("^\\d{1,4}$"));
    const QString id = countryId.trimmed();
    if (!number.match(id).hasMatch())
        return {};
    return DataLocation::cacheFolder(QStringLiteral("country/")) + id + QStringLiteral(".jpg");
}

int prepareRecentFairs(ClientDataSet& recentFairs, const QDateTime& now, const CountdownTexts& texts)
{
    // An inactive or empty dataset is left untouched and reports no bad rows.
    if (!recentFairs.isActive() || recentFairs.isEmpty())
        return 0;
    const int begin = recentFairs.fieldIndex(QStringLiteral("BeginDate"));
    const int end = recentFairs.fieldIndex(QStringLiteral("EndDate"));
    const int content = recentFairs.fieldIndex(QStringLiteral("Content"));
    const int country = recentFairs.fieldIndex(QStringLiteral("CountryID"));
    int bad = 0;
    // Paired with enableControls after the loop, around the in-place rewrite of every row.
    recentFairs.disableControls();
    const int count = recentFairs.recordCount();
    for (int row = 0; row < count; ++row) {
        // Without a BeginDate column the first day is invalid for every row, so each row counts as
        // bad and gets an empty countdown.
        const QDate first = begin >= 0 ? serviceDate(recentFairs.textAt(row, begin)) : QDate();
        const QDate last = end >= 0 ? serviceDate(recentFairs.textAt(row, end)) : QDate();
        // A row is bad when its first day is unreadable, or when an EndDate column exists and its
        // value is unreadable.
        if (!first.isValid() || (end >= 0 && !last.isValid()))
            ++bad;
        // The countdown uses the parsed dates, before the date fields are overwritten below.
        if (content >= 0)
            recentFairs.setValueAt(row, content, daysToGo(first, last, now, texts));
        if (begin >= 0)
            recentFairs.setValueAt(row, begin, first.isValid() ? displayDate(first) + QLatin1Char('-') : QString());
        if (end >= 0)
            recentFairs.setValueAt(row, end, displayDate(last));
        if (country >= 0)
            recentFairs.setValueAt(row, country, flagFile(recentFairs.textAt(row, country)));
    }
    // The rewritten values become the dataset's base data instead of pending changes.
    recentFairs.mergeChangeLog();
    recentFairs.enableControls();
    // The cursor returns to the first record once every row has been rewritten.
    recentFairs.first();
    return bad;
}

} // namespace FairDisplay
