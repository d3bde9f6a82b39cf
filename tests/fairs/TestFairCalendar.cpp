// The calendar file of the stone fairs, the fairs' links and their display
// texts: the plain classes under the stone fairs window.

#include "DataSets.h"
#include "TempProgramFolder.h"

#include "fairs/FairCalendar.h"
#include "fairs/FairDisplay.h"
#include "fairs/FairLinks.h"
#include "fairs/ICalendarWriter.h"
#include "platform/ClientDataSet.h"
#include "platform/PortalConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the independent parser on a file; the parsed calendar as JSON.
QJsonObject parseWithIcalendar(const QString& fileName, QString* error)
{
    // Runs the Python script named by the VARNELLE_PARSE_ICS macro on the given file and reads the
    // script's standard output as one JSON object describing the parsed calendar.
    QProcess python;
    // Debian's interpreter, where python3-icalendar is installed, before any other on the path.
    const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                  : QStringLiteral("python3");
    python.start(interpreter, {QStringLiteral(VARNELLE_PARSE_ICS), fileName});
    // Three failures give an empty object with the script's standard error in *error: not
    // finishing within 60 seconds, a crash, or a nonzero exit code. The caller must pass a
    // non-null error, and it tests isEmpty() to detect a failure.
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        *error = QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    // If the output is not a JSON object, the result is also an empty object. The caller then
    // treats it as a failure, but error stays empty.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Each row lists its values in this column order. Later checks read cells by index, so column 1 is
// BeginDate, 2 EndDate, 3 Content and 5 CountryID.
std::unique_ptr<ClientDataSet> recentFairs(const QList<QStringList>& rows)
{
    return table({"Title", "BeginDate", "EndDate", "Content", "TradeShowUrl", "CountryID"}, rows);
}

} // namespace

class TestFairCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void escapesText_data();
    void escapesText();
    void foldsAtSeventyFiveOctets_data();
    void foldsAtSeventyFiveOctets();
    void allDayEventsWithExclusiveEnd();
    void stableUids();
    void addressCannotBreakALine_data();
    void addressCannotBreakALine();
    void independentParserReadsTheFile();
    void eventsFromRecentFairs();
    void upcomingLeavesEndedFairsOut();
    void links_data();
    void links();
    void linksCarryThePortalsAddress();
    void daysToGo_data();
    void daysToGo();
    void serviceDates_data();
    void serviceDates();
    void badDateSpoilsOnlyItsRow();
    void flagFilesOnlyForNumbers();

private:
    // A fresh temporary program folder is made in init and dropped in cleanup, so no test sees
    // files written by an earlier one.
    std::unique_ptr<TempProgramFolder> m_folder;
};

void TestFairCalendar::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    PortalConfig::setBaseUrl(QStringLiteral("https://portal.example:8443/"));
}

void TestFairCalendar::cleanup()
{
    // Clearing the address after each test keeps its value from reaching the tests that run later
    // in the same process.
    PortalConfig::setBaseUrl({});
    m_folder.reset();
}

void TestFairCalendar::escapesText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    // Each row pairs raw text with its escaped form. Commas, semicolons and backslashes get a
    // backslash in front, and every kind of line break becomes the two characters backslash and n.
    QTest::newRow("plain") << "Xiamen Stone Fair"
                           << "Xiamen Stone Fair";
    QTest::newRow("comma and semicolon") << "Verona, Italy; hall 5"
                                         << "Verona\\, Italy\\; hall 5";
    // The input is a, backslash, comma, b, and the expected output is a, two backslashes,
    // backslash-comma, b. Backslashes must therefore be escaped before commas; otherwise the
    // backslash added for the comma would be doubled as well.
    QTest::newRow("backslash first") << "a\\,b"
                                     << "a\\\\\\,b";
    // Four line breaks in, three out: CRLF counts as one break, while lone LF and lone CR each
    // count as one.
    QTest::newRow("line breaks") << "one\r\ntwo\nthree\rfour"
                                 << "one\\ntwo\\nthree\\nfour";
    // The literal is split so that the hex escape \x01 does not also take in the following "b",
    // which is a hex digit. Tab survives here even though \x01 is dropped.
    QTest::newRow("control characters dropped") << QStringLiteral("a\x01"
                                                                  "b\tc")
                                                << "ab\tc";
    // Found by fuzzing: DEL is a control character too.
    QTest::newRow("delete dropped") << QStringLiteral("stonefaTri88http://www.example.com/St\x7f"
                                                      "neFair")
                                    << "stonefaTri88http://www.example.com/StneFair";
    // Non-ASCII text and the full-width comma pass through unchanged; only the ASCII comma,
    // semicolon and backslash are escaped.
    QTest::newRow("chinese") << QStringLiteral("厦门国际石材展览会，中国")
                             << QStringLiteral("厦门国际石材展览会，中国");
}

