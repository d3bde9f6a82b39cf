/*
 * Tests the main window TfrmTamsker in a WindowTestWorld with a fresh program folder for each
 * test. It covers the language-dependent buttons, pictures and texts, the moving of delivered
 * files, and the background fetch of country flags from a local portal. It also covers the status
 * bar panes and the clock, the version pane's upgrade question and updater start, the hosted
 * windows and the help page. Programs swaps process starting and ending for recorders for the
 * length of one test. flagPicture and iconImage produce the bytes and images that are compared.
 */
#include "LocalPortal.h"
#include "TempProgramFolder.h"
#include "WindowTestWorld.h"

#include "app/TfrmTamsker.h"
#include "app/ToolGlyphs.h"
#include "catalogue/TfrmNaturalStones.h"
#include "platform/Browser.h"
#include "platform/Connectivity.h"
#include "platform/PortalConfig.h"
#include "platform/Processes.h"
#include "portal/PortalServer.h"
#include "ui/CountryFlagFetch.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"
#include "ui/StatusPane.h"
#include "ui/TfrmInherit.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {
// The programs the window would start or end, seen instead of started or ended.
struct Programs
{
    // What each recorded start returns, so a test can make the updater fail to start.
    bool startSucceeds = true;
    QString started;
    QStringList startArguments;
    QStringList killed;

    Programs()
    {
        // The handler records the call instead of starting anything; it captures this, so the
        // Programs object must outlive every start the window makes.
        Processes::setStartHandler([this](const QString& program, const QStringList& arguments) {
            started = program;
            startArguments = arguments;
            return startSucceeds;
        });
        Processes::setKillHandler([this](const QString& name) {
            killed << name;
            // Reports one process as ended while ending none.
            return 1;
        });
    }
    ~Programs()
    {
        // Empty handlers are set back when the object goes, which ends the recording.
        Processes::setStartHandler({});
        Processes::setKillHandler({});
    }
};

