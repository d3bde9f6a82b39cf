/*
 * Tests the dictionary's search and paging against a fresh fixture database built for every test
 * function. Each test runs a search into a ClientDataSet and then moves with next, prior, first,
 * last or goTo. After each move it checks the match count, the shown page, the indicator text, the
 * button states and the rows that were read. Reference results come from one direct LocalDb read
 * that uses the same condition and the order EnglishName, ID. Across the tests, the fixture's row
 * counts imply a page size of 22.
 */
#include "DictionaryFixture.h"
#include "StoneFixture.h"
#include "TempProgramFolder.h"

#include "catalogue/DictionarySearch.h"
#include "dovra/Dovra.h"
#include "dovra/DovraError.h"
#include "localdb/LocalDb.h"
#include "platform/ClientDataSet.h"

#include <QFile>
#include <QTest>

#include <memory>

namespace {
// Gathers one field's text from every record in order. An inactive set yields an empty list,
// because isActive is tested before recordCount on each pass.
QStringList column(const ClientDataSet& rows, const QString& field)
{
    QStringList out;
    for (int r = 0; rows.isActive() && r < rows.recordCount(); ++r)
        out << rows.textAt(r, rows.fieldIndex(field));
    return out;
}

// The same search written directly, as the reference the pages must follow.
QStringList expectedCodes(const QString& where, const QVariantList& params)
{
    ClientDataSet rows;
    LocalDb::read(
        LocalDb::StoneData, rows,
        QStringLiteral("select Code from Varnelle_ChineseToEnglish where %1 order by EnglishName, ID").arg(where),
        params);
    return column(rows, QStringLiteral("Code"));
}

// Only the English name is set; every other criterion keeps its default, so it adds no condition.
DictionarySearch::Criteria english(const QString& text)
{
    DictionarySearch::Criteria c;
    c.englishName = text;
    return c;
}
} // namespace

// The dictionary's search and paging, without the window: counts, pages,
// the indicator and button states, typed text kept literal, the Go box.
class TestDictionarySearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void paging_data();
    void paging();
    void everyPageKeepsConditionAndOrder_data();
    void everyPageKeepsConditionAndOrder();
    void typedTextIsLiteral_data();
    void typedTextIsLiteral();
    void typeComparesStoredValue();
    void criteriaCombine();
    void goTo_data();
    void goTo();
    void beforeAnySearch();
    void failedReadKeepsSearchAndRows();
    void rowsAsText();

private:
    // Held by pointer so that init can build a new folder for each test and cleanup can drop it.
    std::unique_ptr<TempProgramFolder> m_folder;
};

// The stone fixture is written first and the dictionary rows are then added to that same database
// 0.
void TestDictionarySearch::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    StoneFixture::write(Dovra::databasePath(0));
    DictionaryFixture::addRows(Dovra::databasePath(0));
}

// Databases are closed before the folder is reset.
void TestDictionarySearch::cleanup()
{
    Dovra::closeDatabases();
    m_folder.reset();
}

// The indicator reads first shown row/count, and the first row of page p is p*22+1. For 45
// matches, next gives 23/45 and last is page 2 with only row 45, so it reads 45/45. For 44
// matches, the last page is page 1 with rows 23 to 44. With no match, every indicator is 0/0.
void TestDictionarySearch::paging_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stoneType");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("firstIndicator");
    QTest::addColumn<QString>("nextIndicator");
    QTest::addColumn<int>("lastPage");
    QTest::addColumn<QString>("lastIndicator");
    QTest::addColumn<int>("lastPageRows");
    QTest::newRow("no match") << "no such stone"
                              << "" << 0 << "0/0"
                              << "0/0" << 0 << "0/0" << 0;
    QTest::newRow("22, one page") << DictionaryFixture::Twentytwo << "" << 22 << "1/22"
                                  << "1/22" << 0 << "1/22" << 22;
    QTest::newRow("44, two pages") << DictionaryFixture::Fortyfour << "" << 44 << "1/44"
                                   << "23/44" << 1 << "23/44" << 22;
    QTest::newRow("45, three pages") << DictionaryFixture::Fortyfive << "" << 45 << "1/45"
                                     << "23/45" << 2 << "45/45" << 1;
    QTest::newRow("45 by type alone") << ""
                                      << "Limestone" << 45 << "1/45"
                                      << "23/45" << 2 << "45/45" << 1;
    QTest::newRow("44 by type alone") << ""
                                      << "Blue Stone" << 44 << "1/44"
                                      << "23/44" << 1 << "23/44" << 22;
}