void TestFairCalendar::escapesText()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(ICalendarWriter::escapeText(text), escaped);
}

void TestFairCalendar::foldsAtSeventyFiveOctets_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("short") << QStringLiteral("SUMMARY:Short");
    // "SUMMARY:" is 8 octets, so 67 more make exactly 75, the longest line left whole. The next
    // row, at 76 octets, needs exactly one fold.
    QTest::newRow("exactly 75") << QStringLiteral("SUMMARY:") + QString(67, QLatin1Char('x'));
    QTest::newRow("76") << QStringLiteral("SUMMARY:") + QString(68, QLatin1Char('x'));
    QTest::newRow("long ascii") << QStringLiteral("DESCRIPTION:") + QString(400, QLatin1Char('a'));
    // Three-octet characters whose boundaries never meet the 75th octet.
    QTest::newRow("chinese") << QStringLiteral("SUMMARY:") + QString(60, QChar(0x77F3));
    // This row mixes 1-octet letters with 3-octet characters and 2-octet U+00E9. The 75-octet
    // limit then falls at a different offset within each kind.
    QTest::newRow("mixed") << QStringLiteral("LOCATION:x") + QString(50, QChar(0x5C55)) + QStringLiteral("yz") +
                                  QString(50, QChar(0x00E9));
    // This character is one code point, two UTF-16 units and four UTF-8 octets. Counting by QChar
    // or splitting the surrogate pair would break the checks below.
    QTest::newRow("four-octet") << QStringLiteral("SUMMARY:") + QString::fromUcs4(U"\U0001F5FF").repeated(40);
}

void TestFairCalendar::foldsAtSeventyFiveOctets()
{
    QFETCH(QString, value);
    // Folding works on the UTF-8 bytes because the 75 limit counts octets, not characters.
    const QByteArray line = value.toUtf8();
    const QByteArray folded = ICalendarWriter::foldLine(line);
    // Even a line too short to fold comes back terminated by CRLF.
    QVERIFY(folded.endsWith("\r\n"));
    // Dropping the final CRLF and splitting on LF leaves the physical lines. All but the last
    // still end in CR, which the loop checks and strips.
    const QList<QByteArray> physical = folded.chopped(2).split('\n');
    QByteArray unfolded;
    for (int i = 0; i < physical.size(); ++i) {
        QByteArray part = physical.at(i);
        if (i + 1 < physical.size()) {
            QVERIFY2(part.endsWith('\r'), "every line ends in CRLF");
            part.chop(1);
        }
        // The limit is checked before the leading space is removed, so the space of a continuation
        // line counts toward its 75 octets.
        QVERIFY2(part.size() <= 75, part.constData());
        if (i > 0) {
            // A continuation line starts with exactly one space. Removing it must give back the
            // original bytes, which the check after the loop confirms.
            QVERIFY(part.startsWith(' '));
            part.remove(0, 1);
        }
        // No physical line begins or ends inside a UTF-8 sequence.
        QVERIFY(part.isEmpty() || (static_cast<unsigned char>(part.at(0)) & 0xC0) != 0x80);
        // A sequence cut off at a line's end would not decode. It would come back as a replacement
        // character, so the round trip would differ from the bytes.
        QVERIFY(QString::fromUtf8(part).toUtf8() == part);
        unfolded += part;
    }
    // Folding may only insert CRLF plus a space. Joining the parts must give the original line
    // exactly.
    QCOMPARE(unfolded, line);
    // This check covers both directions: a line is folded when, and only when, it exceeds 75
    // octets.
    QCOMPARE(physical.size() == 1, line.size() <= 75);
}

