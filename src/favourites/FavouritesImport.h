#pragma once

#include "favourites/FavouritesTable.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

// Reads a favourites file written by FavouritesExport (or a spreadsheet
// program keeping its layout) back into a favourites table.
//
// The first record names the columns: columns of the table in any order,
// the table's adding key among them. Each later record is one favourite:
//   - added when no row of the table, and no earlier record of the file,
//     holds its key;
//   - skipped when one does;
//   - refused when its key is empty or a value does not suit its column
//     (a number column given letters), with the line and the reason.
// "Selected" is never taken over; an empty "InsertTime" becomes today; a
// supplier's country given as the path of a flag (files written by earlier
// versions) is taken as the country's id (SupplierCountry).
//
// A file that is not well formed (CsvError: bad quoting, a record with more
// or fewer fields than the header, an unknown or missing column, not UTF-8)
// adds nothing. Reading stops at the first such fault: a huge malformed
// record (a line of millions of commas) is refused without being read whole.
// The added rows are written in one save, one transaction of the database:
// after a failure or a crash the table holds all of them or none. Database
// errors raise.
class FavouritesImport
{
public:
    struct Refusal
    {
        int line;
        QString reason;
    };

    struct Result
    {
        int added = 0;
        int skipped = 0;
        QVector<Refusal> refused;
    };

    enum class Stage
    {
        Checked, // the file is read and checked, nothing written yet
        Saving,  // the added rows are being written
    };
    using Progress = std::function<void(Stage)>;

    // Files larger than this are refused before they are read.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

    static Result run(const FavouritesTable& table, const QByteArray& content, const Progress& progress = {});
    // Reads the file first; a file that cannot be read raises Exception.
    static Result runFile(const FavouritesTable& table, const QString& path, const Progress& progress = {});
};
