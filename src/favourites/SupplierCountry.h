#pragma once

#include <QString>

// The country of a favourite supplier as a list file holds it. The table may
// hold the path of the country's flag in this machine's picture cache
// (".../country/27.jpg": the product window's cards carry flag paths, and a
// saved card keeps them); a list file holds the country's id ("27") instead,
// which My Suppliers turns into the flag of the machine that reads it. Any
// other value (an id, a name, nothing) stays as it is.
namespace SupplierCountry {

// The column of the suppliers' table that holds the country.
inline constexpr QLatin1String Column{"Country"};

QString portable(const QString& stored);

} // namespace SupplierCountry