QByteArray flagPicture(int country)
{
    QImage image(16, 11, QImage::Format_RGB32);
    // The hue follows the country number modulo 360, so 237 gives hue 237 and different countries
    // give different bytes.
    image.fill(QColor::fromHsv(country % 360, 200, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

QImage iconImage(const QToolButton* button)
{
    // Converted to ARGB32 so that pixels and whole images compare whatever the icon's own format.
    return button->icon().pixmap(button->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
}
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void languageDecidesButtonsAndPictures_data();
    void languageDecidesButtonsAndPictures();
    void deliveredFilesMovedOnCreate();
    void flagsFetchedWithoutHoldingUpTheWindow();
    void showSetsStateAndNetworkPane_data();
    void showSetsStateAndNetworkPane();
    void statusBarPanes();
    void clockFollowsTheLanguage_data();
    void clockFollowsTheLanguage();
    void versionPaneClick_data();
    void versionPaneClick();
    void versionPaneHoverHint();
    void hostedWindowsCreatedOnceAndAfterClose();
    void resizableAndHostedWindowsFollow_data();
    void resizableAndHostedWindowsFollow();
    void helpPageFollowsLanguage_data();
    void helpPageFollowsLanguage();

private:
    std::unique_ptr<WindowTestWorld> m_world;
    std::unique_ptr<TempProgramFolder> m_folder;
};

void TestMainWindow::init()
{
    m_world = std::make_unique<WindowTestWorld>();
    m_folder = std::make_unique<TempProgramFolder>();
    // The window reads its language files and pictures from this copy.
    m_folder->copyDeliveredData();
    m_world->setConnected(true);
}

void TestMainWindow::cleanup()
{
    // Torn down in the reverse order of init.
    m_folder.reset();
    m_world.reset();
}

void TestMainWindow::languageDecidesButtonsAndPictures_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("English") << 0;
    QTest::newRow("Chinese") << 1;
}

void TestMainWindow::languageDecidesButtonsAndPictures()
{
    QFETCH(int, language);
    // Set before the window is built; every check below depends on it.
    LanguageFlag = language;
    // A distinctive delivered picture shows whether the Chinese pictures were loaded.
    QImage marker(ToolGlyphs::ButtonWidth, ToolGlyphs::ButtonHeight, QImage::Format_ARGB32);
    marker.fill(QColor(255, 0, 0));
    QVERIFY(marker.save(m_folder->file(QStringLiteral("Mui/2052/fair.png")), "PNG"));
    // Removed so that the fallback to the built-in picture is exercised.
    QFile::remove(m_folder->file(QStringLiteral("Mui/2052/help.png")));

    TfrmTamsker window;
    auto* dictionary = window.findChild<QToolButton*>(QStringLiteral("BtnChineseToEnglish"));
    auto* fair = window.findChild<QToolButton*>(QStringLiteral("sbFair"));
    auto* help = window.findChild<QToolButton*>(QStringLiteral("sbHelp"));
    QVERIFY(dictionary && fair && help);
    // Nine tool buttons in both languages; in English the dictionary button exists but is hidden.
    QCOMPARE(window.findChildren<QToolButton*>().size(), 9);

    QCOMPARE(dictionary->isHidden(), language == 0);
    QCOMPARE(window.ls_cn_en, language == 1 ? QStringLiteral("cn") : QStringLiteral("en"));
    const QImage fairPicture = iconImage(fair);
    QCOMPARE(fairPicture.pixelColor(5, 5) == QColor(255, 0, 0), language == 1);
    // A missing delivered picture keeps the built-in (English) one.
    QCOMPARE(iconImage(help),
             ToolGlyphs::buttonPicture(QStringLiteral("sbHelp"), 0).convertToFormat(QImage::Format_ARGB32));
    // Component texts come from the window's language file.
    QCOMPARE(fair->toolTip(), language == 1 ? QStringLiteral("石材展会") : QStringLiteral("Stone fairs"));
    QCOMPARE(window.windowTitle(), language == 1 ? QStringLiteral("Varnelle 石材贸易通") : QStringLiteral("Varnelle"));
}

void TestMainWindow::deliveredFilesMovedOnCreate()
{
    QVERIFY(m_folder->write(QStringLiteral("EnLogin.txt"), "Login=Login\n"));
    TfrmTamsker window;
    QVERIFY(!QFile::exists(m_folder->file(QStringLiteral("EnLogin.txt"))));
    QVERIFY(QFile::exists(m_folder->file(QStringLiteral("Mui/1033/EnLogin.txt"))));
}

void TestMainWindow::flagsFetchedWithoutHoldingUpTheWindow()
{
    // A portal that takes the connections and never answers a flag request.
    LocalPortal portal(*m_folder);
    QVERIFY(portal.started());
    for (int n = 0; n < CountryFlagFetch::CountryCount; ++n)
        QVERIFY(portal.publish(QStringLiteral("Images/Country/%1.jpg").arg(n), flagPicture(n)));
    // Requests under this prefix are held unanswered until clearBehaviours.
    portal.setBehaviour(QStringLiteral("Images/Country/"), PortalBehaviour::hangUp());
    QSignalSpy arrived(&CountryFlagArrivals::instance(), &CountryFlagArrivals::arrived);
    // Counts the flag requests the portal has received so far.
    const auto flagRequests = [&portal] {
        int count = 0;
        for (const ReceivedRequest& request : portal.server()->requests())
            count += request.path.startsWith(QLatin1String("/Images/Country/")) ? 1 : 0;
        return count;
    };
    const QDir flags(m_folder->file(QStringLiteral("country")));

    TfrmTamsker window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window is up while the portal still holds the flag requests.
    CountryFlagFetch* fetch = window.flagFetch();
    QVERIFY(fetch);
    QCOMPARE(fetch->missingCount(), CountryFlagFetch::CountryCount);
    // At least one request has reached the portal while none has been answered.
    QTRY_VERIFY(flagRequests() > 0);
    QVERIFY(fetch->isRunning());
    QCOMPARE(fetch->fetchedCount(), 0);
    QVERIFY(flags.entryList(QDir::Files).isEmpty());

    // The portal answers now: every flag not held by the silence lands in the
    // country folder (those held are asked for at the next start), each
    // announced to the windows.
    portal.server()->clearBehaviours();
    // Up to two minutes for every fetch to end once the portal answers.
    QTRY_VERIFY_WITH_TIMEOUT(!fetch->isRunning(), 120000);
    // At most FetchThreads flags may be missing, one per thread that was held during the silence.
    QVERIFY(fetch->fetchedCount() >= CountryFlagFetch::CountryCount - CountryFlagFetch::FetchThreads);
    QCOMPARE(flags.entryList(QDir::Files).size(), fetch->fetchedCount()); // no partial files
    // Flag 237 arrived whole: its file size equals the published bytes.
    QCOMPARE(QFile(flags.filePath(QStringLiteral("237.jpg"))).size(), qint64(flagPicture(237).size()));
    QTRY_COMPARE(arrived.count(), fetch->fetchedCount());
    // Each arrival names a file that exists on disk.
    for (const QVariantList& announced : std::as_const(arrived))
        QVERIFY(QFile::exists(announced.at(0).toString()));
}

void TestMainWindow::showSetsStateAndNetworkPane_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("netFlag");
    QTest::addColumn<QString>("pane");
    QTest::newRow("English, connected") << 0 << true << ""
                                        << "Not logged in";
    QTest::newRow("English, offline") << 0 << false << "N"
                                      << "Network is not normal";
    QTest::newRow("Chinese, connected") << 1 << true << ""
                                        << "未登录";
    QTest::newRow("Chinese, offline") << 1 << false << "N"
                                      << "网络不正常";
}

void TestMainWindow::showSetsStateAndNetworkPane()
{
    QFETCH(int, language);
    QFETCH(bool, connected);
    QFETCH(QString, netFlag);
    QFETCH(QString, pane);
    LanguageFlag = language;
    Connectivity::setOverride(connected);
    // A stale value proves that showing the window sets NetFlag again: empty when connected, "N"
    // when offline.
    NetFlag = QStringLiteral("stale");

    TfrmTamsker window;
    // Shown first so that its hiding on show can be checked.
    window.RzProgressStatus1->show();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The login state at start is "N" in every row.
    QCOMPARE(LoginFlag, QStringLiteral("N"));
    QCOMPARE(NetFlag, netFlag);
    QCOMPARE(window.rzstspnNetwork->text(), pane);
    QVERIFY(window.RzProgressStatus1->isHidden());
}

void TestMainWindow::statusBarPanes()
{
    TfrmTamsker window;
    // Pane widths in pixels at the opening size of 965 by 688.
    QCOMPARE(window.size(), QSize(965, 688));
    QCOMPARE(window.rzstspnNetwork->width(), 193);
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("RzClockStatus1"))->width(), 128);
    QCOMPARE(window.rzstspnversion->width(), 184);
    QVERIFY(!window.findChild<QLabel*>(QStringLiteral("RzClockStatus1"))->text().isEmpty());
    // The catalogue is shown at start inside the host panel.
    QVERIFY(window.frmNaturalStones);
    QCOMPARE(window.frmNaturalStones->parentWidget(), window.mainPanel);
}

