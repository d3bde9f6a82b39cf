// The stone fairs window against the substitute portal on 127.0.0.1.

#include "DataSets.h"
#include "OpenWindow.h"
#include "StoneWorld.h"
#include "WindowTestWorld.h"

#include "dovra/Dovra.h"
#include "fairs/FairDisplay.h"
#include "fairs/TfrmStoneFairs.h"
#include "fairs/WebLabel.h"
#include "imbrel/Imbrel.h"
#include "platform/ClientDataSet.h"
#include "platform/HttpClient.h"
#include "services/RGetMainData.h"
#include "ui/CardRow.h"
#include "ui/CardView.h"
#include "ui/CommonMethod.h"
#include "ui/CountryFlagFetch.h"
#include "ui/FileDialogs.h"
#include "ui/SharedState.h"

#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace {

// This bounds every wait on the substitute portal and on background threads.
constexpr int PortalWaitMs = 30000;

// Unlike the helper in the calendar tests, this one checks only the exit code. On failure it logs
// standard error and returns an empty array, so size checks fail instead of reading missing data.
QJsonArray parsedEvents(const QString& fileName)
{
    QProcess python;
    // Debian's interpreter, where python3-icalendar is installed, before any other on the path.
    const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                  : QStringLiteral("python3");
    python.start(interpreter, {QStringLiteral(VARNELLE_PARSE_ICS), fileName});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object().value(QStringLiteral("events")).toArray();
}

// Dates are written as midnight at +08:00, so 5 March 2026 becomes "2026-03-05T00:00:00+08:00".
QString serviceDate(const QDate& d)
{
    return d.toString(Qt::ISODate) + QStringLiteral("T00:00:00+08:00");
}

// The target after the web-login link's "url=".
// The page a web-login link leads to: its "url" parameter, as the portal reads it.
QString targetOf(const QString& link)
{
    // The query is taken fully encoded and decoded only once, at the item, so an encoded & or =
    // inside the target stays within the url value.
    const QUrlQuery query(QUrl(link).query(QUrl::FullyEncoded));
    return query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
}

// This is the empty-list text shown when the portal fails. Both the offline test and the
// failing-portal test compare against it.
const QString FairsNotReached = QStringLiteral("The portal cannot be reached, so the stone fair lists cannot be shown. "
                                               "Check the Internet connection and open Stone Fairs again.");

// isVisibleTo(parent) tells whether the label would show once its parent shows, so counting works
// whatever the window's own state.
int visibleCount(const QList<WebLabel*>& labels)
{
    int n = 0;
    for (WebLabel* l : labels)
        n += l->isVisibleTo(l->parentWidget()) ? 1 : 0;
    return n;
}

int visiblePanels(const QList<QGroupBox*>& panels)
{
    int n = 0;
    for (QGroupBox* p : panels)
        n += p->isVisibleTo(p->parentWidget()) ? 1 : 0;
    return n;
}

} // namespace

class TestStoneFairs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listsFromThePortal();
    void offlineStartsNoWorker();
    void listsNotReachedSaySo_data();
    void listsNotReachedSaySo();
    void closingWhileThePortalHangs();
    void closingWhilePicturesLoad();
    void commendedAndHotFairCounts_data();
    void commendedAndHotFairCounts();
    void badDatesShowTheRest();
    void linksAsThePortalReceivesThem();
    void loginAfterTheListsIsUsed();
    void noBrowserOffersTheAddress();
    void calendarFromACard();
    void chineseFairNameInTheCalendar();
    void chineseCountries();
    void countryFlagShownWhenItArrives();
    void textsWholeAtEverySize_data();
    void textsWholeAtEverySize();

private:
    void waitForLists(TfrmStoneFairs& w);
    void closeWindow(std::unique_ptr<TfrmStoneFairs>& w);
    HttpResponse fetch(const QString& link) const;

    // m_stones holds the substitute portal and its program folder. m_world records opened
    // addresses and message boxes. cleanup resets them in that order.
    std::unique_ptr<StoneWorld> m_stones;
    std::unique_ptr<WindowTestWorld> m_world;
    // The save dialog replacement returns this path. calendarFromACard clears it to act as a
    // cancelled dialog.
    QString m_calendarFile;
    // The directory lives for the whole test object; init removes the file so each test starts
    // without it.
    QTemporaryDir m_calendars;
};

void TestStoneFairs::init()
{
    m_world = std::make_unique<WindowTestWorld>();
    m_stones = std::make_unique<StoneWorld>();
    QVERIFY(m_stones->started());
    // China's flag is in the local cache; the others are not.
    QImage flag(16, 16, QImage::Format_RGB32);
    flag.fill(Qt::red);
    QDir().mkpath(m_stones->folder().file(QStringLiteral("country")));
    QVERIFY(flag.save(m_stones->folder().file(QStringLiteral("country/0.jpg")), "JPEG"));
    QVERIFY(flag.save(m_stones->folder().file(QStringLiteral("country/1.jpg")), "JPEG"));
    m_calendarFile = m_calendars.filePath(QStringLiteral("fairs.ics"));
    // Removing any leftover file means a later QFile::exists check shows what this test wrote.
    QFile::remove(m_calendarFile);
    // The chooser returns m_calendarFile instead of asking. An empty path acts as a cancelled
    // dialog.
    FileDialogs::setSaveCalendarChooser([this](QWidget*, const QString&) { return m_calendarFile; });
}

