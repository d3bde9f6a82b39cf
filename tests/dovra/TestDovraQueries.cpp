#include "StoneFixture.h"
#include "TempProgramFolder.h"
#include "dovra/Dovra.h"
#include "dovra/SqliteDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

// Lets FieldType serve as a QTest data column and a QFETCH type in declaredTypes.
Q_DECLARE_METATYPE(FieldType)

#include <algorithm>
#include <memory>

// Every query text the windows send, run through the library against the
// fixture database, with the rows and their order checked.
class TestDovraQueries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void windowQueries_data();
    void windowQueries();
    void resultFieldsFollowTheQuery();
    void expressionColumnsTakeTheirValuesType();
    void numbersStoredAsText_data();
    void numbersStoredAsText();
    void errorsCarrySqliteMessage_data();
    void errorsCarrySqliteMessage();
    void failedQueryLeavesDataAlone();
    void boundParameters();
    void caseFunctions_data();
    void caseFunctions();
    void declaredTypes_data();
    void declaredTypes();
    void stoneDataDistrustsItsSchema_data();
    void stoneDataDistrustsItsSchema();

private:
    // Created once in initTestCase and shared by every test of the case.
    std::unique_ptr<TempProgramFolder> m_folder;
};

namespace {

// Values of one column as text, one per record; an absent column gives a marker text per record so
// a failed comparison shows the missing name, and an empty packet gives an empty list either way.
QStringList columnValues(const DataPacket& packet, const QString& name)
{
    const int field = packet.fieldIndex(name);
    QStringList values;
    for (const DataRecord& record : packet.records)
        values.append(field < 0 ? QStringLiteral("<no field %1>").arg(name) : record.values.value(field).toString());
    return values;
}

using Entries = QVector<StoneFixture::DictionaryEntry>;

// Builds an expected dictionary result from the fixture: keep filters the entries, byName sorts
// them by English name ignoring case, stable so equal names keep fixture order, and the first
// count entries are returned as names, or as IDs when byName is false.
QStringList dictionaryNames(std::function<bool(const StoneFixture::DictionaryEntry&)> keep, int count, bool byName)
{
    Entries entries;
    for (const auto& e : StoneFixture::dictionary()) {
        if (keep(e))
            entries.append(e);
    }
    if (byName) {
        std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return a.englishName.compare(b.englishName, Qt::CaseInsensitive) < 0;
        });
    }
    QStringList names;
    for (int i = 0; i < entries.size() && names.size() < count; ++i)
        names.append(byName ? entries[i].englishName : QString::number(entries[i].id));
    return names;
}

// One page of 22 dictionary rows; %1 takes extra conditions, each starting with " and ", after the
// constant 1=1.
const QString kDictionaryPage =
    QStringLiteral("select Top 22 EnglishName,ChineseName,Code,origin,SourceStandard,StoneType,Country from "
                   "Varnelle_ChineseToEnglish where 1=1 %1 order by EnglishName");
const QString kDictionaryIds = QStringLiteral("select ID from Varnelle_ChineseToEnglish where 1=1 %1 order by ID");
// Page after the first %1 IDs: rows whose ID is above the largest of them. With 22 that is IDs 23
// to 44, with 44 IDs 45 to 50, and with 66 nothing, since the fixture's highest ID is 50.
const QString kDictionaryLaterPage =
    QStringLiteral("select Top 22 EnglishName,ChineseName,Code,origin,SourceStandard,StoneType,Country from "
                   "Varnelle_ChineseToEnglish where ID>(select top 1 max(ID) from(select top %1 ID from "
                   "Varnelle_ChineseToEnglish order by ID ASC))");
// Access InStr with a start position and compare mode 0: true when pic holds no ".gif", case
// ignored by applying LCase to both sides.
const QString kNoGif = QStringLiteral("InStr(1,LCase(pic),LCase('.gif'),0)=0 ");
const QString kNewest = QStringLiteral(" order by ReleaseDate desc");
// Both %1 marks take the same text, so arg("bla") makes both patterns '%bla%'; conditions are
// appended straight after the closing parenthesis.
const QString kSuggest = QStringLiteral("select top 10 MaterialName,MaterialName_cn from StoneInfo_View "
                                        "where((MaterialName like '%%1%')or(MaterialName_cn like '%%1%'))");

} // namespace

