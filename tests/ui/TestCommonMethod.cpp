/*
 * Checks the CommonMethod helpers that prepare data set contents for display: file names from
 * URLs, service date-time strings, display dates and day countdowns, joined display fields, flag
 * paths, record copying, HTML to text, and opening addresses. init fixes the clock before each
 * case. cleanup restores the clock and resets the shared state, so that date results repeat and a
 * language chosen in one case does not carry into the next. Data sets come from the table helper,
 * and column reads one field's text down every record.
 */
#include "DataSets.h"
#include "MessageBoxAnswers.h"
#include "TempProgramFolder.h"

#include "platform/Browser.h"
#include "platform/ClientDataSet.h"
#include "platform/ProgramTexts.h"
#include "ui/CommonMethod.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"

#include <QDir>
#include <QTest>

#include <memory>

using namespace CommonMethod;

namespace {
// Returns one entry per record, in record order.
QStringList column(ClientDataSet& ds, const QString& field)
{
    QStringList out;
    for (int row = 0; row < ds.recordCount(); ++row)
        out << ds.textAt(row, ds.fieldIndex(field));
    return out;
}

// Every case sees this time through setClock, and the expected countdowns are counted from its
// 10:00.
const QDateTime fixedNow(QDate(2012, 3, 5), QTime(10, 0));
} // namespace

class TestCommonMethod : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        setClock([] { return fixedNow; });
    }
    void cleanup()
    {
        // An empty function restores the normal clock.
        setClock({});
        resetSharedState();
    }
    void extractUrlFileName_data();
    void extractUrlFileName();
    void isServiceDateTime_data();
    void isServiceDateTime();
    void formatDisplayDates_data();
    void formatDisplayDates();
    void formatDisplayDatesKeepsUnreadableDates();
    void fillDaysToGo_data();
    void fillDaysToGo();
    void fillDaysToGoWithoutDateField();
    void datesAndCountdownsFollowTheLanguage_data();
    void datesAndCountdownsFollowTheLanguage();
    void appendDash();
    void addDisplayFields_data();
    void addDisplayFields();
    void addDisplayFieldsTwiceAddsOnce();
    void setCountryFlagPaths();
    void appendRecordFrom();
    void appendRecordFromFailureShowsMessage();
    void htmlFieldToText();
    void openUrlOnlyWebAddresses_data();
    void openUrlOnlyWebAddresses();
    void openLocalFileOffersThePath();
};

void TestCommonMethod::extractUrlFileName_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // The result is whatever follows the last slash or backslash; a trailing slash leaves nothing,
    // so the result is empty.
    QTest::newRow("picture URL") << "http://host/Picture/b/p12.jpg"
                                 << "p12.jpg";
    QTest::newRow("mixed slashes") << "a\\b/c\\d.gif"
                                   << "d.gif";
    QTest::newRow("no slashes") << "Nophoto.jpg"
                                << "Nophoto.jpg";
    QTest::newRow("ends in a slash") << "http://host/dir/"
                                     << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCommonMethod::extractUrlFileName()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(ExtractUrlFileName(input), expected);
}

void TestCommonMethod::isServiceDateTime_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("after");
    // Text is accepted only with a '+' offset and a valid date before it. On acceptance the text
    // is rewritten in place, with the T replaced by a space and the offset dropped; rejected text
    // is left untouched.
    QTest::newRow("service form") << "2012-03-05T09:30:00+08:00" << true << "2012-03-05 09:30:00";
    QTest::newRow("no plus") << "2012-03-05T09:30:00" << false << "2012-03-05T09:30:00";
    QTest::newRow("plus but no date") << "call +86 592" << false << "call +86 592";
    QTest::newRow("impossible date") << "2012-02-30T00:00:00+08:00" << false << "2012-02-30T00:00:00+08:00";
    QTest::newRow("date only before plus") << "2012-03-05+08:00" << true << "2012-03-05";
}

void TestCommonMethod::isServiceDateTime()
{
    QFETCH(QString, input);
    QFETCH(bool, accepted);
    QFETCH(QString, after);
    QString text = input;
    QCOMPARE(IsServiceDateTime(text), accepted);
    QCOMPARE(text, after);
}