void TestFairCalendar::allDayEventsWithExclusiveEnd()
{
    FairEvent fair;
    fair.uid = QStringLiteral("stonefair-F1@portal.example");
    fair.summary = QStringLiteral("Verona Marmomac");
    fair.firstDay = QDate(2026, 9, 29);
    // The last day is inclusive, but DTEND is exclusive, so 29 Sep to 2 Oct is written with DTEND
    // 20261003.
    fair.lastDay = QDate(2026, 10, 2);
    FairEvent yearEnd = fair;
    yearEnd.uid = QStringLiteral("stonefair-F2@portal.example");
    yearEnd.firstDay = QDate(2026, 12, 30);
    // The last day is 31 Dec, so the exclusive end rolls into the next year as 20270101.
    yearEnd.lastDay = QDate(2026, 12, 31);
    FairEvent undated = fair;
    // This fair has an invalid first day. With four fairs given and only three VEVENTs expected,
    // it is left out of the file.
    undated.firstDay = QDate();
    FairEvent oneDay = fair;
    oneDay.uid = QStringLiteral("stonefair-F3@portal.example");
    oneDay.firstDay = QDate(2026, 3, 12);
    oneDay.lastDay = QDate(2026, 3, 10); // before the first: taken as a one-day fair

    const QByteArray file =
        ICalendarWriter(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)).write({fair, yearEnd, undated, oneDay});
    QVERIFY(file.startsWith("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"));
    QVERIFY(file.endsWith("END:VCALENDAR\r\n"));
    QCOMPARE(file.count("\n"), file.count("\r\n")); // no bare line feed
    QCOMPARE(file.count("BEGIN:VEVENT"), 3);
    QVERIFY(file.contains("DTSTART;VALUE=DATE:20260929\r\nDTEND;VALUE=DATE:20261003\r\n"));
    QVERIFY(file.contains("DTSTART;VALUE=DATE:20261230\r\nDTEND;VALUE=DATE:20270101\r\n"));
    QVERIFY(file.contains("DTSTART;VALUE=DATE:20260312\r\nDTEND;VALUE=DATE:20260313\r\n"));
    QVERIFY(file.contains("DTSTAMP:20260102T030405Z\r\n"));
    // None of these fairs sets a location, so no LOCATION line at all is expected.
    QVERIFY(!file.contains("LOCATION:")); // none known: no empty property
}

void TestFairCalendar::stableUids()
{
    // A plain id gives "stonefair-" + id + "@" + host.
    const QString a = ICalendarWriter::uidFromFairId(QStringLiteral("F2007"), QStringLiteral("portal.example"));
    QCOMPARE(a, QStringLiteral("stonefair-F2007@portal.example"));
    // Surrounding blanks are trimmed, so " F2007 " gives the same uid as "F2007".
    QCOMPARE(ICalendarWriter::uidFromFairId(QStringLiteral(" F2007 "), QStringLiteral("portal.example")), a);
    // Ids with other characters get a digest: safe, stable and still different.
    const QString odd = ICalendarWriter::uidFromFairId(QStringLiteral("F 20/07"), QStringLiteral("portal.example"));
    QVERIFY(!odd.contains(QLatin1Char(' ')) && !odd.contains(QLatin1Char('/')));
    // The digest is deterministic: the same odd id always gives the same uid.
    QCOMPARE(ICalendarWriter::uidFromFairId(QStringLiteral("F 20/07"), QStringLiteral("portal.example")), odd);
    QVERIFY(odd != ICalendarWriter::uidFromFairId(QStringLiteral("F 20/08"), QStringLiteral("portal.example")));
}

