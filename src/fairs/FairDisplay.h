#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class ClientDataSet;

// Prepares the fair lists of the stone fair service for display. Unlike the
// shared dataset routines, a date that cannot be read spoils only its own
// row: the rest is shown, and the window never stays "loading".
namespace FairDisplay {

// The date part of a service date ("2012-03-05T09:30:00+08:00", "2012-03-05",
// "2012/03/05 10:00"); invalid when it cannot be read.
QDate serviceDate(const QString& text);

// "Mar 05,2012" (in Chinese "2012年3月5日"); empty for an invalid date.
QString displayDate(const QDate& date);

// What a fair's countdown says once it has begun, in the window's language.
struct CountdownTexts
{
    QString onNow = QStringLiteral("On now"); // from its first day to its last
    QString over = QStringLiteral("Over");    // after its last day
};

// The countdown ("DaysToGo": "<n> days to go") from now to the first day (whole days, fractions dropped),
// texts.onNow from the first day to the last, texts.over after the last (a
// fair without a last day lasts its first); empty for an invalid first day.
QString daysToGo(const QDate& firstDay, const QDate& lastDay, const QDateTime& now, const CountdownTexts& texts = {});

// The dates of a hot fair's text box: "Mar 05,2012-Mar 08,2012".
QString hotFairDates(const QString& beginText, const QString& endText);

// The flag picture of a country id in the local flag cache (program folder +
// "country/<id>.jpg"); empty unless the id is a plain number.
QString flagFile(const QString& countryId);

// Prepares the recent fairs for the card view, in place: Content becomes the
// countdown, BeginDate the display date followed by "-", EndDate the display
// date, CountryID the path of the flag. Rows whose dates cannot be read keep
// their other fields, with empty dates and no countdown. Returns the number
// of such rows. The change log is merged (display data, not changes).
int prepareRecentFairs(ClientDataSet& recentFairs, const QDateTime& now, const CountdownTexts& texts = {});

} // namespace FairDisplay
