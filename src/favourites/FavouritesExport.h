#pragma once

#include "platform/ClientDataSet.h"

#include <QByteArray>
#include <QString>

// Writes a favourites list to a comma-separated file (see CsvWriter): a
// header of the list's column names, then one record per row, numbers in
// their shortest exact form and dates as "yyyy-MM-dd hh:mm:ss", so that
// FavouritesImport reads back the same values. Picture columns are left out,
// and a supplier's country is written as its id, never as the path of its flag
// on this machine (SupplierCountry).
namespace FavouritesExport {

QByteArray toCsv(const DataPacket& rows);

// Writes through a temporary file renamed into place, so that a failed
// export never leaves half a file under the name; raises Exception saying why.
void writeFile(const QString& path, const DataPacket& rows);

} // namespace FavouritesExport