void TestFairCalendar::addressCannotBreakALine_data()
{
    // The expected value is the whole URL line, from its name to its CRLF.
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("written");
    // Existing percent escapes are kept as they are; "%E7" is not encoded again as "%25E7".
    QTest::newRow("encoded address unchanged")
        << QStringLiteral("http://portal.example/StoneFair/Detail.aspx?tradeShowID=88&x=%E7%9F%B3")
        << QByteArray("URL:http://portal.example/StoneFair/Detail.aspx?tradeShowID=88&x=%E7%9F%B3\r\n");
    // Found by fuzzing: a line break in the address ended the property and began another line.
    QTest::newRow("line break and Chinese")
        << QStringLiteral("\u53a6\u95e8, \u4e2d\u56fd;\n\u7b2c\u4e8c\u884c")
        << QByteArray("URL:%E5%8E%A6%E9%97%A8,%20%E4%B8%AD%E5%9B%BD;%0A%E7%AC%AC%E4%BA%8C%E8%A1%8C\r\n");
    // CRLF becomes %0D%0A, so "ATTACH:" stays inside the URL value instead of starting a property
    // line of its own.
    QTest::newRow("a property of its own") << QStringLiteral("http://a.example/\r\nATTACH:http://b.example/x")
                                           << QByteArray("URL:http://a.example/%0D%0AATTACH:http://b.example/x\r\n");
    // Tab is percent-encoded in addresses, although escapeText keeps it in text.
    QTest::newRow("control characters") << QStringLiteral("http://a.example/\x01\x7f\t")
                                        << QByteArray("URL:http://a.example/%01%7F%09\r\n");
}

void TestFairCalendar::addressCannotBreakALine()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, written);
    FairEvent fair;
    fair.uid = QStringLiteral("stonefair-F1@portal.example");
    fair.summary = QStringLiteral("Xiamen Stone Fair");
    fair.firstDay = QDate(2026, 3, 6);
    fair.lastDay = QDate(2026, 3, 9);
    fair.url = url;
    const QByteArray file = ICalendarWriter(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)).write({fair});
    // Prefixing CRLF ensures the expected line starts a line of its own rather than matching in
    // the middle of one.
    QVERIFY2(file.contains("\r\n" + written), file.constData());
    QCOMPARE(file.count("\n"), file.count("\r\n")); // no bare line feed
    // Together with the line-feed count, this means every CR and every LF in the file belongs to a
    // CRLF pair.
    QCOMPARE(file.count("\r"), file.count("\r\n")); // no bare carriage return
    QVERIFY(!file.contains("\r\nATTACH"));
}

void TestFairCalendar::independentParserReadsTheFile()
{
    FairEvent chinese;
    chinese.uid = QStringLiteral("stonefair-F2001@portal.example");
    // The summary has a comma, a semicolon, a backslash and 20 three-octet characters. It is long
    // enough to fold, so the external parser checks escaping and unfolding together.
    chinese.summary =
        QStringLiteral("中国厦门国际石材展览会（第二十六届）, Xiamen; hall \\ A") + QString(20, QChar(0x77F3));
    chinese.firstDay = QDate(2026, 3, 6);
    chinese.lastDay = QDate(2026, 3, 12);
    chinese.location = QStringLiteral("厦门, 中国");
    chinese.url =
        QStringLiteral("https://portal.example:8443/main.aspx?pid=InfoCenterTradeShowDetail&tradeShowID=F2001");
    FairEvent verona;
    verona.uid = QStringLiteral("stonefair-F2002@portal.example");
    // The line feed must come back from the parser as a real line feed after being written as
    // backslash-n.
    verona.summary = QStringLiteral("Marmomac\nVerona");
    verona.firstDay = QDate(2026, 12, 29);
    // The last day is 31 Dec, so the parser should report dtend as 2027-01-01.
    verona.lastDay = QDate(2026, 12, 31);
    verona.location = QStringLiteral("Verona, Italy");

    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("fairs.ics"));
    QString error;
    // save writes the file and fills error on failure. The QTemporaryDir removes the file when the
    // test ends.
    QVERIFY2(ICalendarWriter().save(fileName, {chinese, verona}, &error), qPrintable(error));
    const QJsonObject parsed = parseWithIcalendar(fileName, &error);
    QVERIFY2(!parsed.isEmpty(), qPrintable(error));
    QCOMPARE(parsed.value(QStringLiteral("version")).toString(), QStringLiteral("2.0"));
    const QJsonArray events = parsed.value(QStringLiteral("events")).toArray();
    QCOMPARE(events.size(), 2);
    // Events come back in the order they were given to save.
    const QJsonObject first = events.at(0).toObject();
    QCOMPARE(first.value(QStringLiteral("summary")).toString(), chinese.summary);
    QCOMPARE(first.value(QStringLiteral("location")).toString(), chinese.location);
    QCOMPARE(first.value(QStringLiteral("uid")).toString(), chinese.uid);
    QCOMPARE(first.value(QStringLiteral("url")).toString(), chinese.url);
    QCOMPARE(first.value(QStringLiteral("dtstart")).toString(), QStringLiteral("2026-03-06"));
    // The last day, 12 March, becomes an exclusive end on 13 March.
    QCOMPARE(first.value(QStringLiteral("dtend")).toString(), QStringLiteral("2026-03-13"));
    QVERIFY(first.value(QStringLiteral("allday")).toBool());
    const QJsonObject second = events.at(1).toObject();
    QCOMPARE(second.value(QStringLiteral("summary")).toString(), verona.summary);
    QCOMPARE(second.value(QStringLiteral("dtend")).toString(), QStringLiteral("2027-01-01"));
    // Verona has no address. An absent "url" key and an empty one both read as an empty string
    // here.
    QCOMPARE(second.value(QStringLiteral("url")).toString(), QString());
}

