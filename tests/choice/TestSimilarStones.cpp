// Similar stones from the search index, on a small catalogue whose nearest
// neighbours are known by construction: within one category and colour family
// the stones differ from the stone asked about in one value only, so the
// order does not depend on the spreads the index keeps.

#include "TempProgramFolder.h"
#include "choice/SimilarStones.h"
#include "dovra/DatabaseSchema.h"
#include "dovra/Dovra.h"
#include "dovra/SqliteDatabase.h"
#include "dovra/StoneNameIndex.h"

#include <QDir>
#include <QTest>

#include <memory>

namespace {

struct Row
{
    qint64 id;
    const char* category;
    const char* colour;
    const char* country;
    QVariant density, absorption, compressive, flexural; // as the catalogue stores them
    const char* pic = "Picture/Stone/a.jpg";
};

const QVariant none;

// Group 1, Granite in the grey family: 100 is asked about (China, 2.70 g/cm³,
// 0.20 %, 1500 and 150 kgf/cm²); the others differ in compressive strength only.
// Group 2, Granite in the white family: missing values. Group 3, red: the stone
// asked about lacks a value.
const Row kRows[] = {
    {100, "Granite", "Grey", "China", 2.70, 0.20, 1500, 150},
    {1, "Granite", "Grey", "Italy", 2.70, 0.20, 1510, 150},
    {2, "Granite", "Grey", "Italy", 2.70, 0.20, 1700, 150},
    {3, "Granite", "Grey", "China", 2.70, 0.20, 1500, 150},  // identical, but the same country
    {4, "Marble", "Grey", "Italy", 2.70, 0.20, 1500, 150},   // another category
    {5, "Granite", "Black", "Italy", 2.70, 0.20, 1500, 150}, // another colour family
    {6, "Granite", "Dark Grey", "Brazil", 2.70, 0.20, 1550, 150},
    {7, "Granite", "Grey", "Italy", 2.70, 0.20, 1500, 150, "Picture/Stone/old.gif"}, // not shown by the catalogue
    {8, "Granite", "Grey", "Italy", 2.70, 0.20, 1320, 150}, // 129.4 MPa: below the granite minimum
    {12, "Granite", "Gray", "India", 2.70, 0.20, 1520, 150},
    {11, "Granite", "Gray", "India", 2.70, 0.20, 1520, 150}, // tie with 12

    {200, "Granite", "White", "China", 2.70, 0.20, 1500, 150},
    {201, "Granite", "White", "Italy", 2.70, 0.20, 1500, none},
    {202, "Granite", "White", "Italy", "2,70", "0,20", "1500", "150"},
    {203, "Granite", "White", "Italy", 2.70, 0.20, 1500, "N/A"},
    {204, "Granite", "White", "Italy", 2.70, 0.20, 1500, 160},
    {205, "Granite", "White", "Italy", none, "", "N/A", none},   // nothing to compare
    {206, "Granite", "White", "Italy", 2650.0, 0.20, 1500, 150}, // density in the wrong unit: unknown

    {300, "Granite", "Red", "China", 2.70, 0.20, 1500, none},
    {301, "Granite", "Red", "Italy", 2.70, 0.20, 1500, 400},
    {302, "Granite", "Red", "Italy", 2.70, 0.20, 1500, 150},
    {303, "Granite", "Red", "Italy", 2.70, 0.20, 1550, 150},

    // Elsewhere in the catalogue, so that every value has a spread.
    {400, "Limestone", "Beige", "France", 2.40, 3.5, 700, 80},
    {401, "Limestone", "Beige", "France", 2.50, 2.5, 900, 90},
};

void writeCatalogue(const QString& path)
{
    SqliteDatabase db;
    db.open(path, SqliteDatabase::Mode::ReadWriteCreate);
    DatabaseSchema::createStoneTables(db);
    SqliteStatement insert(
        db.handle(), QStringLiteral("insert into StoneInfo_View (MaterialID, MaterialName, MaterialName_CN,"
                                    " CountryName, CountryName_en, CatalogName, CatalogName_en, ColorName,"
                                    " ColorName_en, Density, WaterBbsorption, CompressiveStrength_kg,"
                                    " FlexuralStrength_kg, Pic, ReleaseDate) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const Row& r : kRows) {
        const QString name = QStringLiteral("Stone %1").arg(r.id);
        insert.bindAll({r.id, name, name, QLatin1String(r.country), QLatin1String(r.country), QLatin1String(r.category),
                        QLatin1String(r.category), QLatin1String(r.colour), QLatin1String(r.colour), r.density,
                        r.absorption, r.compressive, r.flexural, QLatin1String(r.pic),
                        QStringLiteral("2020-01-01 00:00:00")});
        insert.step();
        insert.reset();
    }
    DatabaseSchema::createStoneIndexes(db);
}

using Ids = QVector<qint64>;

} // namespace

class TestSimilarStones : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void ranking_data();
    void ranking();
    void limits();
    void meetsSameStandard();
    void noIndexNoAnswer();

private:
    std::unique_ptr<TempProgramFolder> m_folder;
};