void TestStoneFairs::cleanup()
{
    // Every background piece has ended before the portal and the folder go.
    QTRY_COMPARE_WITH_TIMEOUT(Imbrel::liveThreadCount(), 0, PortalWaitMs);
    Dovra::closeDatabases();
    m_stones.reset();
    m_world.reset();
}

void TestStoneFairs::waitForLists(TfrmStoneFairs& w)
{
    // The information panel must be shown first, so the fetch has surely begun. Otherwise the wait
    // for it to hide would pass at once.
    QVERIFY(w.info_panel->isVisibleTo(&w));
    QTRY_VERIFY_WITH_TIMEOUT(!w.info_panel->isVisibleTo(&w), PortalWaitMs);
}

void TestStoneFairs::closeWindow(std::unique_ptr<TfrmStoneFairs>& w)
{
    // Picture loads must have finished before the window closes and is freed.
    QTRY_COMPARE_WITH_TIMEOUT(w->pictureLoadsRunning(), 0, PortalWaitMs);
    w->close();
    w.reset();
}

HttpResponse TestStoneFairs::fetch(const QString& link) const
{
    HttpRequestOptions options;
    options.timeoutMs = 10000;
    // fromEncoded keeps the link's percent escapes as they are, so the portal receives exactly
    // what the window opened.
    return HttpClient::get(QUrl::fromEncoded(link.toUtf8()), options);
}

void TestStoneFairs::listsFromThePortal()
{
    auto w = openWindow<TfrmStoneFairs>(QSize(1200, 800));
    QVERIFY(w->worker());
    waitForLists(*w);
    const DemoMarket& market = m_stones->portal().services().market();
    // The one extra item is the "All Stone Fairs" entry at index 0.
    QCOMPARE(w->FairBox->count(), 1 + int(market.allFairs().size()));
    QCOMPARE(w->FairBox->itemText(0), QStringLiteral("All Stone Fairs"));
    // The demo market commends twelve fairs: ten are shown.
    QCOMPARE(market.commendedFairs(20).size(), 12);
    QCOMPARE(visibleCount(w->commendedLabels), 10);
    QCOMPARE(visibleCount(w->reportLabels), 3);
    // The window shows six hot fair panels.
    QCOMPARE(visiblePanels(w->hotPanels), 6);
    // The recent fairs as cards: the first began yesterday and is on now.
    ClientDataSet* cards = w->FairView->dataSet();
    QVERIFY(cards);
    QCOMPARE(cards->recordCount(), 6);
    QCOMPARE(cards->textAt(0, cards->fieldIndex(QStringLiteral("Content"))), QStringLiteral("On now"));
    const QDate yesterday = QDate::currentDate().addDays(-1);
    QCOMPARE(cards->textAt(0, cards->fieldIndex(QStringLiteral("BeginDate"))),
             CommonMethod::formatDisplayDate(yesterday) + QLatin1Char('-'));
    for (int row = 1; row < cards->recordCount(); ++row)
        QVERIFY(
            cards->textAt(row, cards->fieldIndex(QStringLiteral("Content"))).endsWith(QLatin1String(" days to go")));
    // Hot fairs: title, dates, and the flag from the local cache without a download.
    bool chinaShown = false;
    for (QGroupBox* panel : std::as_const(w->hotPanels)) {
        // Each panel's parts are found by the panel's object name plus "_Title", "_Dates" and
        // "_Flag".
        auto* title = panel->findChild<QLabel*>(panel->objectName() + QStringLiteral("_Title"));
        auto* dates = panel->findChild<QLineEdit*>(panel->objectName() + QStringLiteral("_Dates"));
        QVERIFY(!title->text().isEmpty());
        QVERIFY(dates->text().contains(QLatin1Char(',')));
        auto* flag = panel->findChild<QLabel*>(panel->objectName() + QStringLiteral("_Flag"));
        if (title->text().startsWith(QLatin1String("Shuitou"))) {
            chinaShown = true;
            // The Shuitou panel must show a flag.
            QVERIFY(!flag->pixmap().isNull());
        }
    }
    QVERIFY(chinaShown);
    // No request may ask for the cached flag; the path is compared regardless of case.
    for (const ReceivedRequest& r : m_stones->portal().server()->requests())
        QVERIFY2(!r.path.endsWith(QLatin1String("Country/0.jpg"), Qt::CaseInsensitive), qPrintable(r.path));
    // This year and the next, never a fixed year.
    const int year = QDate::currentDate().year();
    QCOMPARE(w->sPanelThisYear->title(), QString::number(year));
    QCOMPARE(w->sPanelNextYear->title(), QString::number(year + 1));
    closeWindow(w);
}

