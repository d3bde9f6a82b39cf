#pragma once

#include <QString>
#include <QStringList>

// Dictionary rows whose counts the paging tests need, added to a stone
// database written by StoneFixture: sets of exactly 22, 44 and 45 matches
// (each set has its own word and its own stone type), and names holding the
// characters a query could mistake for its own (', %, _, --) beside names
// that only a wildcard would match.
namespace DictionaryFixture {

// Words each set's English names contain, and the type each set alone has.
inline const QString Twentytwo = QStringLiteral("Twentytwo"); // 22 rows, Basalt
inline const QString Fortyfour = QStringLiteral("Fortyfour"); // 44 rows, Blue Stone
inline const QString Fortyfive = QStringLiteral("Fortyfive"); // 45 rows, Limestone; each name three times

// The names with special characters and their look-alikes (type Quartzite).
QStringList literalNames();

// Adds the rows to the stone database at path.
void addRows(const QString& path);

} // namespace DictionaryFixture