void TestDovraQueries::initTestCase()
{
    m_folder = std::make_unique<TempProgramFolder>();
    StoneFixture::write(Dovra::databasePath(0));
}

void TestDovraQueries::cleanupTestCase()
{
    Dovra::closeDatabases();
    m_folder.reset();
}

void TestDovraQueries::windowQueries_data()
{
    QTest::addColumn<QString>("table"); // empty: a whole query
    QTest::addColumn<QString>("text");  // the query, or the condition of a table read
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("expected");

    // Country and colour lists of the catalogue and the fairs window.
    QTest::newRow("countries by Chinese name") << QString() << "select * from Sys_Country order by countryname"
                                               << "CountryID" << QStringList{"0", "2", "6", "3", "1", "5", "4"};
    QTest::newRow("countries by English name")
        << QString() << "select * from Sys_Country order by countryname_en"
        << "countryname_en" << QStringList{"Brazil", "China", "India", "Italy", "Spain", "Turkey", "United Kingdom"};
    // Top 20 over seven countries returns all seven.
    QTest::newRow("top 20 countries by stones")
        << QString() << "select top 20 * from Country_View order by InfoCenterMaterialTotal desc"
        << "countryname_en" << QStringList{"China", "Italy", "India", "Spain", "Brazil", "Turkey", "United Kingdom"};
    QTest::newRow("top 3 countries by stones")
        << QString() << "select top 3 * from Country_View order by InfoCenterMaterialTotal desc"
        << "InfoCenterMaterialTotal" << QStringList{"120", "95", "80"};
    QTest::newRow("colours") << QString() << "select * from NaturalStone_MaterialColor order by colorname"
                             << "colorname_en" << QStringList{"Brown", "White", "Beige", "Red", "Green", "Black"};

    // Name suggestions: LIKE with %, TOP, and the combo conditions appended without a blank.
    QTest::newRow("suggest bla") << QString() << kSuggest.arg("bla") << "MaterialName"
                                 << QStringList{"Absolute Black", "Black Galaxy", "BRAZIL BLACK", "Black Onyx"};
    QTest::newRow("suggest bla granite") << QString() << kSuggest.arg("bla") + "and CatalogName_en='Granite'"
                                         << "MaterialName"
                                         << QStringList{"Absolute Black", "Black Galaxy", "BRAZIL BLACK"};
    QTest::newRow("suggest Chinese") << QString()
                                     << kSuggest.arg("黑") + "and CatalogName='花岗岩' and ColorName='黑色'"
                                     << "MaterialName_cn" << QStringList{"印度黑", "黑金沙", "芝麻黑", "巴西黑"};
    // Swaps top 10 for top 2 on a copy, since kSuggest is a shared constant used by the other
    // rows.
    QTest::newRow("suggest top 2") << QString() << QString(kSuggest).replace("top 10", "top 2").arg("bla")
                                   << "MaterialName" << QStringList{"Absolute Black", "Black Galaxy"};

    // Catalogue search: table reads whose condition ends in ORDER BY.
    QTest::newRow("search all") << "StoneInfo_View" << kNoGif + kNewest << "MaterialID"
                                << QStringList{"7", "4", "9", "2", "3", "11", "1", "6", "8", "10"};
    QTest::newRow("search name") << "StoneInfo_View"
                                 << "InStr(1,LCase(MaterialName),LCase('black'),0)<>0 and " + kNoGif + kNewest
                                 << "MaterialID" << QStringList{"2", "11", "1"};
    QTest::newRow("search name upper case")
        << "StoneInfo_View"
        << "InStr(1,LCase(MaterialName),LCase('GALAXY'),0)<>0 and " + kNoGif + kNewest << "MaterialID"
        << QStringList{"2"};
    QTest::newRow("search name and combos")
        << "StoneInfo_View"
        << "InStr(1,LCase(MaterialName),LCase('black'),0)<>0 and " + kNoGif + "and (CountryName_en='India')" + kNewest
        << "MaterialID" << QStringList{"2", "1"};
    QTest::newRow("search radio groups") << "StoneInfo_View"
                                         << kNoGif + "and (CatalogName_en='Granite' ) and (ColorName_en='Black' )" +
                                                kNewest
                                         << "MaterialID" << QStringList{"2", "11", "1", "6"};
    QTest::newRow("search Chinese combos")
        << "StoneInfo_View" << kNoGif + "and (CountryName='西班牙') and (CatalogName='大理石')" + kNewest
        << "MaterialID" << QStringList{"4", "10"};
    QTest::newRow("search Chinese and Latin")
        << "StoneInfo_View"
        << "(InStr(1,LCase(MaterialName),LCase('galaxy'),0)<>0 and InStr(1,LCase(MaterialName_cn),LCase('黑金'),0)<>0) "
           "and " +
               kNoGif + kNewest
        << "MaterialID" << QStringList{"2"};
    QTest::newRow("search colour alone") << "StoneInfo_View" << kNoGif + " and (ColorName_en='White')" + kNewest
                                         << "MaterialID" << QStringList{"7", "3"};
    // No stone matches; windowQueries still checks that the field list is filled.
    QTest::newRow("search nothing found")
        << "StoneInfo_View"
        << "InStr(1,LCase(MaterialName),LCase('zzz'),0)<>0 and " + kNoGif + kNewest << "MaterialID" << QStringList{};
    QTest::newRow("table read order only")
        << "Sys_Country"
        << "order by countryname_en desc"
        << "countryname_en" << QStringList{"United Kingdom", "Turkey", "Spain", "Italy", "India", "China", "Brazil"};
    // Neither a condition nor an order is given.
    QTest::newRow("table read no condition") << "NaturalStone_MaterialColor" << QString() << "colorname_en"
                                             << QStringList{"Black", "White", "Red", "Beige", "Green", "Brown"};

    // Dictionary: first page, match count, later pages.
    auto all = [](const StoneFixture::DictionaryEntry&) { return true; };
    // Expected names come from dictionaryNames with the same filter and the same 22-row limit as
    // the query.
    QTest::newRow("dictionary first page")
        << QString() << kDictionaryPage.arg(QString()) << "EnglishName" << dictionaryNames(all, 22, true);
    QTest::newRow("dictionary English name")
        << QString() << kDictionaryPage.arg(" and EnglishName like '%White%'") << "EnglishName"
        << dictionaryNames([](const auto& e) { return e.englishName.contains("White", Qt::CaseInsensitive); }, 22,
                           true);
    QTest::newRow("dictionary Chinese name")
        << QString() << kDictionaryPage.arg(" and ChineseName like '%白%'") << "EnglishName"
        << dictionaryNames([](const auto& e) { return e.chineseName.contains("白"); }, 22, true);
    QTest::newRow("dictionary code") << QString() << kDictionaryPage.arg(" and Code like '%G6%'") << "EnglishName"
                                     << dictionaryNames([](const auto& e) { return e.code.contains("G6"); }, 22, true);
    QTest::newRow("dictionary type Marble")
        << QString() << kDictionaryPage.arg(" and StoneType='Marble'") << "EnglishName"
        << dictionaryNames([](const auto& e) { return e.stoneType == "Marble"; }, 22, true);
    QTest::newRow("dictionary all fields")
        << QString()
        << kDictionaryPage.arg(" and EnglishName like '%a%' and ChineseName like '%黑%' and Code like '%G%' and "
                               "StoneType='Granite'")
        << "EnglishName"
        << dictionaryNames(
               [](const auto& e) {
                   return e.englishName.contains("a", Qt::CaseInsensitive) && e.chineseName.contains("黑") &&
                          e.code.contains("G") && e.stoneType == "Granite";
               },
               22, true);
    // 99 is more than the fixture's entries, so every Marble ID is expected, in ID order.
    QTest::newRow("dictionary ids") << QString() << kDictionaryIds.arg(" and StoneType='Marble'") << "ID"
                                    << dictionaryNames([](const auto& e) { return e.stoneType == "Marble"; }, 99,
                                                       false);
    QStringList page1, page2;
    // Entry id sits at index id - 1 of the fixture's dictionary.
    for (int id = 23; id <= 44; ++id)
        page1.append(StoneFixture::dictionary()[id - 1].englishName);
    for (int id = 45; id <= 50; ++id)
        page2.append(StoneFixture::dictionary()[id - 1].englishName);
    QTest::newRow("dictionary page 1") << QString() << kDictionaryLaterPage.arg(22) << "EnglishName" << page1;
    QTest::newRow("dictionary page 2") << QString() << kDictionaryLaterPage.arg(44) << "EnglishName" << page2;
    QTest::newRow("dictionary page beyond")
        << QString() << kDictionaryLaterPage.arg(66) << "EnglishName" << QStringList{};
}