void TestMainWindow::clockFollowsTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("English") << 0 << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("Chinese") << 1 << QLocale(QLocale::Chinese, QLocale::China);
}

// The clock reads in the program's language, not in the system's.
void TestMainWindow::clockFollowsTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QLocale, locale);
    const QLocale system;
    const QLocale german(QLocale::German, QLocale::Germany);
    // With German as the default locale, a clock that followed the default would parse as German
    // and fail the last check.
    QLocale::setDefault(german);
    const auto restore = qScopeGuard([&system] { QLocale::setDefault(system); });
    LanguageFlag = language;
    TfrmTamsker window;
    const QString clock = window.findChild<QLabel*>(QStringLiteral("RzClockStatus1"))->text();
    // The clock must parse as a short date-time in the program's locale and must not parse in
    // German.
    QVERIFY2(locale.toDateTime(clock, QLocale::ShortFormat).isValid(), qPrintable(clock));
    QVERIFY2(!german.toDateTime(clock, QLocale::ShortFormat).isValid(), qPrintable(clock));
}

void TestMainWindow::versionPaneClick_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("handCursor");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("upgrades");
    QTest::addColumn<bool>("updaterStarts");
    // Columns: the language, whether the version pane has a hand cursor, the answer to the
    // question, whether an upgrade follows, and whether the updater start succeeds.
    QTest::newRow("no hand cursor: nothing, not even a question") << 0 << false << true << false << true;
    QTest::newRow("English, Yes") << 0 << true << true << true << true;
    QTest::newRow("English, No") << 0 << true << false << false << true;
    QTest::newRow("Chinese, Yes") << 1 << true << true << true << true;
    QTest::newRow("Chinese, No") << 1 << true << false << false << true;
    QTest::newRow("Yes, but the updater does not start") << 0 << true << true << true << false;
}