void TestFairCalendar::eventsFromRecentFairs()
{
    // The first row has valid service date-times. The second has an unreadable begin date, a
    // javascript link and country 99, which places does not know.
    auto recent = recentFairs({
        {QStringLiteral("Xiamen International Stone Fair"), QStringLiteral("2026-03-06T00:00:00+08:00"),
         QStringLiteral("2026-03-09T17:00:00+08:00"), QStringLiteral("Xiamen, China"),
         QStringLiteral("/main.aspx?pid=InfoCenterTradeShowDetail&tradeShowID=F2001"), QStringLiteral("0")},
        {QStringLiteral("O'Brien's Stone Day"), QStringLiteral("not a date"), QStringLiteral("2026-03-09"), QString(),
         QStringLiteral("javascript:alert(1)"), QStringLiteral("99")},
    });
    // Places maps fair ids to cities and country ids to names. The first event's location is built
    // from both as "Xiamen, China".
    FairCalendar::Places places;
    places.cityByFairId.insert(QStringLiteral("F2001"), QStringLiteral("Xiamen"));
    places.countryNameById.insert(QStringLiteral("0"), QStringLiteral("China"));
    // eventsOf keeps a row even when its date is bad, so two rows give two events. Only the writer
    // drops undated fairs.
    const QVector<FairEvent> events = FairCalendar::eventsOf(*recent, places);
    QCOMPARE(events.size(), 2);
    // The fair id comes from the tradeShowID parameter of TradeShowUrl. The host part is
    // "portal.example", without the port.
    QCOMPARE(events[0].uid, QStringLiteral("stonefair-F2001@portal.example"));
    QCOMPARE(events[0].firstDay, QDate(2026, 3, 6));
    QCOMPARE(events[0].lastDay, QDate(2026, 3, 9));
    QCOMPARE(events[0].location, QStringLiteral("Xiamen, China"));
    // The relative address is joined to the portal base address with a single slash.
    QCOMPARE(events[0].url,
             QStringLiteral("https://portal.example:8443/main.aspx?pid=InfoCenterTradeShowDetail&tradeShowID=F2001"));
    QVERIFY(!events[0].url.contains(QLatin1String("WinLogin"))); // no credentials in a file
    QVERIFY(!events[1].firstDay.isValid());
    // A javascript link gives an empty address rather than being copied into the event.
    QCOMPARE(events[1].url, QString()); // only web addresses
    QVERIFY(events[1].uid.startsWith(QLatin1String("stonefair-")));
    // A row without a fair id still gets a uid, and reading the same data again gives the same
    // one.
    QCOMPARE(FairCalendar::eventsOf(*recent, places)[1].uid, events[1].uid); // stable without an id too
    // The apostrophe and the blanks are kept in the file name.
    QCOMPARE(FairCalendar::fileNameFor(events[1]), QStringLiteral("O'Brien's Stone Day.ics"));
    FairEvent slashes;
    slashes.summary = QStringLiteral("a/b\\c:d?.");
    // Path separators, the colon and the question mark do not survive in the name; "a/b\c:d?."
    // ends up as "a_b_c_d_.ics", with one dot before the extension.
    QCOMPARE(FairCalendar::fileNameFor(slashes), QStringLiteral("a_b_c_d_.ics"));
}