void TestCommonMethod::formatDisplayDates_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // June and July are written in full, while March, September and December are cut to three
    // letters, with no space after the comma.
    QTest::newRow("service date-time, June spelled out") << "2012-06-05T00:00:00+08:00"
                                                         << "June 05,2012";
    QTest::newRow("plain date") << "2012-03-05"
                                << "Mar 05,2012";
    QTest::newRow("July spelled out") << "2013-07-21"
                                      << "July 21,2013";
    QTest::newRow("slashes") << "2012/12/01"
                             << "Dec 01,2012";
    QTest::newRow("date and time") << "2012-09-09 08:00:00"
                                   << "Sep 09,2012";
}

void TestCommonMethod::formatDisplayDates()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // A second record checks that every record is rewritten, not only the current one.
    auto ds = table({"Name", "BeginDate"}, {{"Xiamen Stone Fair", input}, {"Marmomacc", "2012-09-26"}});
    FormatDisplayDates(ds.get(), QStringLiteral("BeginDate"));
    QCOMPARE(column(*ds, QStringLiteral("BeginDate")), (QStringList{expected, "Sep 26,2012"}));
    // The helper posts its own edits, leaving the data set in Browse.
    QCOMPARE(ds->state(), ClientDataSet::State::Browse);
}

void TestCommonMethod::formatDisplayDatesKeepsUnreadableDates()
{
    // A date that cannot be read keeps its text; the records around it are
    // still rewritten (a bad date from the portal must not cost the page).
    auto ds = table({"BeginDate"}, {{"2012-09-26"}, {"soon"}, {""}, {"2012-13-45"}, {"2012-03-05"}});
    FormatDisplayDates(ds.get(), QStringLiteral("BeginDate"));
    QCOMPARE(column(*ds, QStringLiteral("BeginDate")),
             (QStringList{"Sep 26,2012", "soon", "", "2012-13-45", "Mar 05,2012"}));
    QCOMPARE(ds->state(), ClientDataSet::State::Browse);
    // Nothing to do is no error.
    FormatDisplayDates(ds.get(), QString());
    FormatDisplayDates(nullptr, QStringLiteral("BeginDate"));
}

void TestCommonMethod::fillDaysToGo_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("expected");
    // now() is 2012-03-05 10:00.
    QTest::newRow("in the past") << "2011-01-01"
                                 << "0 days to go";
    QTest::newRow("tomorrow at midnight") << "2012-03-06"
                                          << "0 days to go";
    QTest::newRow("two days on, midnight") << "2012-03-07"
                                           << "1 days to go";
    QTest::newRow("twelve days on, noon") << "2012-03-17 12:00:00"
                                          << "12 days to go";
    QTest::newRow("slashes") << "2012/03/15"
                             << "9 days to go";
}

void TestCommonMethod::fillDaysToGo()
{
    QFETCH(QString, date);
    QFETCH(QString, expected);
    auto ds = table({"BeginDate", "DaysToGo"}, {{date, ""}});
    FillDaysToGo(ds.get(), QStringLiteral("DaysToGo"), QStringLiteral("BeginDate"));
    QCOMPARE(column(*ds, QStringLiteral("DaysToGo")), QStringList{expected});
}

void TestCommonMethod::fillDaysToGoWithoutDateField()
{
    // With no date field, every record gets the zero countdown.
    auto ds = table({"DaysToGo"}, {{""}, {""}});
    FillDaysToGo(ds.get(), QStringLiteral("DaysToGo"), QStringLiteral("Missing"));
    QCOMPARE(column(*ds, QStringLiteral("DaysToGo")), (QStringList{"0 days to go", "0 days to go"}));
}

void TestCommonMethod::datesAndCountdownsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("countdown");
    // now() is 2012-03-05 10:00.
    QTest::newRow("English") << 0 << "2012-12-13"
                             << "Dec 13,2012"
                             << "282 days to go";
    // The countdown counts the same whole days as the English row. The date drops leading zeros,
    // as the June row shows with 6 and 5.
    QTest::newRow("Chinese") << 1 << "2012-12-13"
                             << "2012年12月13日"
                             << "还有 282 天";
    QTest::newRow("Chinese, slashes") << 1 << "2012/06/05"
                                      << "2012年6月5日"
                                      << "还有 91 天";
}