void TestDovraQueries::windowQueries()
{
    QFETCH(QString, table);
    QFETCH(QString, text);
    QFETCH(QString, column);
    QFETCH(QStringList, expected);

    SetActiveDB(0);
    DataPacket data;
    // An empty table column means the text is a whole query; otherwise it is the condition of a
    // read of that table with all fields.
    if (table.isEmpty())
        GetAccessDataSetBySQL(data, text);
    else
        GetAccessDataSetByTableName(data, table, text, QStringLiteral("*"));
    // Fields must be present even when no row comes back.
    QVERIFY(!data.fields.isEmpty());
    QCOMPARE(columnValues(data, column), expected);
}

void TestDovraQueries::resultFieldsFollowTheQuery()
{
    SetActiveDB(0);
    DataPacket data;
    GetAccessDataSetBySQL(data, "select top 10 MaterialName,MaterialName_cn from StoneInfo_View");
    QCOMPARE(data.fields.size(), 2);
    QCOMPARE(data.fields[0].name, QStringLiteral("MaterialName"));
    QCOMPARE(data.fields[0].type, FieldType::String);
    QCOMPARE(data.fields[0].size, 100);
    // The second name is compared in lower case: the query writes MaterialName_cn and the view
    // MaterialName_CN, and either spelling is accepted.
    QCOMPARE(data.fields[1].name.toLower(), QStringLiteral("materialname_cn"));

    GetAccessDataSetByTableName(data, "StoneInfo_View", "MaterialID=5", "*");
    const QStringList expectedNames{"MaterialID",
                                    "MaterialName",
                                    "MaterialName_CN",
                                    "CountryID",
                                    "CountryName",
                                    "CountryName_en",
                                    "CatalogName",
                                    "CatalogName_en",
                                    "ColorName",
                                    "ColorName_en",
                                    "Synonyms",
                                    "RecommendedUsage",
                                    "intro",
                                    "Density",
                                    "WaterBbsorption",
                                    "CompressiveStrength_kg",
                                    "FlexuralStrength_kg",
                                    "Pic",
                                    "ReleaseDate",
                                    "Selected"};
    QStringList names;
    for (const FieldDef& f : data.fields)
        names.append(f.name);
    QCOMPARE(names, expectedNames);
    QCOMPARE(data.records.size(), 1);
    const QVector<QVariant>& row = data.records[0].values;
    // Index 0 is MaterialID and 13 is Density; index 18, ReleaseDate, is a String field and reads
    // as text down to the seconds.
    QCOMPARE(data.fields[0].type, FieldType::Integer);
    QCOMPARE(row[0], QVariant(qlonglong(5)));
    QCOMPARE(data.fields[13].type, FieldType::Float);
    QCOMPARE(row[13].toDouble(), 2.7);
    QCOMPARE(data.fields[18].type, FieldType::String);
    QCOMPARE(row[18].toString(), QStringLiteral("2012-03-01 00:00:00"));
    QCOMPARE(row[1], QVariant(QStringLiteral("Crema Marfil")));
    QCOMPARE(row[2], QVariant(QStringLiteral("西班牙米黄")));

    // Columns declared as dates come back as local date-times.
    GetAccessDataSetBySQL(data, "select * from Fixture_Dates order by id");
    QCOMPARE(data.fields[1].type, FieldType::DateTime);
    QCOMPARE(data.fields[2].type, FieldType::DateTime);
    QCOMPARE(data.records[0].values[1].toDateTime(), QDateTime(QDate(2012, 3, 5), QTime(14, 30, 1)));
    QCOMPARE(data.records[0].values[2].toDateTime(), QDateTime(QDate(2012, 3, 5), QTime(0, 0)));
    QCOMPARE(data.records[1].values[1].toDateTime(), QDateTime(QDate(2013, 7, 9), QTime(8, 5)));
    // A NULL date column reads as a null QVariant.
    QVERIFY(data.records[1].values[2].isNull());
}