void TestFairCalendar::upcomingLeavesEndedFairsOut()
{
    FairEvent ended, endsToday, later, undated;
    ended.firstDay = QDate(2026, 5, 1);
    ended.lastDay = QDate(2026, 5, 9);
    endsToday.firstDay = QDate(2026, 5, 7);
    endsToday.lastDay = QDate(2026, 5, 10);
    later.firstDay = QDate(2026, 6, 1);
    // The reference day is 10 May. "ended" finished on 9 May and is dropped. "endsToday" is kept
    // because its last day counts. "later" has no last day but starts in the future. "undated" has
    // no first day and is dropped.
    const QVector<FairEvent> events = FairCalendar::upcoming({ended, endsToday, later, undated}, QDate(2026, 5, 10));
    QCOMPARE(events.size(), 2);
    // The kept fairs stay in their input order.
    QCOMPARE(events[0].firstDay, endsToday.firstDay);
    QCOMPARE(events[1].firstDay, later.firstDay);
}

void TestFairCalendar::links_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("expected");
    QTest::newRow("commended") << FairLinks::commendedFairTarget(QStringLiteral("F2001"))
                               << "/main.aspx?pid=Fair_ExhibitorsSearch&searchFairId=F2001";
    QTest::newRow("report") << FairLinks::reportTarget(QStringLiteral("F1"), QStringLiteral("InfoCenter"))
                            << "/main.aspx?pid=InfoCenterTradeShowDetail&tradeShowID=F1&Menu=InfoCenter";
    // The blank becomes %20 in the page name.
    QTest::newRow("country with blank") << FairLinks::countryTarget(QStringLiteral("United Kingdom"))
                                        << "fairs/United%20Kingdom-stone.htm";
    // The non-ASCII letter is percent-encoded as UTF-8 and the apostrophe as %27.
    QTest::newRow("country with apostrophe")
        << FairLinks::countryTarget(QStringLiteral("Côte d'Ivoire")) << "fairs/C%C3%B4te%20d%27Ivoire-stone.htm";
    // With nothing chosen, all three parameters are still present, each with an empty value.
    QTest::newRow("search empty") << FairLinks::exhibitorSearchTarget({}, {}, {})
                                  << "/main.aspx?pid=Fair_ExhibitorsSearch&countryId=&companyName=&searchFairId=";
    // The apostrophe, blanks, ampersand and hash are percent-encoded, so none of them can end or
    // split the query.
    QTest::newRow("search typed")
        << FairLinks::exhibitorSearchTarget(QStringLiteral("5"), QStringLiteral("O'Brien & Sons #1"),
                                            QStringLiteral("F2003"))
        << "/main.aspx?pid=Fair_ExhibitorsSearch&countryId=5&companyName=O%27Brien%20%26%20Sons%20%231"
           "&searchFairId=F2003";
    // The month runs from its first day to the first day of the next month, so March ends at
    // 2027-04-01.
    QTest::newRow("month") << FairLinks::monthTarget(2027, 3)
                           << "/Main.aspx?pid=InfoCenterTradeShow&startTime=2027-03-01&endTime=2027-04-01";
    // December's end rolls into January of the next year, 2028-01-01.
    QTest::newRow("december") << FairLinks::monthTarget(2027, 12)
                              << "/Main.aspx?pid=InfoCenterTradeShow&startTime=2027-12-01&endTime=2028-01-01";
}

void TestFairCalendar::links()
{
    QFETCH(QString, link);
    QFETCH(QString, expected);
    QCOMPARE(link, expected);
}

void TestFairCalendar::linksCarryThePortalsAddress()
{
    QCOMPARE(FairLinks::trailerLink(2031),
             QStringLiteral("https://portal.example:8443/main.aspx?pid=ListTradeShowByDays&year=2031"));
    // A relative target is joined to the portal base address.
    QCOMPARE(FairLinks::fairPageUrl(QStringLiteral("/main.aspx?pid=X&id=1")),
             QStringLiteral("https://portal.example:8443/main.aspx?pid=X&id=1"));
    // An http address on another host is kept, with its blank percent-encoded.
    QCOMPARE(FairLinks::fairPageUrl(QStringLiteral("http://other.example/fair 1.htm")),
             QStringLiteral("http://other.example/fair%201.htm"));
    // A file address gives an empty result.
    QCOMPARE(FairLinks::fairPageUrl(QStringLiteral("file:///etc/passwd")), QString());
    // The parameter name is matched regardless of case, so TRADESHOWID is found.
    QCOMPARE(FairLinks::fairIdOfTradeShowUrl(QStringLiteral("/main.aspx?pid=A&TRADESHOWID=F9")), QStringLiteral("F9"));
    QCOMPARE(FairLinks::fairIdOfTradeShowUrl(QStringLiteral("/main.aspx?pid=A")), QString());
}

