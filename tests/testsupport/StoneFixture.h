#pragma once

#include <QString>
#include <QVector>

// A small stone database (database 0) whose rows the query tests know: twelve
// stones in seven countries, two of them with ".gif" pictures, fixed country
// totals, and a fifty-entry dictionary.
namespace StoneFixture {

struct DictionaryEntry
{
    int id;
    QString englishName;
    QString chineseName;
    QString code;
    QString stoneType;
};

// Writes the database to path, replacing a file there.
void write(const QString& path);

// The dictionary rows as written, in ID order.
QVector<DictionaryEntry> dictionary();

} // namespace StoneFixture
