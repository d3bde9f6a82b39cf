#include "StoneFixture.h"
#include "TempProgramFolder.h"
#include "dovra/Dovra.h"
#include "dovra/SqliteDatabase.h"
#include "localdb/LocalDb.h"

#include <QtTest>

#include <memory>

// Text a user types is found literally and never changes what a query does,
// whether it travels as a bound LIKE pattern, as a bound InStr argument, or
// spliced as an engine literal.
class TestTypedText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void foundLiterally_data();
    void foundLiterally();
    void tablesSurvive();
    void dictionaryPagesFollowTheSearch_data();
    void dictionaryPagesFollowTheSearch();
    void favouritesThroughLocalDb();

private:
    std::unique_ptr<TempProgramFolder> m_folder;
};

namespace {

struct Tricky
{
    int id;
    const char* name;
    const char* chinese;
};

// Names that hold the characters users type, and decoys that a wildcard would match.
const Tricky kTricky[] = {
    {100, "O'Brien Grey", "奥布莱恩灰"},    {101, "100% Natural Beige", "天然米黄"},
    {102, "100 Natural Beige", "百分天然"}, {103, "Nero_Marquina", "黑白根二号"},
    {104, "NeroXMarquina", "黑白根三号"},   {105, "Pietra -- Grey", "灰石"},
    {106, "Rosa; Beta", "玫瑰贝塔"},        {107, "Black Galaxy Premium", "黑金沙（特级）"},
    {108, "Back\\slash Stone", "反斜石"},   {109, "Grey' or '1'='1", "灰色"},
};

QStringList ids(const ClientDataSet& data)
{
    QStringList list;
    const int field = data.fieldIndex("MaterialID");
    for (int row = 0; row < data.recordCount(); ++row)
        list.append(data.textAt(row, field));
    return list;
}

} // namespace

void TestTypedText::initTestCase()
{
    m_folder = std::make_unique<TempProgramFolder>();
    const QString path = Dovra::databasePath(0);
    StoneFixture::write(path);
    SqliteDatabase db;
    db.open(path, SqliteDatabase::Mode::ReadWrite);
    for (const Tricky& t : kTricky)
        db.execute("insert into StoneInfo_View (MaterialID, MaterialName, MaterialName_CN, Pic) values (?,?,?,?)",
                   {t.id, QString::fromUtf8(t.name), QString::fromUtf8(t.chinese),
                    QStringLiteral("Picture/Stone/%1B.jpg").arg(t.id)});
}

void TestTypedText::cleanupTestCase()
{
    Dovra::closeDatabases();
    m_folder.reset();
}

void TestTypedText::foundLiterally_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("apostrophe") << "'" << QStringList{"100", "109"};
    QTest::newRow("name with apostrophe") << "O'Brien" << QStringList{"100"};
    QTest::newRow("percent") << "%" << QStringList{"101"};
    QTest::newRow("number and percent") << "100%" << QStringList{"101"};
    QTest::newRow("underscore") << "_" << QStringList{"103"};
    QTest::newRow("name with underscore") << "Nero_M" << QStringList{"103"};
    QTest::newRow("double dash") << "--" << QStringList{"105"};
    QTest::newRow("dash and after") << "-- Grey" << QStringList{"105"};
    QTest::newRow("semicolon") << ";" << QStringList{"106"};
    QTest::newRow("semicolon and after") << "; Beta" << QStringList{"106"};
    QTest::newRow("backslash") << "\\" << QStringList{"108"};
    QTest::newRow("Chinese") << "黑金沙" << QStringList{"2", "107"};
    QTest::newRow("Chinese bracket") << "（特级）" << QStringList{"107"};
    QTest::newRow("letter case") << "GALAXY" << QStringList{"2", "107"};
    QTest::newRow("quote injection") << "x') or 1=1 or ('" << QStringList{};
    QTest::newRow("literal injection") << "' or '1'='1" << QStringList{"109"};
    QTest::newRow("statement injection") << "'; drop table StoneInfo_View; --" << QStringList{};
    QTest::newRow("comment injection") << "Grey' --" << QStringList{};
}