void TestSimilarStones::initTestCase()
{
    Dovra::closeDatabases();
    m_folder = std::make_unique<TempProgramFolder>();
    QVERIFY(QDir().mkpath(m_folder->file(QStringLiteral("Data"))));
    writeCatalogue(m_folder->file(QStringLiteral("Data/StoneData.db")));
    StoneNameIndex::instance().prepare();
    QVERIFY(StoneNameIndex::instance().waitUntilReady(60000));
}

void TestSimilarStones::cleanupTestCase()
{
    StoneNameIndex::instance().stop();
    Dovra::closeDatabases();
    m_folder.reset();
}

void TestSimilarStones::ranking_data()
{
    QTest::addColumn<qint64>("stone");
    QTest::addColumn<Ids>("expected");
    // Nearest compressive strength first, the tie 11/12 by MaterialID, the same
    // country last; other categories, colour families and hidden stones never.
    QTest::newRow("order") << qint64(100) << Ids{1, 11, 12, 6, 8, 2, 3};
    // A value missing on either side is left out: 201, 202 (read from text),
    // 203 ("N/A") and 206 (impossible density) are as near as can be, 204
    // differs, 205 shares no value and comes last.
    QTest::newRow("missing candidate values") << qint64(200) << Ids{201, 202, 203, 206, 204, 205};
    // The stone itself lacks flexural strength: 301's far-off one does not count.
    QTest::newRow("missing own value") << qint64(300) << Ids{301, 302, 303};
    // From another stone of the group, in Italy: four stones 10 kgf/cm² off, by
    // MaterialID, then 6; the Italian ones last, tied and so by MaterialID.
    QTest::newRow("from another stone") << qint64(1) << Ids{3, 11, 12, 100, 6, 2, 8};
    QTest::newRow("alone in its group") << qint64(4) << Ids{};
    QTest::newRow("unknown stone") << qint64(999) << Ids{};
}

void TestSimilarStones::ranking()
{
    QFETCH(qint64, stone);
    QFETCH(Ids, expected);
    QCOMPARE(SimilarStones::find(stone, 20), expected);
    QCOMPARE(SimilarStones::substitutes(stone, 20, false), expected);
}

void TestSimilarStones::limits()
{
    QCOMPARE(SimilarStones::find(100, 3), (Ids{1, 11, 12}));
    QCOMPARE(SimilarStones::find(100).size(), 7); // eight at most, seven there
    QCOMPARE(SimilarStones::find(100, 0), Ids{});
    QCOMPARE(SimilarStones::substitutes(100, 2, true), (Ids{1, 11}));
    // The stone's own row comes from the catalogue; the caller's choice of database stands.
    SetActiveDB(1);
    QCOMPARE(SimilarStones::find(100, 1), Ids{1});
    QCOMPARE(Dovra::activeDatabase(), 1);
    SetActiveDB(0);
}

void TestSimilarStones::meetsSameStandard()
{
    // 100 meets granite's standard; 8 falls short of its compressive minimum.
    QCOMPARE(SimilarStones::substitutes(100, 20, true), (Ids{1, 11, 12, 6, 2, 3}));
    // 300 lacks a value, so it is not known to meet anything: no substitutes of that kind.
    QCOMPARE(SimilarStones::substitutes(300, 20, true), Ids{});
    // 200 meets; 201, 203 and 205 cannot be shown to, 206's density is unknown.
    QCOMPARE(SimilarStones::substitutes(200, 20, true), (Ids{202, 204}));
}

void TestSimilarStones::noIndexNoAnswer()
{
    // A program folder without a catalogue: nothing to answer from.
    StoneNameIndex::instance().stop();
    Dovra::closeDatabases();
    {
        TempProgramFolder empty;
        QCOMPARE(SimilarStones::find(100), Ids{});
        StoneNameIndex::instance().stop();
        Dovra::closeDatabases();
    }
}

QTEST_GUILESS_MAIN(TestSimilarStones)
#include "TestSimilarStones.moc"