void TestMainWindow::versionPaneClick()
{
    QFETCH(int, language);
    QFETCH(bool, handCursor);
    QFETCH(bool, answer);
    QFETCH(bool, upgrades);
    QFETCH(bool, updaterStarts);
    LanguageFlag = language;
    // Every question the window asks gets this answer.
    m_world->messageBoxes().answerAll(answer);
    Programs programs;
    programs.startSucceeds = updaterStarts;

    TfrmTamsker window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (handCursor)
        window.rzstspnversion->setCursor(Qt::PointingHandCursor);
    QTest::mouseClick(window.rzstspnversion, Qt::LeftButton);

    QList<MessageBox::Shown> boxes = m_world->boxes();
    // Counts the error boxes about a failed updater start before the non-questions are dropped.
    const auto errors = std::count_if(boxes.begin(), boxes.end(), [](const MessageBox::Shown& box) {
        return box.kind == MessageBox::Kind::Error &&
               box.text.startsWith(QLatin1String("The updater could not be started"));
    });
    // Only the questions count here (the test folder's missing catalogue also reports itself).
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(),
                               [](const MessageBox::Shown& box) { return box.kind != MessageBox::Kind::YesNo; }),
                boxes.end());
    if (!handCursor) {
        QVERIFY(boxes.isEmpty());
    } else {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].kind, MessageBox::Kind::YesNo);
        if (language == 1) {
            QCOMPARE(boxes[0].text, QStringLiteral("确定要升级吗？升级时软件将会退出！"));
            QCOMPARE(boxes[0].caption, QStringLiteral("提示"));
        } else {
            QCOMPARE(boxes[0].text,
                     QStringLiteral("Do you confirm to upgrade? The software will log out when you upgrade!"));
        }
    }
    // The updater gets our process id and we quit normally; nothing is ended by name.
    QVERIFY(programs.killed.isEmpty());
    if (upgrades) {
        // The updater is started from the program folder with "tamsker" and this process's id, the
        // two arguments UpdaterStartup::run reads.
        QCOMPARE(programs.started, m_folder->file(Processes::executableName(QStringLiteral("update"))));
        QCOMPARE(programs.startArguments,
                 (QStringList{QStringLiteral("tamsker"), QString::number(QCoreApplication::applicationPid())}));
    } else {
        QVERIFY(programs.started.isEmpty());
    }
    // Quits only when the updater really started; otherwise says so and keeps running.
    QCOMPARE(window.isVisible(), !(upgrades && updaterStarts));
    QCOMPARE(errors, (upgrades && !updaterStarts) ? 1 : 0);
}