void TestStoneFairs::offlineStartsNoWorker()
{
    // With NetFlag "N" the window starts no worker and fetches nothing.
    NetFlag = QStringLiteral("N");
    auto w = openWindow<TfrmStoneFairs>(QSize(1200, 800));
    QVERIFY(!w->worker());
    QVERIFY(!w->info_panel->isVisibleTo(w.get()));
    QTest::qWait(200);
    // After a 200 ms wait, no request to the portal may mention the stone fair service.
    for (const ReceivedRequest& r : m_stones->portal().server()->requests())
        QVERIFY2(!r.path.contains(QLatin1String("stonefair"), Qt::CaseInsensitive), qPrintable(r.path));
    // The country lists come from the local database.
    QCOMPARE(w->FairCountryBox->count(), 1 + 7);
    QCOMPARE(w->FairCountryBox->itemText(0), QStringLiteral("All Countries"));
    QCOMPARE(visiblePanels(w->hotPanels), 0);
    QCOMPARE(visibleCount(w->commendedLabels), 0);
    auto* italy = w->findChild<QLabel*>(QStringLiteral("FlagImage0"));
    QVERIFY(!italy->pixmap().isNull()); // Italy is country 1, in the flag cache
    // CountryLabel20 is the United Kingdom link, as the link test shows, and carries CountryID 5.
    auto* uk = w->findChild<WebLabel*>(QStringLiteral("CountryLabel20"));
    QCOMPARE(uk->property("CountryID").toString(), QStringLiteral("5"));
    auto* france = w->findChild<WebLabel*>(QStringLiteral("CountryLabel1"));
    // A country missing from the local database gets no CountryID property.
    QVERIFY(!france->property("CountryID").isValid()); // not in this database
    QCOMPARE(w->FairView->recordCount(), 0);
    QCOMPARE(w->FairView->emptyText(), FairsNotReached);
    // Nothing chosen, nothing typed: the search opens with its three parameters empty.
    QTest::mouseClick(w->sBitBtn3, Qt::LeftButton);
    QCOMPARE(targetOf(m_world->openedUrls().last()),
             QStringLiteral("/main.aspx?pid=Fair_ExhibitorsSearch&countryId=&companyName=&searchFairId="));
    // The exit button closes the window.
    QTest::mouseClick(w->BtnExit, Qt::LeftButton);
    QVERIFY(!w->isVisible());
}

void TestStoneFairs::listsNotReachedSaySo_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("failure"); // of the stone fair service
    // The lists fail in three ways: offline, with the connection dropped, or with HTTP 500 from
    // the stone fair service.
    QTest::newRow("offline") << true << "";
    QTest::newRow("connection dropped") << false << "drop";
    QTest::newRow("server error") << false << "500";
}

// Without the portal the fairs window says why its lists are empty, and so does
// "All upcoming fairs": never "there are none".
void TestStoneFairs::listsNotReachedSaySo()
{
    QFETCH(bool, offline);
    QFETCH(QString, failure);
    if (offline)
        NetFlag = QStringLiteral("N");
    const QString service = QStringLiteral("WebService/StoneFair.asmx");
    // "drop" closes the connection; any other non-empty value is sent back as an HTTP status.
    if (failure == QLatin1String("drop"))
        m_stones->portal().setBehaviour(service, PortalBehaviour::dropConnection());
    else if (!failure.isEmpty())
        m_stones->portal().setBehaviour(service, PortalBehaviour::httpStatus(failure.toInt()));
    auto w = openWindow<TfrmStoneFairs>(QSize(1200, 800));
    // Only the online cases wait for the panel, since offline it is never shown.
    if (!offline)
        waitForLists(*w);
    QCOMPARE(w->FairView->recordCount(), 0);
    QCOMPARE(w->FairView->emptyText(), FairsNotReached);
    // With no fairs loaded, adding all upcoming fairs shows one message box and writes no file.
    w->AddUpcomingFairsToCalendar();
    QCOMPARE(m_world->boxes().size(), 1);
    QCOMPARE(m_world->boxes()[0].text,
             QStringLiteral("The portal cannot be reached, so there are no fairs to add to the calendar. "
                            "Check the Internet connection and open Stone Fairs again."));
    QVERIFY(!QFile::exists(m_calendarFile));
    closeWindow(w);
}

void TestStoneFairs::closingWhileThePortalHangs()
{
    m_stones->portal().setBehaviour(QStringLiteral("WebService/StoneFair.asmx"), PortalBehaviour::delayed(2500));
    // The window is made with new and never deleted here; the QPointers below show when it and its
    // worker have gone.
    auto* w = new TfrmStoneFairs; // frees itself when closed, as in the program
    w->show();
    QPointer<TfrmStoneFairs> window(w);
    QPointer<RGetMainData> worker(w->worker());
    QVERIFY(worker);
    auto asked = [this] {
        for (const ReceivedRequest& r : m_stones->portal().server()->requests()) {
            if (r.path.contains(QLatin1String("StoneFair.asmx"), Qt::CaseInsensitive))
                return true;
        }
        return false;
    };
    // The window is closed only after the portal has received the call, so the answer is still
    // pending.
    QTRY_VERIFY_WITH_TIMEOUT(asked(), PortalWaitMs);
    w->close();
    QTRY_VERIFY(!window);
    QTRY_VERIFY_WITH_TIMEOUT(!worker, PortalWaitMs);
    // Let the portal answer the abandoned call, and anything late arrive.
    QTest::qWait(3000);
    QVERIFY(m_world->openedUrls().isEmpty());
    QVERIFY(m_world->boxes().isEmpty());
}

void TestStoneFairs::closingWhilePicturesLoad()
{
    // The hot fairs' pictures and missing flags hang; the window closes meanwhile.
    m_stones->portal().setBehaviour(QStringLiteral("Picture/"), PortalBehaviour::delayed(2500));
    m_stones->portal().setBehaviour(QStringLiteral("Images/Country/"), PortalBehaviour::delayed(2500));
    auto* w = new TfrmStoneFairs;
    w->show();
    QPointer<TfrmStoneFairs> window(w);
    QTRY_VERIFY_WITH_TIMEOUT(!w->info_panel->isVisibleTo(w), PortalWaitMs);
    // At least one picture load must be running before the window closes.
    QTRY_VERIFY_WITH_TIMEOUT(w->pictureLoadsRunning() > 0, PortalWaitMs);
    auto pictureAsked = [this] {
        for (const ReceivedRequest& r : m_stones->portal().server()->requests()) {
            if (r.path.contains(QLatin1String("Picture/"), Qt::CaseInsensitive))
                return true;
        }
        return false;
    };
    // The window closes only once the portal has received a picture request, so a download is
    // really pending.
    QTRY_VERIFY_WITH_TIMEOUT(pictureAsked(), PortalWaitMs);
    QVERIFY(w->pictureLoadsRunning() > 0);
    w->close();
    QTRY_VERIFY(!window);
    // The portal answers the abandoned downloads; nothing may reach the freed window.
    QTest::qWait(3000);
    QVERIFY(m_world->openedUrls().isEmpty());
    QVERIFY(m_world->boxes().isEmpty());
}