void TestDovraQueries::numbersStoredAsText_data()
{
    QTest::addColumn<QString>("stored"); // an SQL literal, kept as SQLite stores it in a REAL column
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("number") << "2.65" << QVariant(2.65);
    // The text rows show that surrounding blanks are ignored and a comma is read as the decimal
    // point; 'N/A', empty and other text give a null value.
    QTest::newRow("text with a point") << "' 2.65 '" << QVariant(2.65);
    QTest::newRow("decimal comma") << "'0,35'" << QVariant(0.35);
    QTest::newRow("N/A") << "'N/A'" << QVariant();
    QTest::newRow("empty") << "''" << QVariant();
    QTest::newRow("null") << "null" << QVariant();
    QTest::newRow("other text") << "'about 2.6'" << QVariant();
}

// The catalogue's test values may be stored as text: a REAL column reads
// what is a number, and any other text as no value, without failing the
// read of the page that holds the stone.
void TestDovraQueries::numbersStoredAsText()
{
    QFETCH(QString, stored);
    QFETCH(QVariant, expected);
    // Runs on a separate temporary file through SqliteDatabase, apart from the two Dovra
    // databases.
    QTemporaryDir folder;
    SqliteDatabase db;
    db.open(folder.filePath(QStringLiteral("values.db")), SqliteDatabase::Mode::ReadWriteCreate);
    db.exec(QStringLiteral("create table Stone(ID INTEGER, Density REAL);"
                           "insert into Stone values(1, %1), (2, 2.7);")
                .arg(stored));
    DataPacket data;
    db.query(data, QStringLiteral("select ID, Density from Stone order by ID"));
    QCOMPARE(data.records.size(), 2);
    QCOMPARE(data.fields[1].type, FieldType::Float);
    QCOMPARE(data.records[0].values[1], expected);
    QCOMPARE(data.records[1].values[1], QVariant(2.7));
}