void TestFairCalendar::daysToGo_data()
{
    QTest::addColumn<QDate>("firstDay");
    QTest::addColumn<QDate>("lastDay");
    QTest::addColumn<QString>("expected");
    // Now is 10 May 2026, 10:00.
    QTest::newRow("began yesterday, ends tomorrow") << QDate(2026, 5, 9) << QDate(2026, 5, 11) << "On now";
    QTest::newRow("began a week ago, ends today") << QDate(2026, 5, 3) << QDate(2026, 5, 10) << "On now";
    QTest::newRow("one day, today") << QDate(2026, 5, 10) << QDate(2026, 5, 10) << "On now";
    QTest::newRow("ended yesterday") << QDate(2026, 5, 6) << QDate(2026, 5, 9) << "Over";
    // With no last day, the fair counts as a one-day fair. It is on now only on its first day, so
    // the next row, which began yesterday, is already over.
    QTest::newRow("no last day, began today") << QDate(2026, 5, 10) << QDate() << "On now";
    QTest::newRow("no last day, began yesterday") << QDate(2026, 5, 9) << QDate() << "Over";
    // A last day before the first is treated like no last day, so the one-day fair on 9 May is
    // over by 10 May.
    QTest::newRow("last day before the first") << QDate(2026, 5, 9) << QDate(2026, 5, 1) << "Over";
    // From 10:00 to midnight is 14 hours, so the whole-day count truncates to 0.
    QTest::newRow("tomorrow at midnight, fraction dropped")
        << QDate(2026, 5, 11) << QDate(2026, 5, 14) << "0 days to go";
    // From 10 May 10:00 to 12 May 00:00 is 1 day and 14 hours, which gives 1.
    QTest::newRow("in two days") << QDate(2026, 5, 12) << QDate(2026, 5, 14) << "1 days to go";
    // From 10 May 10:00 to 10 June 00:00 is 30 days and 14 hours, which gives 30.
    QTest::newRow("in a month") << QDate(2026, 6, 10) << QDate(2026, 6, 13) << "30 days to go";
    // A fair without a first day gets an empty text.
    QTest::newRow("unknown") << QDate() << QDate(2026, 5, 14) << "";
}

void TestFairCalendar::daysToGo()
{
    QFETCH(QDate, firstDay);
    QFETCH(QDate, lastDay);
    QFETCH(QString, expected);
    QCOMPARE(FairDisplay::daysToGo(firstDay, lastDay, QDateTime(QDate(2026, 5, 10), QTime(10, 0))), expected);
    // The window's language decides what a fair under way or over says.
    const FairDisplay::CountdownTexts chinese{QStringLiteral("正在举办"), QStringLiteral("已结束")};
    const QString translated = expected == QLatin1String("On now") ? QStringLiteral("正在举办")
                               : expected == QLatin1String("Over") ? QStringLiteral("已结束")
                                                                   : expected;
    QCOMPARE(FairDisplay::daysToGo(firstDay, lastDay, QDateTime(QDate(2026, 5, 10), QTime(10, 0)), chinese),
             translated);
}

void TestFairCalendar::serviceDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    // The time and the offset are dropped; the date is taken as written.
    QTest::newRow("service date-time") << "2026-03-05T09:30:00+08:00" << QDate(2026, 3, 5);
    QTest::newRow("date") << "2026-03-05" << QDate(2026, 3, 5);
    // Surrounding blanks are trimmed, and one-digit months and days are accepted.
    QTest::newRow("short month and day") << " 2026-3-5 " << QDate(2026, 3, 5);
    QTest::newRow("slashes") << "2026/03/05" << QDate(2026, 3, 5);
    QTest::newRow("with a time") << "2026-03-05 10:15:00" << QDate(2026, 3, 5);
    // 31 February fails calendar validation and gives a null date rather than a rolled-over one.
    QTest::newRow("no such day") << "2026-02-31" << QDate();
    // A two-digit year is rejected instead of being given a century.
    QTest::newRow("two-digit year") << "26-03-05" << QDate();
    // As the shared date routines read it: every "-" becomes "/" on the second try.
    QTest::newRow("mixed separators") << "2026-03/05" << QDate(2026, 3, 5);
    // A third digit in the day is rejected.
    QTest::newRow("three-digit day") << "2026-03-005" << QDate();
    QTest::newRow("words") << "next spring" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestFairCalendar::serviceDates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(FairDisplay::serviceDate(text), date);
}