void TestStoneFairs::commendedAndHotFairCounts_data()
{
    // The columns give the fairs supplied and the fairs shown. At most ten commended fairs and six
    // hot fairs are shown.
    QTest::addColumn<int>("commended");
    QTest::addColumn<int>("hot");
    QTest::addColumn<int>("shownCommended");
    QTest::addColumn<int>("shownHot");
    QTest::newRow("twelve and six") << 12 << 6 << 10 << 6;
    QTest::newRow("three and two") << 3 << 2 << 3 << 2;
    QTest::newRow("none") << 0 << 0 << 0 << 0;
    // All ten commended fairs show, but the seventh hot fair is cut off.
    QTest::newRow("ten and seven") << 10 << 7 << 10 << 6;
}

void TestStoneFairs::commendedAndHotFairCounts()
{
    QFETCH(int, commended);
    QFETCH(int, hot);
    QFETCH(int, shownCommended);
    QFETCH(int, shownHot);
    // Offline, no fetch replaces the lists filled by hand below.
    NetFlag = QStringLiteral("N");
    auto w = openWindow<TfrmStoneFairs>(QSize(1200, 800));
    QList<QStringList> commendedRows, hotRows;
    for (int i = 0; i < commended; ++i)
        commendedRows << QStringList{QStringLiteral("F%1").arg(i), QStringLiteral("Fair %1").arg(i)};
    const QDate today = QDate::currentDate();
    // Hot rows follow the column order of hotDs: Title, BeginDate, EndDate, CountryID, PictureUrl,
    // TradeShowUrl.
    for (int i = 0; i < hot; ++i)
        hotRows << QStringList{QStringLiteral("Hot %1").arg(i),
                               serviceDate(today.addDays(i)),
                               serviceDate(today.addDays(i + 3)),
                               QStringLiteral("-1"),
                               QString(),
                               QStringLiteral("/main.aspx?pid=InfoCenterTradeShowDetail&tradeShowID=H%1").arg(i)};
    auto commendedDs = table({"StoneFairID", "StoneFairName"}, commendedRows);
    auto hotDs = table({"Title", "BeginDate", "EndDate", "CountryID", "PictureUrl", "TradeShowUrl"}, hotRows);
    TfrmStoneFairs::FairLists lists;
    lists.commendedFairs = commendedDs.get();
    lists.hotFairs = hotDs.get();
    w->FillFromLists(lists);
    QCOMPARE(visibleCount(w->commendedLabels), shownCommended);
    QCOMPARE(visiblePanels(w->hotPanels), shownHot);
    // Each shown panel holds its own fair, never a repeat of the last one.
    for (int i = 0; i < shownHot; ++i) {
        QGroupBox* panel = w->hotPanels.at(i);
        QCOMPARE(panel->findChild<QLabel*>(panel->objectName() + QStringLiteral("_Title"))->text(),
                 QStringLiteral("Hot %1").arg(i));
    }
    if (shownHot > 0) {
        QGroupBox* first = w->hotPanels.at(0);
        // Clicking the first panel's picture opens that fair's own address, H0.
        QTest::mouseClick(first->findChild<QLabel*>(first->objectName() + QStringLiteral("_Picture")), Qt::LeftButton);
        QCOMPARE(m_world->openedUrls().size(), 1);
        QCOMPARE(targetOf(m_world->openedUrls().last()),
                 QStringLiteral("/main.aspx?pid=InfoCenterTradeShowDetail&tradeShowID=H0"));
    }
}

