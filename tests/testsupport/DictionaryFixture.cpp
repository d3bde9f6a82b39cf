/*
 * Adds dictionary rows to an existing stone database: three numbered sets whose row counts the
 * paging tests rely on, then the literal names with special characters. Every row is inserted with
 * named columns and no ID, inside one transaction committed at the end.
 */
#include "DictionaryFixture.h"

#include "dovra/SqliteDatabase.h"

namespace DictionaryFixture {

// Each tricky name comes with a look-alike that only a loosely built query would match; as a LIKE
// pattern, "100% White" also matches "1000 White" and "100 White", and "Grey_Wave" matches
// "GreyXWave".
QStringList literalNames()
{
    return {QStringLiteral("Chef's Grey"), QStringLiteral("Chefs Grey"), QStringLiteral("100% White"),
            QStringLiteral("1000 White"),  QStringLiteral("100 White"),  QStringLiteral("Grey_Wave"),
            QStringLiteral("GreyXWave"),   QStringLiteral("Dash--Line"), QStringLiteral("Dash-Line")};
}

void addRows(const QString& path)
{
    SqliteDatabase db;
    // ReadWrite, not ReadWriteCreate: the file and its tables must already exist.
    db.open(path, SqliteDatabase::Mode::ReadWrite);
    SqliteDatabase::Transaction transaction(db);
    const QString insert = QStringLiteral("insert into Varnelle_ChineseToEnglish (EnglishName, ChineseName, Code, "
                                          "origin, SourceStandard, StoneType, Country) values (?,?,?,?,?,?,?)");
    // Written out of name order, so that the order of IDs is not the order of names.
    auto addSet = [&](const QString& word, const QString& chinese, const QString& codePrefix, int count,
                      int distinctNames, const QString& type) {
        for (int k = 0; k < count; ++k) {
            // Stepping by 7 visits every index once in scrambled order; for count 22, k = 0, 1, 2,
            // 3, 4 gives i = 0, 7, 14, 21, 6.
            const int i = (k * 7) % count; // 7 shares no factor with 22, 44 or 45
            // With fewer distinct names than rows, names repeat: in the 45 set, i = 7 and i = 22
            // both give name 7.
            const int name = i % distinctNames;
            // The name number comes from name but the code from i, so repeated names still get
            // distinct codes: i = 7 and i = 22 give "Fortyfive Stone 08" with codes "FV-08" and
            // "FV-23".
            db.execute(insert,
                       {QStringLiteral("%1 Stone %2").arg(word).arg(name + 1, 2, 10, QLatin1Char('0')),
                        QStringLiteral("%1%2").arg(chinese).arg(name + 1),
                        QStringLiteral("%1-%2").arg(codePrefix).arg(i + 1, 2, 10, QLatin1Char('0')),
                        QStringLiteral("Larvik"), QStringLiteral("EN 12440:2017"), type, QStringLiteral("Norway")});
        }
    };
    addSet(Twentytwo, QStringLiteral("二十二灰"), QStringLiteral("TT"), 22, 22, QStringLiteral("Basalt"));
    addSet(Fortyfour, QStringLiteral("四十四蓝"), QStringLiteral("FF"), 44, 44, QStringLiteral("Blue Stone"));
    addSet(Fortyfive, QStringLiteral("四十五砂"), QStringLiteral("FV"), 45, 15, QStringLiteral("Limestone"));
    // The prefix increment numbers the literal rows from 1, giving codes Q1 to Q9 in the order
    // literalNames lists them.
    int n = 0;
    for (const QString& name : literalNames())
        db.execute(insert, {name, QStringLiteral("特殊%1").arg(++n), QStringLiteral("Q%1").arg(n),
                            QStringLiteral("Minas Gerais"), QStringLiteral("ASTM C119-16"), QStringLiteral("Quartzite"),
                            QStringLiteral("Brazil")});
    transaction.commit();
}

} // namespace DictionaryFixture