// Walks from the first page to the last and then presses past both ends. The page must stay
// clamped and the indicator must return to the first value.
void TestDictionarySearch::paging()
{
    QFETCH(QString, typed);
    QFETCH(QString, stoneType);
    QFETCH(int, count);
    QFETCH(QString, firstIndicator);
    QFETCH(QString, nextIndicator);
    QFETCH(int, lastPage);
    QFETCH(QString, lastIndicator);
    QFETCH(int, lastPageRows);

    DictionarySearch search;
    ClientDataSet rows;
    DictionarySearch::Criteria criteria = english(typed);
    criteria.stoneType = stoneType;
    search.search(criteria, rows);
    QCOMPARE(search.matchCount(), count);
    QCOMPARE(search.indicator(), firstIndicator);
    // The first read holds at most one page: 45 matches give 22 rows, 0 matches give none.
    QCOMPARE(rows.recordCount(), qMin(count, DictionarySearch::PageSize));
    DictionarySearch::ButtonStates states = search.buttonStates();
    QVERIFY(!states.first && !states.prior);
    // Next and last are enabled only when the matches overflow one page; with exactly 22 they stay
    // off.
    QCOMPARE(states.next, count > DictionarySearch::PageSize);
    QCOMPARE(states.last, count > DictionarySearch::PageSize);

    search.next(rows);
    QCOMPARE(search.indicator(), nextIndicator);
    search.last(rows);
    QCOMPARE(search.page(), lastPage);
    QCOMPARE(search.indicator(), lastIndicator);
    QCOMPARE(rows.recordCount(), lastPageRows);
    states = search.buttonStates();
    QVERIFY(!states.next && !states.last); // the last page is shown
    QCOMPARE(states.first, lastPage > 0);
    QCOMPARE(states.prior, lastPage > 0);

    // Beyond either end nothing moves.
    search.next(rows);
    QCOMPARE(search.page(), lastPage);
    search.first(rows);
    search.prior(rows);
    QCOMPARE(search.page(), 0);
    QCOMPARE(search.indicator(), firstIndicator);
}

// The empty typed text with condition 1=1 pages through the whole table.
void TestDictionarySearch::everyPageKeepsConditionAndOrder_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("where");
    QTest::newRow("44 distinct names") << DictionaryFixture::Fortyfour << "EnglishName like '%fortyfour%'";
    // Each name three times: ties must fall the same way on every page.
    QTest::newRow("45, names repeated") << DictionaryFixture::Fortyfive << "EnglishName like '%fortyfive%'";
    QTest::newRow("everything") << ""
                                << "1=1";
}

// Joins the codes of every page and compares them with one ordered read. A gap, an overlap or a
// different order of tied names between pages would change the list.
void TestDictionarySearch::everyPageKeepsConditionAndOrder()
{
    QFETCH(QString, typed);
    QFETCH(QString, where);
    DictionarySearch search;
    ClientDataSet rows;
    search.search(english(typed), rows);
    QStringList codes = column(rows, QStringLiteral("Code"));
    // Starts at 1 because search already read page 0.
    for (int page = 1; page < search.pageCount(); ++page) {
        search.next(rows);
        QCOMPARE(search.page(), page);
        // An empty typed text is contained in every name, so for the everything row this check
        // always passes.
        for (const QString& name : column(rows, QStringLiteral("EnglishName")))
            QVERIFY2(name.contains(typed, Qt::CaseInsensitive), qPrintable(name));
        codes << column(rows, QStringLiteral("Code"));
    }
    QCOMPARE(codes, expectedCodes(where, {}));
    QCOMPARE(codes.size(), search.matchCount());
}

// Quote, percent, underscore and comment marks must match only as plain characters. For example, %
// alone finds only the name that holds a literal percent sign, and y_W does not match any name
// with some other character in place of the underscore. The matching ignores case and trims
// surrounding blanks.
void TestDictionarySearch::typedTextIsLiteral_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("apostrophe") << "english"
                                << "chef's" << QStringList{"Chef's Grey"};
    QTest::newRow("apostrophe, other case") << "english"
                                            << "CHEF'S GREY" << QStringList{"Chef's Grey"};
    QTest::newRow("percent") << "english"
                             << "100%" << QStringList{"100% White"};
    QTest::newRow("percent alone") << "english"
                                   << "%" << QStringList{"100% White"};
    QTest::newRow("underscore") << "english"
                                << "y_W" << QStringList{"Grey_Wave"};
    QTest::newRow("double dash") << "english"
                                 << "--" << QStringList{"Dash--Line"};
    QTest::newRow("surrounding blanks trimmed") << "english"
                                                << "  Dash--Line  " << QStringList{"Dash--Line"};
    QTest::newRow("statement in a name") << "english"
                                         << "x'; delete from Varnelle_ChineseToEnglish; --" << QStringList{};
    QTest::newRow("apostrophe in a code") << "code"
                                          << "'" << QStringList{};
    QTest::newRow("Chinese part") << "chinese"
                                  << "特殊1" << QStringList{"Chef's Grey"};
}