void TestStoneFairs::badDatesShowTheRest()
{
    NetFlag = QStringLiteral("N");
    auto w = openWindow<TfrmStoneFairs>(QSize(1200, 800));
    // The panel is shown by hand; FillFromLists must hide it once the lists are in.
    w->info_panel->show(); // as while the lists are being fetched
    const QDate today = QDate::currentDate();
    // With the clock fixed at today's midnight, a fair 10 days ahead shows exactly "10 days to
    // go".
    CommonMethod::setClock([today] { return QDateTime(today, QTime(0, 0)); });
    auto recent = table({"Title", "BeginDate", "EndDate", "Content", "TradeShowUrl", "CountryID"},
                        {{"Good one", serviceDate(today.addDays(10)), serviceDate(today.addDays(12)), "", "/a", "0"},
                         {"Garbled", "someday", "2026-13-45", "", "/b", "1"},
                         {"Good two", serviceDate(today.addDays(20)), serviceDate(today.addDays(21)), "", "/c", "2"}});
    auto hot = table({"Title", "BeginDate", "EndDate", "CountryID", "PictureUrl", "TradeShowUrl"},
                     {{"Hot garbled", "soon", "later", "0", "", "/h"},
                      {"Hot good", serviceDate(today), serviceDate(today), "0", "", "/g"}});
    auto all = table({"StoneFairID", "StoneFairName", "City"}, {{"F1", "O'Brien's Fair", "Cork"}});
    TfrmStoneFairs::FairLists lists;
    lists.recentFairs = recent.get();
    lists.hotFairs = hot.get();
    lists.allFairs = all.get();
    w->FillFromLists(lists);
    QVERIFY(!w->info_panel->isVisibleTo(w.get()));
    ClientDataSet* cards = w->FairView->dataSet();
    QCOMPARE(cards->recordCount(), 3);
    const int content = cards->fieldIndex(QStringLiteral("Content"));
    QCOMPARE(cards->textAt(0, content), QStringLiteral("10 days to go"));
    // The garbled card stays in the list with an empty countdown between the two good ones.
    QCOMPARE(cards->textAt(1, content), QString());
    QCOMPARE(cards->textAt(2, content), QStringLiteral("20 days to go"));
    // Both hot fairs get a panel, the garbled one included.
    QCOMPARE(visiblePanels(w->hotPanels), 2);
    QGroupBox* second = w->hotPanels.at(1);
    QCOMPARE(second->findChild<QLineEdit*>(second->objectName() + QStringLiteral("_Dates"))->text(),
             CommonMethod::formatDisplayDate(today) + QLatin1Char('-') + CommonMethod::formatDisplayDate(today));
    // A name with an apostrophe is an ordinary item; the search takes its id.
    QCOMPARE(w->FairBox->itemText(1), QStringLiteral("O'Brien's Fair"));
    // Index 1 is the first fair after the "All Stone Fairs" entry.
    w->FairBox->setCurrentIndex(1);
    QTest::mouseClick(w->sBitBtn3, Qt::LeftButton);
    QVERIFY(targetOf(m_world->openedUrls().last()).endsWith(QLatin1String("&searchFairId=F1")));
    // The garbled fair cannot go into a calendar; the others can.
    w->AddFairToCalendar(1);
    QCOMPARE(m_world->boxes().size(), 1);
    QVERIFY(!QFile::exists(m_calendarFile));
}

void TestStoneFairs::linksAsThePortalReceivesThem()
{
    LoginPerson = std::make_unique<TPerson>();
    LoginPerson->AUserName = QStringLiteral("demo");
    // The password's & must reach the portal as %26 rather than splitting the query.
    LoginPerson->AUSerPsw = QStringLiteral("stone&2026");
    auto w = openWindow<TfrmStoneFairs>(QSize(1200, 800));
    waitForLists(*w);
    const int year = QDate::currentDate().year();

    // Exhibitor search: typed company with an apostrophe, a blank and an ampersand.
    w->sComboBox6->setText(QStringLiteral("O'Brien Stone & Sons"));
    w->FairBox->setCurrentIndex(2);
    // The search uses the fair id stored as item data, not the shown name.
    const QString fairId = w->FairBox->currentData().toString();
    QVERIFY(!fairId.isEmpty());
    w->FairCountryBox->setCurrentIndex(w->FairCountryBox->findText(QStringLiteral("United Kingdom")));
    QTest::mouseClick(w->sBitBtn3, Qt::LeftButton);
    QCOMPARE(m_world->openedUrls().size(), 1);
    QVERIFY(m_world->openedUrls().last().startsWith(m_stones->portal().baseUrl() +
                                                    QStringLiteral("/WinLogin.aspx?uid=demo&pwd=stone%262026")));
    // The substitute portal's login page echoes the user name it received.
    HttpResponse login = fetch(m_world->openedUrls().last());
    QVERIFY2(login.ok(), qPrintable(login.errorText));
    QVERIFY(login.body.contains("<b id=\"uid\">demo</b>"));
    // mid(1) drops the target's leading slash, since the base address already ends in one.
    HttpResponse page = fetch(m_stones->portal().baseUrl() + targetOf(m_world->openedUrls().last()).mid(1));
    QVERIFY2(page.ok(), qPrintable(page.errorText));
    QVERIFY2(page.body.contains("<b id=\"pid\">Fair_ExhibitorsSearch</b>"), page.body.constData());
    // The portal decoded companyName whole; the page shows its & as &amp;.
    QVERIFY2(page.body.contains("<li>companyName = O'Brien Stone &amp; Sons</li>"), page.body.constData());
    QVERIFY(page.body.contains("<li>countryId = 5</li>"));
    QVERIFY(page.body.contains(("<li>searchFairId = " + fairId + "</li>").toUtf8()));

    // December of next year runs into January of the year after.
    QTest::mouseClick(w->nextYearButtons.at(11), Qt::LeftButton);
    page = fetch(m_stones->portal().baseUrl() + targetOf(m_world->openedUrls().last()).mid(1));
    QVERIFY2(page.ok(), qPrintable(page.errorText));
    QVERIFY(page.body.contains("<b id=\"pid\">InfoCenterTradeShow</b>"));
    QVERIFY(page.body.contains(QStringLiteral("<li>startTime = %1-12-01</li>").arg(year + 1).toUtf8()));
    QVERIFY(page.body.contains(QStringLiteral("<li>endTime = %1-01-01</li>").arg(year + 2).toUtf8()));
    // Button 0 of this year's row is January.
    QTest::mouseClick(w->thisYearButtons.at(0), Qt::LeftButton);
    QVERIFY(targetOf(m_world->openedUrls().last())
                .endsWith(QStringLiteral("startTime=%1-01-01&endTime=%1-02-01").arg(year)));

    // A country with a blank in its name.
    QTest::mouseClick(w->findChild<WebLabel*>(QStringLiteral("CountryLabel20")), Qt::LeftButton);
    QCOMPARE(targetOf(m_world->openedUrls().last()), QStringLiteral("fairs/United%20Kingdom-stone.htm"));
    page = fetch(m_stones->portal().baseUrl() + targetOf(m_world->openedUrls().last()));
    QVERIFY2(page.ok(), qPrintable(page.errorText));
    QVERIFY(page.body.contains("<b id=\"country\">United Kingdom</b>"));
    // FlagImage2 opens the China page, which lists Xiamen.
    QTest::mouseClick(w->findChild<WebLabel*>(QStringLiteral("FlagImage2")), Qt::LeftButton);
    page = fetch(m_stones->portal().baseUrl() + targetOf(m_world->openedUrls().last()));
    QVERIFY(page.body.contains("<b id=\"country\">China</b>"));
    QVERIFY(page.body.contains("Xiamen"));

    // The trailer of next year: the portal's own address.
    QTest::mouseClick(w->sWebLabel66, Qt::LeftButton);
    QCOMPARE(m_world->openedUrls().last(),
             m_stones->portal().baseUrl() + QStringLiteral("main.aspx?pid=ListTradeShowByDays&year=%1").arg(year + 1));
    QVERIFY(fetch(m_world->openedUrls().last()).ok());
    closeWindow(w);
}