// Price and fair cards show dates and countdowns in the program's language.
void TestCommonMethod::datesAndCountdownsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, date);
    QFETCH(QString, shown);
    QFETCH(QString, countdown);
    TempProgramFolder folder;
    folder.copyDeliveredData();
    LanguageFlag = language;
    ProgramTexts::setLanguage(language);
    auto ds = table({"BeginDate", "DaysToGo"}, {{date, ""}});
    // FillDaysToGo runs first, while BeginDate still holds the unformatted date.
    FillDaysToGo(ds.get(), QStringLiteral("DaysToGo"), QStringLiteral("BeginDate"));
    FormatDisplayDates(ds.get(), QStringLiteral("BeginDate"));
    QCOMPARE(column(*ds, QStringLiteral("BeginDate")), QStringList{shown});
    QCOMPARE(column(*ds, QStringLiteral("DaysToGo")), QStringList{countdown});
}

void TestCommonMethod::appendDash()
{
    auto ds = table({"EndDate"}, {{"2012-03-05"}, {""}});
    // A dash is appended to every value, empty ones included.
    AppendDash(ds.get(), QStringLiteral("EndDate"));
    QCOMPARE(column(*ds, QStringLiteral("EndDate")), (QStringList{"2012-03-05-", "-"}));
}

void TestCommonMethod::addDisplayFields_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("newFields");
    QTest::addColumn<QStringList>("firstRow");
    // Each non-empty argument adds a field named after it, with its position 1 to 4 as a suffix.
    // Values are trimmed, and the second is joined to the catalogue name of the same language with
    // " -  ". In the Chinese row the first value is prefixed with the fourth field's value, and
    // the fourth's own new field stays empty.
    QTest::newRow("stones, Chinese") << QStringList{"MaterialName", "CountryName", "", "MaterialName_CN"}
                                     << QStringList{"MaterialName_1", "CountryName_2", "MaterialName_CN_4"}
                                     << QStringList{"黑金沙 Black Galaxy", "印度 -  花岗石", ""};
    QTest::newRow("stones, English") << QStringList{"MaterialName", "CountryName_en", "", ""}
                                     << QStringList{"MaterialName_1", "CountryName_en_2"}
                                     << QStringList{"Black Galaxy", "India -  Granite"};
    QTest::newRow("suppliers") << QStringList{"ProductName", "", "Name", ""} << QStringList{"ProductName_1", "Name_3"}
                               << QStringList{"Black Galaxy slabs", "Fujian Stone Co."};
}

void TestCommonMethod::addDisplayFields()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, newFields);
    QFETCH(QStringList, firstRow);
    auto ds = table(
        {"MaterialName", "MaterialName_CN", "CountryName", "CountryName_en", "CatalogName", "CatalogName_en",
         "ProductName", "Name"},
        {{" Black Galaxy ", "黑金沙", "印度", "India ", "花岗石", "Granite", "Black Galaxy slabs", " Fujian Stone Co."},
         {"Carrara", "卡拉拉白", "意大利", "Italy", "大理石", "Marble", "", ""}});
    AddDisplayFields(*ds, args[0], args[1], args[2], args[3]);
    // New fields come after the eight originals; the first is 60 wide, and filling them leaves no
    // pending changes.
    QCOMPARE(ds->fieldCount(), 8 + newFields.size());
    QCOMPARE(ds->recordCount(), 2);
    QCOMPARE(ds->changeCount(), 0);
    QCOMPARE(ds->fieldDefs()[8].size, 60);
    QStringList row;
    for (const QString& f : newFields) {
        QCOMPARE(ds->fieldDefs()[8 + row.size()].name, f);
        row << ds->textAt(0, ds->fieldIndex(f));
    }
    QCOMPARE(row, firstRow);
    QCOMPARE(ds->textAt(1, 0), QStringLiteral("Carrara")); // the original values stay
}

void TestCommonMethod::addDisplayFieldsTwiceAddsOnce()
{
    auto ds = table({"MaterialName", "CountryName_en", "CatalogName_en"}, {{"Carrara", "Italy", "Marble"}});
    AddDisplayFields(*ds, QStringLiteral("MaterialName"), QStringLiteral("CountryName_en"));
    AddDisplayFields(*ds, QStringLiteral("MaterialName"), QStringLiteral("CountryName_en"));
    // A second call adds nothing: 3 fields plus 2 new ones stay 5.
    QCOMPARE(ds->fieldCount(), 5);
    QCOMPARE(ds->textAt(0, 4), QStringLiteral("Italy -  Marble"));
}