void TestMainWindow::versionPaneHoverHint()
{
    TfrmTamsker window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseMove(window.rzstspnversion);
    QVERIFY(window.rzstspnversion->toolTip().isEmpty()); // no hand cursor: no hint
    window.rzstspnversion->setCursor(Qt::PointingHandCursor);
    QTest::mouseMove(window.rzstspnversion, QPoint(5, 5));
    // Retried, since the hint is set in answer to the hover rather than at once.
    QTRY_COMPARE(window.rzstspnversion->toolTip(),
                 QStringLiteral("Click to upgrade the software.\nThe software will be closed while it upgrades."));
}

void TestMainWindow::hostedWindowsCreatedOnceAndAfterClose()
{
    TfrmTamsker window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* fairButton = window.findChild<QToolButton*>(QStringLiteral("sbFair"));
    QTest::mouseClick(fairButton, Qt::LeftButton);
    // The QPointer becomes null when the hosted window is freed.
    QPointer<TfrmInherit> first = window.frmStoneFairs;
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->parentWidget(), window.mainPanel);
    QTest::mouseClick(fairButton, Qt::LeftButton);
    // A second click shows the same window instead of building a new one.
    QCOMPARE(window.frmStoneFairs.data(), first.data());

    first->close();
    // Waits, because the window need not be freed within close() itself.
    QTRY_VERIFY(!first); // closing frees the window and clears its variable
    QVERIFY(!window.frmStoneFairs);
    QTest::mouseClick(fairButton, Qt::LeftButton);
    QVERIFY(window.frmStoneFairs);
    QVERIFY(window.frmStoneFairs->isVisible());

    // The one shown last covers the others, which stay alive behind it.
    QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("BtnMyStones")), Qt::LeftButton);
    QVERIFY(window.frmMyStones);
    QVERIFY(window.frmStoneFairs);
    // The point (10, 10) of the panel belongs to the window shown last or to one of its children.
    QCOMPARE(window.mainPanel->childAt(10, 10) == window.frmMyStones.data() ||
                 window.frmMyStones->isAncestorOf(window.mainPanel->childAt(10, 10)),
             true);
}

void TestMainWindow::resizableAndHostedWindowsFollow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("as it opens") << QSize(965, 688);
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

// The window opens at its classic size, can be enlarged and maximised, and
// the hosted window shown fills whatever room the host panel has.
void TestMainWindow::resizableAndHostedWindowsFollow()
{
    QFETCH(QSize, size);
    TfrmTamsker window;
    // The window opens at DefaultSize before any resize.
    QCOMPARE(window.size(), TfrmTamsker::DefaultSize);
    QVERIFY(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(window.maximumWidth() >= 1920 && window.maximumHeight() >= 1080);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(size);
    QTRY_COMPARE(window.size(), size);
    QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("sbFair")), Qt::LeftButton);
    QVERIFY(window.frmStoneFairs);
    QTRY_COMPARE(window.frmStoneFairs->size(), window.mainPanel->size());
    QCOMPARE(window.mainPanel->width(), size.width());
    // The panel may lose at most 70 pixels of height to the bars.
    QVERIFY(window.mainPanel->height() >= size.height() - 70); // below the tool bar, above the status bar
    QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("sbVarnelle")), Qt::LeftButton);
    // After switching back, the catalogue window also fills the resized panel.
    QTRY_COMPARE(window.frmNaturalStones->size(), window.mainPanel->size());
}

void TestMainWindow::helpPageFollowsLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("page");
    QTest::newRow("English") << 0 << "win/help.htm";
    QTest::newRow("Chinese") << 1 << "win/help_cn.htm";
}

void TestMainWindow::helpPageFollowsLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, page);
    LanguageFlag = language;
    // A fixed local base URL makes the opened address predictable; it is cleared right after the
    // click so later tests get the default.
    PortalConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:4711/"));
    TfrmTamsker window;
    QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("sbHelp")), Qt::LeftButton);
    PortalConfig::setBaseUrl(QString());
    // Exactly one URL was opened: the base followed by the language's page.
    QCOMPARE(m_world->openedUrls(), QStringList{QStringLiteral("http://127.0.0.1:4711/") + page});
}

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