void TestDovraQueries::expressionColumnsTakeTheirValuesType()
{
    SetActiveDB(0);
    DataPacket data;
    // Over the 50 dictionary IDs max is 50 and avg is (1 + 50) / 2 = 25.5. InStr(1,'Absolute
    // Black','Black') is 10, the 1-based position after the 9 characters of 'Absolute ';
    // InStr(4,'ababab','ab',0) searches from position 4 and finds 'ab' at 5.
    GetAccessDataSetBySQL(data, "select max(ID) as top_id, count(*), avg(ID), 'x' || Code as c, "
                                "InStr(1,'Absolute Black','Black'), InStr(4,'ababab','ab',0), "
                                "UCase('ebano') from Varnelle_ChineseToEnglish");
    QCOMPARE(data.fields.size(), 7);
    QCOMPARE(data.fields[0].name, QStringLiteral("top_id"));
    // Expression columns take the type of their value: integer for max and count, float for avg,
    // string for the concatenation.
    QCOMPARE(data.fields[0].type, FieldType::Integer);
    QCOMPARE(data.records[0].values[0], QVariant(qlonglong(50)));
    QCOMPARE(data.fields[1].type, FieldType::Integer);
    QCOMPARE(data.fields[2].type, FieldType::Float);
    QCOMPARE(data.records[0].values[2].toDouble(), 25.5);
    QCOMPARE(data.fields[3].type, FieldType::String);
    QCOMPARE(data.records[0].values[4], QVariant(qlonglong(10)));
    QCOMPARE(data.records[0].values[5], QVariant(qlonglong(5)));
    QCOMPARE(data.records[0].values[6], QVariant(QStringLiteral("EBANO")));

    // Two columns of one name stay apart.
    GetAccessDataSetBySQL(data, "select a.ID, b.ID from Varnelle_ChineseToEnglish a, Varnelle_ChineseToEnglish b "
                                "where a.ID=1 and b.ID=2");
    QCOMPARE(data.fields[0].name, QStringLiteral("ID"));
    // The repeated name gets the suffix _1.
    QCOMPARE(data.fields[1].name, QStringLiteral("ID_1"));
    QCOMPARE(data.records[0].values[1], QVariant(qlonglong(2)));
}