void TestDictionarySearch::typedTextIsLiteral()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    // Assigns the text to whichever criterion the field column names, through a conditional
    // reference.
    auto criteriaWith = [&field](const QString& text) {
        DictionarySearch::Criteria criteria;
        (field == QLatin1String("english") ? criteria.englishName
         : field == QLatin1String("code")  ? criteria.code
                                           : criteria.chineseName) = text;
        return criteria;
    };
    DictionarySearch search;
    ClientDataSet rows;
    search.search(criteriaWith(typed), rows);
    QCOMPARE(column(rows, QStringLiteral("EnglishName")), found);
    QCOMPARE(search.matchCount(), found.size());
    // The query's text is the same whatever was typed.
    QCOMPARE(search.lastQuery(),
             DictionarySearch::pageQuery(DictionarySearch::condition(criteriaWith(QStringLiteral("x"))), 0).sql());
    // The table is whole.
    QCOMPARE(DictionarySearch::countMatches({}), 50 + 22 + 44 + 45 + int(DictionaryFixture::literalNames().size()));
}

// The stone type is compared for equality against a bound value, not with LIKE. The fixture's 16
// marbles all fit on the first page, so every read row must be Marble.
void TestDictionarySearch::typeComparesStoredValue()
{
    DictionarySearch::Criteria criteria;
    criteria.stoneType = QStringLiteral("Marble");
    const SqlCondition condition = DictionarySearch::condition(criteria);
    QCOMPARE(condition.text(), QStringLiteral("StoneType=?"));
    QCOMPARE(condition.params(), (QVariantList{QStringLiteral("Marble")}));

    int marbles = 0;
    for (const StoneFixture::DictionaryEntry& e : StoneFixture::dictionary())
        marbles += e.stoneType == QLatin1String("Marble");
    QCOMPARE(marbles, 16);
    DictionarySearch search;
    ClientDataSet rows;
    search.search(criteria, rows);
    QCOMPARE(search.matchCount(), marbles);
    const QStringList types = column(rows, QStringLiteral("StoneType"));
    QCOMPARE(types.size(), marbles);
    QCOMPARE(types.count(QStringLiteral("Marble")), marbles);

    // A shown (translated) text is not a stored type: it finds nothing.
    criteria.stoneType = QStringLiteral("大理石");
    search.search(criteria, rows);
    QCOMPARE(search.matchCount(), 0);
}

// The conditions are joined so that each one must hold. The English name matches regardless of
// case, as lowercase white shows.
void TestDictionarySearch::criteriaCombine()
{
    DictionarySearch::Criteria criteria;
    criteria.englishName = QStringLiteral("white");
    criteria.stoneType = QStringLiteral("Marble");
    int expected = 0;
    for (const StoneFixture::DictionaryEntry& e : StoneFixture::dictionary())
        expected += e.stoneType == QLatin1String("Marble") && e.englishName.contains(QLatin1String("White"));
    DictionarySearch search;
    ClientDataSet rows;
    search.search(criteria, rows);
    QVERIFY(expected > 0);
    QCOMPARE(search.matchCount(), expected);

    // Chinese name, English name and code all have to match.
    criteria = {};
    criteria.chineseName = QStringLiteral("四十五");
    criteria.englishName = QStringLiteral("stone 03");
    criteria.code = QStringLiteral("fv-");
    search.search(criteria, rows);
    QCOMPARE(search.matchCount(), 3);
    QCOMPARE(column(rows, QStringLiteral("EnglishName")), QStringList(3, QStringLiteral("Fortyfive Stone 03")));
}

// The typed number is one-based and the result is a zero-based page. A number past either end
// clamps to the last or first page, even when it is too large for an int. Text that is not a whole
// number leaves the shown page 1 in place.
void TestDictionarySearch::goTo_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("page");
    // The search has three pages and shows the second when Go is pressed.
    QTest::newRow("a page") << "3" << 2;
    QTest::newRow("blanks around") << " 1 " << 0;
    QTest::newRow("page 0") << "0" << 0;
    QTest::newRow("negative") << "-4" << 0;
    QTest::newRow("beyond the last") << "4" << 2;
    QTest::newRow("far beyond") << "99999999999999999999999" << 2;
    QTest::newRow("far negative") << "-99999999999999999999999" << 0;
    QTest::newRow("letters") << "abc" << 1;
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("decimal") << "2.5" << 1;
    QTest::newRow("number and letters") << "2x" << 1;
}