void TestStoneFairs::loginAfterTheListsIsUsed()
{
    auto w = openWindow<TfrmStoneFairs>(QSize(1200, 800));
    waitForLists(*w);
    QVERIFY(!LoginPerson || LoginPerson->AUserName.isEmpty());
    // The login is filled only after the lists have loaded. The clicks below must still carry it,
    // so links pick up the login when clicked.
    LoginPerson->AUserName = QStringLiteral("late member");
    LoginPerson->AUSerPsw = QStringLiteral("pw");
    QTest::mouseClick(w->commendedLabels.at(0), Qt::LeftButton);
    // The blank in the user name is sent as %20.
    QVERIFY(m_world->openedUrls().last().contains(QLatin1String("uid=late%20member&pwd=pw&url=")));
    QVERIFY(targetOf(m_world->openedUrls().last()).startsWith(QLatin1String("/main.aspx?pid=Fair_ExhibitorsSearch")));
    QTest::mouseClick(w->reportLabels.at(0), Qt::LeftButton);
    QVERIFY(m_world->openedUrls().last().contains(QLatin1String("uid=late%20member")));
    QVERIFY(
        targetOf(m_world->openedUrls().last()).contains(QLatin1String("pid=InfoCenterTradeShowDetail&tradeShowID=")));
    closeWindow(w);
}

// Without a browser a link says so and offers its address, login and all, to copy.
void TestStoneFairs::noBrowserOffersTheAddress()
{
    m_world->setBrowserMissing(true);
    LoginPerson = std::make_unique<TPerson>(QStringLiteral("demo"), QStringLiteral("stone&2026"), QStringLiteral("C1"));
    auto w = openWindow<TfrmStoneFairs>(QSize(1200, 800));
    waitForLists(*w);
    QTest::mouseClick(w->commendedLabels.at(0), Qt::LeftButton);
    // The address still counts as opened; one box of kind Address then offers that same address,
    // password included.
    QCOMPARE(m_world->openedUrls().size(), 1);
    QCOMPARE(m_world->boxes().size(), 1);
    const MessageBox::Shown box = m_world->boxes().last();
    QCOMPARE(box.kind, MessageBox::Kind::Address);
    QCOMPARE(box.address, m_world->openedUrls().last());
    QVERIFY(box.address.contains(QLatin1String("pwd=stone%262026")));
    QCOMPARE(box.text, QStringLiteral("No program could open this address (no web browser was found). "
                                      "Copy it and open it yourself:"));
    closeWindow(w);
}