void TestCommonMethod::setCountryFlagPaths()
{
    TempProgramFolder folder;
    // IDs 86 and 1234 become country/<ID>.jpg under the program folder. A full path and the
    // five-digit 12345 are left as they are.
    auto ds = table({"CountryID"}, {{"86"}, {"c:\\x\\country\\86.jpg"}, {"1234"}, {"12345"}});
    SetCountryFlagPaths(ds.get(), QStringLiteral("CountryID"));
    QCOMPARE(column(*ds, QStringLiteral("CountryID")),
             (QStringList{folder.path() + "country/86.jpg", "c:\\x\\country\\86.jpg",
                          folder.path() + "country/1234.jpg", "12345"}));
    QCOMPARE(ds->changeCount(), 0); // not held as pending changes
    SetCountryFlagPaths(nullptr, QStringLiteral("CountryID"));
}

void TestCommonMethod::appendRecordFrom()
{
    auto source = table({"MaterialID", "MaterialName", "Selected", "ReleaseDate", "intro", "Extra"},
                        {{"{1A2B}", "Nero Marquina", "1", "2012-03-05T09:30:00+08:00",
                          QString(40, QLatin1Char('x')) + "+08:00", "ignored"}});
    ClientDataSet target;
    target.addField(QStringLiteral("MaterialID"), FieldType::String);
    target.addField(QStringLiteral("materialname"), FieldType::String); // letter case differs: not copied
    target.addField(QStringLiteral("Selected"), FieldType::String);
    target.addField(QStringLiteral("ReleaseDate"), FieldType::DateTime);
    target.addField(QStringLiteral("intro"), FieldType::Memo);
    target.addField(QStringLiteral("InsertTime"), FieldType::String);
    target.createDataSet();

    // 0 means success. The target is left in Insert, so the caller must post.
    QCOMPARE(AppendRecordFrom(target, *source), 0);
    QCOMPARE(target.state(), ClientDataSet::State::Insert); // the caller posts
    target.post();
    QCOMPARE(target.text(QStringLiteral("MaterialID")), QStringLiteral("{1A2B}"));
    QVERIFY(target.isNull(QStringLiteral("materialname")));
    QVERIFY(target.isNull(QStringLiteral("Selected")));
    // The service form is read as a date-time with the offset dropped, while "intro" keeps its
    // text because no valid date stands before its '+'.
    QCOMPARE(target.value(QStringLiteral("ReleaseDate")).toDateTime(), QDateTime(QDate(2012, 3, 5), QTime(9, 30)));
    QCOMPARE(target.text(QStringLiteral("intro")), QString(40, QLatin1Char('x')) + "+08:00"); // long text kept
    // InsertTime is not in the source and is filled from the fixed clock.
    QCOMPARE(target.text(QStringLiteral("InsertTime")), QStringLiteral("2012-03-05 "));
}

void TestCommonMethod::appendRecordFromFailureShowsMessage()
{
    MessageBoxAnswers answers;
    const QList<MessageBox::Shown>& boxes = answers.boxes();
    auto source = table({"Count"}, {{"many"}});
    ClientDataSet target;
    target.addField(QStringLiteral("Count"), FieldType::Integer);
    target.createDataSet();
    // "many" cannot go into an Integer field. AppendRecordFrom returns -1 and shows one message
    // naming the value.
    QCOMPARE(AppendRecordFrom(target, *source), -1);
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes[0].text.contains(QStringLiteral("many")));
    // cancel drops the failed insert before the card variant is tried.
    target.cancel();
    QCOMPARE(AppendCardRecordFrom(target, *source), -1);
    QCOMPARE(boxes.size(), 1); // the card variant reports by its result only
}