void TestDovraQueries::errorsCarrySqliteMessage_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    // Some messages are SQLite's own; the trailing statement, the comment and the non-query are
    // refused by the library's checks with messages of its own.
    QTest::newRow("no table") << "select * from NoSuchTable"
                              << "no such table: NoSuchTable";
    QTest::newRow("no column") << "select Colour from Sys_Country"
                               << "no such column: Colour";
    QTest::newRow("syntax") << "select top 5 from"
                            << "syntax error";
    QTest::newRow("broken literal") << "select * from Sys_Country where countryname_en='O'Neil'"
                                    << "Unterminated text literal";
    QTest::newRow("second statement") << "select 1; delete from Sys_Country"
                                      << "Characters found after end of SQL statement";
    QTest::newRow("comment") << "select * from Sys_Country where CountryID=1 -- and 2"
                             << "Comments are not allowed";
    QTest::newRow("change refused") << "delete from Sys_Country"
                                    << "Only queries can be run here";
}

void TestDovraQueries::errorsCarrySqliteMessage()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);
    SetActiveDB(0);
    DataPacket data;
    try {
        GetAccessDataSetBySQL(data, sql);
        QFAIL("no error raised");
    } catch (const DovraError& e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    // After each error the stone database must still answer a plain read of all 7 countries.
    DataPacket countries;
    GetAccessDataSetBySQL(countries, "select * from Sys_Country");
    QCOMPARE(countries.records.size(), 7);
}

void TestDovraQueries::failedQueryLeavesDataAlone()
{
    SetActiveDB(0);
    DataPacket data;
    GetAccessDataSetBySQL(data, "select * from Sys_Country");
    // The failed query leaves the packet from the previous read in place.
    QVERIFY_THROWS_EXCEPTION(DovraError, GetAccessDataSetBySQL(data, "select * from Nowhere"));
    QCOMPARE(data.records.size(), 7);
    // Database 2 is refused and the active database stays 0.
    QVERIFY_THROWS_EXCEPTION(DovraError, SetActiveDB(2));
    QCOMPARE(Dovra::activeDatabase(), 0);
}

void TestDovraQueries::boundParameters()
{
    SetActiveDB(0);
    DataPacket data;
    // Parameters bind by position: the country text to the first ?, the date-time to the second.
    GetAccessDataSetBySQLParams(data,
                                "select top 5 MaterialID from StoneInfo_View where CountryName_en=? and "
                                "ReleaseDate>? order by ReleaseDate",
                                {QStringLiteral("spain"), QDateTime(QDate(2010, 1, 1), QTime(0, 0))});
    QCOMPARE(columnValues(data, "MaterialID"), (QStringList{"4", "5"}));
    // A ? with no value supplied is an error.
    QVERIFY_THROWS_EXCEPTION(DovraError,
                             GetAccessDataSetBySQLParams(data, "select * from Sys_Country where CountryID=?", {}));
}

void TestDovraQueries::caseFunctions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::newRow("ascii") << "Absolute Black 1"
                           << "absolute black 1"
                           << "ABSOLUTE BLACK 1";
    QTest::newRow("chinese") << "克什米尔白"
                             << "克什米尔白"
                             << "克什米尔白";
    QTest::newRow("chinese and ascii") << "克什米尔 White Mix"
                                       << "克什米尔 white mix"
                                       << "克什米尔 WHITE MIX";
    QTest::newRow("kana and cjk punctuation") << "カタカナ。Ab"
                                              << "カタカナ。ab"
                                              << "カタカナ。AB";
    QTest::newRow("accented") << "ÉMILE Österreich"
                              << "émile österreich"
                              << "ÉMILE ÖSTERREICH";
    QTest::newRow("chinese and accented") << "白 Émile"
                                          << "白 émile"
                                          << "白 ÉMILE";
    QTest::newRow("greek") << "ΣΊΓΜΑ Green"
                           << "σίγμα green"
                           << "ΣΊΓΜΑ GREEN";
    QTest::newRow("fullwidth letters") << "ＡＢｃ"
                                       << "ａｂｃ"
                                       << "ＡＢＣ";
    QTest::newRow("circled letters") << "Ⓐⓑ"
                                     << "ⓐⓑ"
                                     << "ⒶⒷ";
    QTest::newRow("hangul") << "화강암 Granite"
                            << "화강암 granite"
                            << "화강암 GRANITE";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