void TestStoneFairs::calendarFromACard()
{
    auto w = openWindow<TfrmStoneFairs>(QSize(1200, 800));
    waitForLists(*w);
    // The window builds one event for each of the six recent fair cards.
    QCOMPARE(w->recentFairEvents().size(), 6);
    const FairEvent expected = w->recentFairEvents().at(0);
    // The card's small button.
    CardRow* button = w->FairView->rowByName(QStringLiteral("FairView_AddToCalendar"));
    QVERIFY(button);
    // Emitting buttonClicked with row 0 and the button acts as a click on the first card's
    // calendar button.
    Q_EMIT w->FairView->buttonClicked(0, button);
    QVERIFY(m_world->openedUrls().last().startsWith(QLatin1String("file://")));
    QCOMPARE(QUrl(m_world->openedUrls().last()).toLocalFile(), m_calendarFile);
    QJsonArray events = parsedEvents(m_calendarFile);
    QCOMPARE(events.size(), 1);
    QJsonObject e = events.at(0).toObject();
    const ClientDataSet* cards = w->FairView->dataSet();
    QCOMPARE(e.value(QStringLiteral("summary")).toString(),
             cards->textAt(0, cards->fieldIndex(QStringLiteral("Title"))));
    QCOMPARE(e.value(QStringLiteral("dtstart")).toString(), QDate::currentDate().addDays(-1).toString(Qt::ISODate));
    // The end is the fair's last day plus one, because DTEND is exclusive.
    QCOMPARE(e.value(QStringLiteral("dtend")).toString(), expected.lastDay.addDays(1).toString(Qt::ISODate));
    QVERIFY(e.value(QStringLiteral("uid")).toString().startsWith(QLatin1String("stonefair-F")));
    QVERIFY(e.value(QStringLiteral("url"))
                .toString()
                .startsWith(m_stones->portal().baseUrl() + QStringLiteral("main.aspx?")));
    QVERIFY(!e.value(QStringLiteral("location")).toString().isEmpty());

    // Every upcoming fair; this time the user does not open it.
    m_world->messageBoxes().answerAll(false);
    const int opened = m_world->openedUrls().size();
    QTest::mouseClick(w->BtnAllFairsToCalendar, Qt::LeftButton);
    QCOMPARE(m_world->openedUrls().size(), opened);
    events = parsedEvents(m_calendarFile);
    QCOMPARE(events.size(), 6);
    QStringList uids;
    for (const QJsonValue& v : events)
        uids << v.toObject().value(QStringLiteral("uid")).toString();
    uids.removeDuplicates();
    QCOMPARE(uids.size(), 6);
    // The single card and the whole list give the same uid for the same fair, so importing both
    // does not duplicate it.
    QCOMPARE(events.at(0).toObject().value(QStringLiteral("uid")).toString(),
             e.value(QStringLiteral("uid")).toString());

    // Cancelling the file dialog writes nothing.
    QFile::remove(m_calendarFile);
    // An empty path acts as a cancelled dialog: no box appears and no file is written.
    m_calendarFile.clear();
    const int boxes = m_world->boxes().size();
    w->AddFairToCalendar(0);
    QCOMPARE(m_world->boxes().size(), boxes);
    closeWindow(w);
}

void TestStoneFairs::chineseFairNameInTheCalendar()
{
    NetFlag = QStringLiteral("N");
    auto w = openWindow<TfrmStoneFairs>(QSize(1200, 800));
    const QDate today = QDate::currentDate();
    // Full-width punctuation and 12 three-octet characters make the summary long enough to fold.
    const QString name = QStringLiteral("中国厦门国际石材展览会（第二十七届），厦门；") + QString(12, QChar(0x77F3));
    auto recent = table({"Title", "BeginDate", "EndDate", "Content", "TradeShowUrl", "CountryID"},
                        {{name, serviceDate(today.addDays(40)), serviceDate(today.addDays(43)), "",
                          "/main.aspx?pid=InfoCenterTradeShowDetail&tradeShowID=F88", "0"}});
    auto all = table({"StoneFairID", "StoneFairName", "City"}, {{"F88", name, QStringLiteral("厦门")}});
    TfrmStoneFairs::FairLists lists;
    lists.recentFairs = recent.get();
    lists.allFairs = all.get();
    w->FillFromLists(lists);
    // Through the card's context menu.
    const QPoint card = w->FairView->cardRect(0).center();
    // The signal carries a point in FairView's own coordinates, so the card centre is mapped there
    // from the viewport.
    Q_EMIT w->FairView->customContextMenuRequested(w->FairView->viewport()->mapTo(w->FairView, card));
    auto* menu = w->findChild<QMenu*>(QStringLiteral("FairViewMenu"));
    QVERIFY(menu);
    auto* add = menu->findChild<QAction*>(QStringLiteral("actAddToCalendar"));
    QVERIFY(add && add->isEnabled());
    add->trigger();
    menu->close();
    const QJsonArray events = parsedEvents(m_calendarFile);
    QCOMPARE(events.size(), 1);
    const QJsonObject e = events.at(0).toObject();
    QCOMPARE(e.value(QStringLiteral("summary")).toString(), name);
    // The city comes from the allFairs row; the country name for id 0 comes from the local
    // database.
    QCOMPARE(e.value(QStringLiteral("location")).toString(), QStringLiteral("厦门, China"));
    QCOMPARE(e.value(QStringLiteral("dtstart")).toString(), today.addDays(40).toString(Qt::ISODate));
    QCOMPARE(e.value(QStringLiteral("dtend")).toString(), today.addDays(44).toString(Qt::ISODate));
    // The uid's host is that of the substitute portal.
    QCOMPARE(e.value(QStringLiteral("uid")).toString(), QStringLiteral("stonefair-F88@127.0.0.1"));
    // CRLF followed by a blank shows that at least one line was folded.
    QVERIFY(ICalendarWriter().write(w->recentFairEvents()).contains("\r\n "));
}

void TestStoneFairs::chineseCountries()
{
    LanguageFlag = 1;
    NetFlag = QStringLiteral("N");
    auto w = openWindow<TfrmStoneFairs>(QSize(1200, 800));
    QCOMPARE(w->ls_cn_en, QStringLiteral("cn"));
    QCOMPARE(w->FairCountryBox->itemText(0), QStringLiteral("所有国家"));
    // The database spells the United Kingdom differently from the label, as the two checks show.
    QVERIFY(w->FairCountryBox->findText(QStringLiteral("联合王国")) > 0);
    auto* uk = w->findChild<WebLabel*>(QStringLiteral("CountryLabel20"));
    QCOMPARE(uk->text(), QStringLiteral("英国"));
    QCOMPARE(uk->property("CountryID").toString(), QStringLiteral("5")); // found through 联合王国
    QCOMPARE(w->findChild<WebLabel*>(QStringLiteral("CountryLabel0"))->text(), QStringLiteral("意大利"));
    QCOMPARE(w->sPanel24->title(), QStringLiteral("参展商搜索"));
    QCOMPARE(w->FairView->emptyText(),
             QStringLiteral("无法连接门户网站，展会信息无法显示。请检查网络连接后重新打开“石材展会”。"));
    QCOMPARE(w->info_panel->text(), QStringLiteral("石材展会数据正在加载，请稍候……"));
    // The fair pages are named in English: the hint carries the portal's spelling.
    QTest::mouseClick(uk, Qt::LeftButton);
    // Even in Chinese, the page name uses the English country name.
    QCOMPARE(targetOf(m_world->openedUrls().last()), QStringLiteral("fairs/United%20Kingdom-stone.htm"));
    w->FairCountryBox->setCurrentIndex(w->FairCountryBox->findText(QStringLiteral("意大利")));
    QTest::mouseClick(w->sBitBtn3, Qt::LeftButton);
    // Italy's id in the local database is 1.
    QVERIFY(targetOf(m_world->openedUrls().last()).contains(QLatin1String("&countryId=1&")));
}