// Forty-five matches give three pages, and the search starts on page 1. After goTo, page 2 shows
// indicator 45/45 with one row, and any other page shows 22 rows.
void TestDictionarySearch::goTo()
{
    QFETCH(QString, typed);
    QFETCH(int, page);
    DictionarySearch search;
    ClientDataSet rows;
    search.search(english(DictionaryFixture::Fortyfive), rows);
    search.next(rows);
    QCOMPARE(search.goTo(typed, rows), page);
    QCOMPARE(search.page(), page);
    QCOMPARE(search.indicator(), QStringLiteral("%1/45").arg(page * DictionarySearch::PageSize + 1));
    QCOMPARE(rows.recordCount(), page == 2 ? 1 : DictionarySearch::PageSize);
}

// Before any search the indicator is empty, goTo returns 0, last reads nothing and every button is
// off.
void TestDictionarySearch::beforeAnySearch()
{
    DictionarySearch search;
    ClientDataSet rows;
    QVERIFY(search.indicator().isEmpty());
    QCOMPARE(search.goTo(QStringLiteral("2"), rows), 0);
    search.last(rows);
    QVERIFY(!rows.isActive()); // nothing was read
    const DictionarySearch::ButtonStates states = search.buttonStates();
    QVERIFY(!states.first && !states.prior && !states.next && !states.last);

    // Without matches the buttons do nothing either.
    search.search(english(QStringLiteral("no such stone")), rows);
    QCOMPARE(search.indicator(), QStringLiteral("0/0"));
    QCOMPARE(search.goTo(QStringLiteral("1"), rows), 0);
    QCOMPARE(search.indicator(), QStringLiteral("0/0"));
}

// A read that throws DovraError must leave the earlier search untouched: its count, its page 1
// indicator 23/44 and the rows already shown.
void TestDictionarySearch::failedReadKeepsSearchAndRows()
{
    DictionarySearch search;
    ClientDataSet rows;
    search.search(english(DictionaryFixture::Fortyfour), rows);
    search.next(rows);
    const QStringList shown = column(rows, QStringLiteral("Code"));

    // The database disappears under the window.
    Dovra::closeDatabases();
    const QString path = Dovra::databasePath(0);
    QVERIFY(QFile::rename(path, path + QStringLiteral(".away")));
    QVERIFY_THROWS_EXCEPTION(DovraError, search.search(english(DictionaryFixture::Twentytwo), rows));
    QVERIFY_THROWS_EXCEPTION(DovraError, search.first(rows));
    QCOMPARE(search.matchCount(), 44);
    QCOMPARE(search.indicator(), QStringLiteral("23/44"));
    QCOMPARE(column(rows, QStringLiteral("Code")), shown);

    // Back again: paging goes on within the same search.
    Dovra::closeDatabases();
    QFile::remove(path);
    QVERIFY(QFile::rename(path + QStringLiteral(".away"), path));
    // The same search object pages again once the file is back, returning to 1/44.
    search.first(rows);
    QCOMPARE(search.indicator(), QStringLiteral("1/44"));
}

// Builds four in-memory records with three string fields. No database is involved.
void TestDictionarySearch::rowsAsText()
{
    ClientDataSet rows;
    rows.addField(QStringLiteral("ChineseName"), FieldType::String);
    rows.addField(QStringLiteral("EnglishName"), FieldType::String);
    rows.addField(QStringLiteral("Code"), FieldType::String);
    rows.createDataSet();
    const QStringList values[] = {{"黑金沙", "Black Galaxy", "G6 01"},
                                  {"芝麻白", "Sesame\tWhite", "G603"},
                                  {"卡拉拉白", "Carrara\r\nWhite", ""},
                                  {"深啡网", "Emperador Dark", "M4"}};
    for (const QStringList& v : values) {
        rows.append();
        for (int i = 0; i < 3; ++i)
            rows.setValue(i, v[i]);
        rows.post();
    }
    // Records in the rows' order whatever the order of choosing; the fields in the order asked.
    QCOMPARE(DictionarySearch::rowsAsText(rows, {2, 0}, {"EnglishName", "ChineseName", "Code"}),
             QStringLiteral("Black Galaxy\t黑金沙\tG6 01\nCarrara  White\t卡拉拉白\t\n"));
    // A repeated index gives one line.
    QCOMPARE(DictionarySearch::rowsAsText(rows, {1, 1}, {"Code", "EnglishName"}),
             QStringLiteral("G603\tSesame White\n"));
    // Indices outside the rows give an empty string.
    QCOMPARE(DictionarySearch::rowsAsText(rows, {7, -1}, {"Code"}), QString());
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestDictionarySearch)
#include "TestDictionarySearch.moc"