void TestTypedText::foundLiterally()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);

    // Bound LIKE patterns with escaping.
    ClientDataSet byLike;
    LocalDb::read(LocalDb::StoneData, byLike,
                  SqlSelect("StoneInfo_View")
                      .columns({"MaterialID", "MaterialName"})
                      .where(SqlCondition::like("MaterialName", typed) || SqlCondition::like("MaterialName_CN", typed))
                      .orderBy("MaterialID"));
    QCOMPARE(ids(byLike), expected);

    // Bound InStr arguments, in a table read as the catalogue does it.
    ClientDataSet byInStr;
    LocalDb::readTable(
        LocalDb::StoneData, byInStr,
        SqlSelect("StoneInfo_View")
            .where(SqlCondition::contains("MaterialName", typed) || SqlCondition::contains("MaterialName_CN", typed))
            .orderBy("MaterialID"));
    QCOMPARE(ids(byInStr), expected);

    // Spliced with the engine's literal quoting, in the windows' own dialect.
    const QString literal = LocalDb::quote(typed);
    ClientDataSet bySplice;
    LocalDb::read(LocalDb::StoneData, bySplice,
                  "select MaterialID from StoneInfo_View where InStr(1,LCase(MaterialName),LCase(" + literal +
                      "),0)<>0 or InStr(1,LCase(MaterialName_cn),LCase(" + literal + "),0)<>0 order by MaterialID");
    QCOMPARE(ids(bySplice), expected);
}

void TestTypedText::tablesSurvive()
{
    ClientDataSet all;
    LocalDb::read(LocalDb::StoneData, all, SqlSelect("StoneInfo_View").columns({"MaterialID"}));
    QCOMPARE(all.recordCount(), 12 + int(std::size(kTricky)));
}

void TestTypedText::dictionaryPagesFollowTheSearch_data()
{
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("type");
    QTest::newRow("all") << QString() << QString();
    QTest::newRow("name part") << "a" << QString();
    QTest::newRow("type") << QString() << "Granite";
    QTest::newRow("name and type") << "e"
                                   << "Marble";
}

void TestTypedText::dictionaryPagesFollowTheSearch()
{
    QFETCH(QString, english);
    QFETCH(QString, type);
    const int pageSize = 22;
    SqlCondition condition;
    if (!english.isEmpty())
        condition &= SqlCondition::like("EnglishName", english);
    if (!type.isEmpty())
        condition &= SqlCondition::equals("StoneType", type);

    // The matches in page order: by English name, then ID for equal names.
    QVector<StoneFixture::DictionaryEntry> matches;
    for (const auto& e : StoneFixture::dictionary()) {
        if (e.englishName.contains(english, Qt::CaseInsensitive) && (type.isEmpty() || e.stoneType == type))
            matches.append(e);
    }
    std::stable_sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) {
        return a.englishName.compare(b.englishName, Qt::CaseInsensitive) < 0;
    });

    ClientDataSet count;
    LocalDb::read(LocalDb::StoneData, count, SqlSelect("Varnelle_ChineseToEnglish").columns({"ID"}).where(condition));
    QCOMPARE(count.recordCount(), matches.size());

    for (int page = 0; page * pageSize < matches.size(); ++page) {
        ClientDataSet rows;
        LocalDb::read(
            LocalDb::StoneData, rows,
            SqlSelect("Varnelle_ChineseToEnglish")
                .columns({"EnglishName", "ChineseName", "Code", "origin", "SourceStandard", "StoneType", "Country"})
                .where(condition)
                .orderBy("EnglishName")
                .orderBy("ID")
                .limit(pageSize, page * pageSize));
        const int expected = qMin(pageSize, int(matches.size()) - page * pageSize);
        QCOMPARE(rows.recordCount(), expected);
        for (int row = 0; row < expected; ++row)
            QCOMPARE(rows.textAt(row, 0), matches[page * pageSize + row].englishName);
    }
}

void TestTypedText::favouritesThroughLocalDb()
{
    ClientDataSet mine;
    LocalDb::readTable(LocalDb::UserData, mine, SqlSelect("MyStone"));
    QCOMPARE(Dovra::activeDatabase(), int(LocalDb::UserData));
    std::unique_ptr<ClientDataSet> change = LocalDb::changeDataSet();
    change->append();
    change->setValue("MaterialID", 101);
    change->setValue("MaterialName", QStringLiteral("100% Natural Beige"));
    change->post();
    LocalDb::save(*change, "MaterialID");

    LocalDb::readTable(LocalDb::UserData, mine, SqlSelect("MyStone").where(SqlCondition::like("MaterialName", "%")));
    QCOMPARE(mine.recordCount(), 1);
    QCOMPARE(mine.text("MaterialName"), QStringLiteral("100% Natural Beige"));
}

QTEST_GUILESS_MAIN(TestTypedText)
#include "TestTypedText.moc"
