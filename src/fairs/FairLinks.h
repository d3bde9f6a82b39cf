#pragma once

#include <QDate>
#include <QString>

// The portal pages the stone fairs window opens. Targets go after the
// web-login link's "url=" (WebLoginLink); values that come from the user or
// from names (typed company, country names, ids) are percent-encoded so that
// a blank, "&", "#" or an apostrophe cannot change the page or its
// parameters. Years are always given: nothing here is fixed to a year.
namespace FairLinks {

QString encode(const QString& value); // percent-encoding of one value (UTF-8)

// A commended fair's exhibitor search.
QString commendedFairTarget(const QString& stoneFairId);
// A fair report.
QString reportTarget(const QString& showId, const QString& menu);
// The fairs of one country, by its name as the portal's fair pages spell it.
QString countryTarget(const QString& countryName);
// The exhibitor search of the search panel; empty values stay empty parameters.
QString exhibitorSearchTarget(const QString& countryId, const QString& companyName, const QString& stoneFairId);
// The fairs of month 1..12 of a year: from its first day to the first day of the next month.
QString monthTarget(int year, int month);
// The exhibition trailer of a year: the portal's own address, scheme and host included.
QString trailerLink(int year);
// The fair's page as a full address of the portal (a relative TradeShowUrl is
// taken from the portal's web root); empty for anything but http(s).
QString fairPageUrl(const QString& tradeShowUrl);
// The fair id a TradeShowUrl carries ("tradeShowID=..."), empty when none.
QString fairIdOfTradeShowUrl(const QString& tradeShowUrl);

} // namespace FairLinks