// LCase and UCase case every letter as Qt does; the ASCII and Chinese texts
// they case byte by byte come out the same.
void TestDovraQueries::caseFunctions()
{
    QFETCH(QString, text);
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    // Qt's own casing is checked first, so a failure below belongs to the SQL functions.
    QCOMPARE(text.toLower(), lower);
    QCOMPARE(text.toUpper(), upper);
    SetActiveDB(0);
    DataPacket data;
    // The same text is bound twice, once for each function.
    GetAccessDataSetBySQLParams(data, "select LCase(?), UCase(?)", {text, text});
    QCOMPARE(data.records.size(), 1);
    QCOMPARE(data.records[0].values[0].toString(), lower);
    QCOMPARE(data.records[0].values[1].toString(), upper);
}

void TestDovraQueries::declaredTypes_data()
{
    QTest::addColumn<QString>("declared");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("known");
    QTest::newRow("integer") << "INTEGER" << FieldType::Integer << 0 << true;
    QTest::newRow("bigint") << "bigint" << FieldType::Integer << 0 << true;
    // The number in parentheses becomes the size: VARCHAR(50) gives 50, and DECIMAL(10,2) below
    // gives its first number, 10.
    QTest::newRow("varchar") << "VARCHAR(50)" << FieldType::String << 50 << true;
    QTest::newRow("nvarchar") << "nvarchar(255)" << FieldType::String << 255 << true;
    QTest::newRow("text") << "TEXT" << FieldType::String << 0 << true;
    QTest::newRow("memo") << "MEMO" << FieldType::Memo << 0 << true;
    QTest::newRow("real") << "REAL" << FieldType::Float << 0 << true;
    QTest::newRow("double") << "DOUBLE PRECISION" << FieldType::Float << 0 << true;
    QTest::newRow("decimal") << "DECIMAL(10,2)" << FieldType::Float << 10 << true;
    QTest::newRow("datetime") << "DATETIME" << FieldType::DateTime << 0 << true;
    QTest::newRow("date") << "date" << FieldType::DateTime << 0 << true;
    QTest::newRow("boolean") << "BOOLEAN" << FieldType::Boolean << 0 << true;
    QTest::newRow("blob") << "BLOB" << FieldType::Graphic << 0 << true;
    QTest::newRow("image") << "IMAGE" << FieldType::Graphic << 0 << true;
    // An empty declaration falls back to String with size 0 and ok false.
    QTest::newRow("none") << "" << FieldType::String << 0 << false;
}

void TestDovraQueries::declaredTypes()
{
    QFETCH(QString, declared);
    QFETCH(FieldType, type);
    QFETCH(int, size);
    QFETCH(bool, known);
    // ok and the size start at values the call must overwrite, so the checks prove both outputs
    // are written.
    bool ok = !known;
    int actualSize = -1;
    QCOMPARE(fieldTypeOf(declared, &ok, &actualSize), type);
    QCOMPARE(ok, known);
    QCOMPARE(actualSize, size);
}

void TestDovraQueries::stoneDataDistrustsItsSchema_data()
{
    QTest::addColumn<bool>("reopen");
    QTest::newRow("first opened") << false;
    QTest::newRow("opened again after closing") << true;
}

// The catalogue comes from the portal: its views and triggers must not run
// functions with side effects, nor change the schema, in any search.
void TestDovraQueries::stoneDataDistrustsItsSchema()
{
    QFETCH(bool, reopen);
    // Closing first shows the flag is false until the stone database is opened again.
    Dovra::closeDatabases();
    QVERIFY(!Dovra::stoneDataDistrustsSchema());
    SetActiveDB(0);
    DataPacket data;
    GetAccessDataSetBySQL(data, "select count(*) from Sys_Country");
    // The reopen case checks that the setting is applied on each new connection, not only the
    // first.
    if (reopen) {
        Dovra::closeDatabases();
        GetAccessDataSetBySQL(data, "select count(*) from Sys_Country");
    }
    GetAccessDataSetBySQL(data, "PRAGMA trusted_schema");
    QCOMPARE(data.records.size(), 1);
    QCOMPARE(data.records.first().values.value(0).toInt(), 0);
    QVERIFY(Dovra::stoneDataDistrustsSchema());
}

// Runs the tests without a GUI application; the moc include serves the Q_OBJECT class declared in
// this file.
QTEST_GUILESS_MAIN(TestDovraQueries)
#include "TestDovraQueries.moc"