// The flags are fetched in the background from the start: a country whose flag
// was still missing when the window opened shows it once it arrives.
void TestStoneFairs::countryFlagShownWhenItArrives()
{
    NetFlag = QStringLiteral("N");
    auto w = openWindow<TfrmStoneFairs>(QSize(1200, 800));
    auto* italy = w->findChild<QLabel*>(QStringLiteral("FlagImage0"));
    auto* uk = w->findChild<QLabel*>(QStringLiteral("FlagImage20"));
    QVERIFY(italy && uk);
    QVERIFY(!italy->pixmap().isNull()); // in the cache at the start
    QVERIFY(uk->pixmap().isNull());

    QImage flag(16, 16, QImage::Format_RGB32);
    flag.fill(Qt::blue);
    // The flag is saved under the path flagFile gives for country 5, the United Kingdom.
    const QString ukFile = FairDisplay::flagFile(QStringLiteral("5"));
    QVERIFY(flag.save(ukFile, "JPEG"));
    // An arrival for another country must leave the UK label empty.
    Q_EMIT CountryFlagArrivals::instance().arrived(FairDisplay::flagFile(QStringLiteral("7")));
    QVERIFY(uk->pixmap().isNull()); // another country's flag
    Q_EMIT CountryFlagArrivals::instance().arrived(ukFile);
    QVERIFY(!uk->pixmap().isNull());
    // JPEG is lossy, so the check only asks for a strong blue instead of an exact colour.
    QCOMPARE(uk->pixmap().toImage().pixelColor(8, 8).blue() > 200, true);
}

void TestStoneFairs::textsWholeAtEverySize_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QSize>("host"); // the main window's host panel at the screen size
    QTest::addColumn<int>("cardsAcross");
    for (int language : {0, 1}) {
        const QByteArray name = language == 1 ? "Chinese, " : "English, ";
        // Each row is named after the screen size; the host size is the main window's panel, which
        // is smaller.
        QTest::newRow(name + "965x688") << language << QSize(965, 627) << 2;
        QTest::newRow(name + "1366x768") << language << QSize(1366, 707) << 3;
        QTest::newRow(name + "1920x1080") << language << QSize(1920, 1019) << 5;
    }
}

// At the main window's opening size and on larger screens, in both languages,
// every label, link and date of the window stands whole (on one line, or
// wrapped within its height), and wider windows show more related fairs across.
void TestStoneFairs::textsWholeAtEverySize()
{
    QFETCH(int, language);
    QFETCH(QSize, host);
    QFETCH(int, cardsAcross);
    LanguageFlag = language;
    auto w = openWindow<TfrmStoneFairs>(host);
    waitForLists(*w);
    // The window's least size must fit the host, or the texts cannot all stand whole.
    QVERIFY2(
        w->minimumSizeHint().width() <= host.width() && w->minimumSizeHint().height() <= host.height(),
        qPrintable(
            QStringLiteral("least size %1x%2").arg(w->minimumSizeHint().width()).arg(w->minimumSizeHint().height())));
    QCOMPARE(w->size(), host);
    int labels = 0;
    for (QLabel* label : w->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(w.get()) || label->text().isEmpty())
            continue;
        const QRect room = label->contentsRect();
        const QString what = label->objectName() + QStringLiteral(": ") + label->text();
        // A wrapped label needs enough height for its width; any other label needs its text's
        // width to fit its contents rectangle.
        if (label->wordWrap())
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(what));
        else
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= room.width(), qPrintable(what));
        ++labels;
    }
    QVERIFY(labels >= 18 + 10 + 6); // the countries, the commended fairs, the hot fairs' titles
    for (QGroupBox* panel : std::as_const(w->hotPanels)) {
        auto* dates = panel->findChild<QLineEdit*>(panel->objectName() + QStringLiteral("_Dates"));
        // The dates must fit with 4 pixels to spare for the line edit's frame.
        QVERIFY2(dates->fontMetrics().horizontalAdvance(dates->text()) < dates->width() - 4, qPrintable(dates->text()));
    }
    int across = 0;
    // The cards sharing the first card's top edge are the ones shown across one row.
    while (across < w->FairView->recordCount() && w->FairView->cardRect(across).top() == w->FairView->cardRect(0).top())
        ++across;
    QVERIFY2(across >= cardsAcross, qPrintable(QString::number(across)));
    QVERIFY(w->FairView->viewport()->height() >= w->FairView->cardRect(0).height()); // a whole card at least
    closeWindow(w);
}

QTEST_MAIN(TestStoneFairs)
#include "TestStoneFairs.moc"