void TestCommonMethod::htmlFieldToText()
{
    auto ds = table({"intro"}, {{"<p>Dark <b>grey</b> granite &amp; marble</p>"}, {"<ul><li>Floors</li></ul>"}});
    ds->setRecNo(2);
    // With true, only the current record, recNo 2, is converted; it is left being edited for the
    // caller to post, and the first record keeps its markup.
    HtmlFieldToText(*ds, QStringLiteral("intro"), true);
    QCOMPARE(ds->recNo(), 2);
    ds->post();
    QCOMPARE(ds->textAt(0, 0), QStringLiteral("<p>Dark <b>grey</b> granite &amp; marble</p>"));
    QVERIFY(!ds->textAt(1, 0).contains(QLatin1Char('<')));
    QVERIFY(ds->textAt(1, 0).contains(QStringLiteral("Floors")));

    // With false, every record is converted, the &amp; entity is decoded, and the cursor returns
    // to recNo 2.
    HtmlFieldToText(*ds, QStringLiteral("intro"), false);
    ds->checkBrowseMode();
    QCOMPARE(ds->recNo(), 2);
    QCOMPARE(ds->textAt(0, 0), QStringLiteral("Dark grey granite & marble"));

    // A missing field raises, and the cursor is back where it was.
    QVERIFY_THROWS_EXCEPTION(DataSetError, HtmlFieldToText(*ds, QStringLiteral("nope"), false));
    QCOMPARE(ds->recNo(), 2);
}

void TestCommonMethod::openUrlOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("browser"); // a browser on the machine
    QTest::addColumn<bool>("handed");  // handed to the browser
    QTest::addColumn<bool>("offered"); // shown to the user to copy
    // Only http and https addresses, in any letter case, reach the opener; file URLs, program
    // paths and javascript are neither opened nor shown. When the opener fails, the whole address
    // is shown in an Address box to copy.
    QTest::newRow("http") << "http://127.0.0.1/Main.aspx?pid=x" << true << true << false;
    QTest::newRow("https") << "HTTPS://portal.example/x" << true << true << false;
    QTest::newRow("http, no browser") << "http://127.0.0.1/WinLogin.aspx?uid=a&pwd=b&url=x" << false << true << true;
    QTest::newRow("file") << "file:///etc/passwd" << true << false << false;
    QTest::newRow("file, no browser") << "file:///etc/passwd" << false << false << false;
    QTest::newRow("program") << "c:\\windows\\notepad.exe" << true << false << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false << false << false;
}

void TestCommonMethod::openUrlOnlyWebAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, browser);
    QFETCH(bool, handed);
    QFETCH(bool, offered);
    MessageBoxAnswers boxes;
    QStringList seen;
    Browser::setOpener([&](const QString& u) {
        seen << u;
        return browser;
    });
    // opened is true only when the address was handed on and the opener reported success.
    const bool opened = OpenUrl(nullptr, url, {QStringLiteral("Not opened; copy it:"), QStringLiteral("Copy it")});
    // Restores the normal opener so that later cases are not affected.
    Browser::setOpener({});
    QCOMPARE(!seen.isEmpty(), handed);
    QCOMPARE(opened, handed && browser);
    QCOMPARE(boxes.boxes().size(), offered ? 1 : 0);
    if (offered) {
        const MessageBox::Shown& box = boxes.boxes().first();
        QCOMPARE(box.kind, MessageBox::Kind::Address);
        QCOMPARE(box.text, QStringLiteral("Not opened; copy it:"));
        QCOMPARE(box.address, url); // whole, so that it still works when pasted
    }
}

// A file the program wrote that nothing opens is offered by its path.
void TestCommonMethod::openLocalFileOffersThePath()
{
    MessageBoxAnswers boxes;
    QStringList seen;
    Browser::setOpener([&](const QString& u) {
        seen << u;
        return false;
    });
    const QString file = QStringLiteral("/tmp/Stone fairs.ics");
    QVERIFY(!OpenLocalFile(nullptr, file, {QStringLiteral("Not opened"), QStringLiteral("Copy")}));
    Browser::setOpener({});
    // The path is handed on as a file URL, and the box shows it with native separators.
    QCOMPARE(seen, QStringList{QStringLiteral("file:///tmp/Stone fairs.ics")});
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes()[0].kind, MessageBox::Kind::Address);
    QCOMPARE(boxes.boxes()[0].address, QDir::toNativeSeparators(file));
}

// Generates main, which runs every slot of TestCommonMethod.
QTEST_MAIN(TestCommonMethod)
#include "TestCommonMethod.moc"
