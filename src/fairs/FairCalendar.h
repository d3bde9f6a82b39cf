#pragma once

#include "fairs/ICalendarWriter.h"

#include <QHash>
#include <QString>
#include <QVector>

class ClientDataSet;

// Turns the recent fairs of the stone fair service into calendar events.
namespace FairCalendar {

struct Places
{
    QHash<QString, QString> cityByFairId;    // from the list of all fairs (StoneFairID -> City)
    QHash<QString, QString> countryNameById; // Sys_Country, in the language of the run
};

// The cities of the list of all fairs, by fair id.
QHash<QString, QString> citiesOf(ClientDataSet& allFairs);

// The fair id of a recent fair row: its StoneFairID when the answer has one,
// otherwise the id its TradeShowUrl carries; empty when neither.
QString fairIdOf(ClientDataSet& recentFairs, int row);

// One event per row of the recent fairs as the service delivered them (dates
// not yet rewritten for display), in row order. A row whose first day cannot
// be read gives an event with an invalid first day (the writer leaves it out).
QVector<FairEvent> eventsOf(ClientDataSet& recentFairs, const Places& places);

// Only the fairs that have not ended by today.
QVector<FairEvent> upcoming(const QVector<FairEvent>& events, const QDate& today);

// A file name for one fair's event: its title without characters that
// file systems refuse, ".ics" added.
QString fileNameFor(const FairEvent& event);

} // namespace FairCalendar