void TestFairCalendar::badDateSpoilsOnlyItsRow()
{
    // Row B's begin date is in a form serviceDate rejects. Its country id, "../x", is not a
    // number.
    auto recent = recentFairs({
        {QStringLiteral("A"), QStringLiteral("2026-06-05T00:00:00+08:00"), QStringLiteral("2026-06-08"), QString(),
         QStringLiteral("/a"), QStringLiteral("3")},
        {QStringLiteral("B"), QStringLiteral("31.02.2026"), QStringLiteral("2026-07-08"), QString(),
         QStringLiteral("/b"), QStringLiteral("../x")},
        {QStringLiteral("C"), QStringLiteral("2026/07/01"), QStringLiteral("2026-07-03"), QString(),
         QStringLiteral("/c"), QStringLiteral("12")},
    });
    // The method rewrites the display cells in place and returns the number of rows whose begin
    // date could not be read. The reference time is 10 May 10:00.
    const int bad = FairDisplay::prepareRecentFairs(*recent, QDateTime(QDate(2026, 5, 10), QTime(10, 0)));
    QCOMPARE(bad, 1);
    // The begin date carries a trailing dash, so begin and end cells together read as a range.
    QCOMPARE(recent->textAt(0, 1), QStringLiteral("June 05,2026-"));
    QCOMPARE(recent->textAt(0, 2), QStringLiteral("June 08,2026"));
    // From 10 May 10:00 to 5 June 00:00 is 25 days and 14 hours, which gives 25.
    QCOMPARE(recent->textAt(0, 3), QStringLiteral("25 days to go"));
    QCOMPARE(recent->textAt(1, 0), QStringLiteral("B"));
    // A bad begin date blanks its own cell and the countdown. The title and the end date of the
    // row are still shown.
    QCOMPARE(recent->textAt(1, 1), QString());
    QCOMPARE(recent->textAt(1, 2), QStringLiteral("July 08,2026"));
    QCOMPARE(recent->textAt(1, 3), QString());
    QCOMPARE(recent->textAt(1, 5), QString()); // not a country number: no path out of the flag folder
    QCOMPARE(recent->textAt(2, 1), QStringLiteral("July 01,2026-"));
    // The country id cell is replaced by the path of its flag file.
    QVERIFY(recent->textAt(2, 5).endsWith(QLatin1String("country/12.jpg")));
    // The rewrites must leave the data set's change count at zero.
    QCOMPARE(recent->changeCount(), 0);
    // Hot fair dates use short month names. An unreadable begin date leaves its side of the dash
    // empty.
    QCOMPARE(FairDisplay::hotFairDates(QStringLiteral("2026-03-05T00:00:00+08:00"), QStringLiteral("2026-03-08")),
             QStringLiteral("Mar 05,2026-Mar 08,2026"));
    QCOMPARE(FairDisplay::hotFairDates(QStringLiteral("nonsense"), QStringLiteral("2026-03-08")),
             QStringLiteral("-Mar 08,2026"));
}

void TestFairCalendar::flagFilesOnlyForNumbers()
{
    // Blanks around the number are trimmed.
    QVERIFY(FairDisplay::flagFile(QStringLiteral(" 86 ")).endsWith(QLatin1String("/country/86.jpg")));
    QCOMPARE(FairDisplay::flagFile(QStringLiteral("..")), QString());
    // A five-digit number also gives no path, just as "..", which is not a number, does.
    QCOMPARE(FairDisplay::flagFile(QStringLiteral("12345")), QString());
    QCOMPARE(FairDisplay::flagFile(QString()), QString());
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application object, which is enough because no
// widget is made here.
QTEST_GUILESS_MAIN(TestFairCalendar)
#include "TestFairCalendar.moc"
