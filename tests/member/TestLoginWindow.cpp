/*
 * Drives the login window end to end against a local service portal and a test world that records
 * message boxes and opened links. Each test starts a portal, usually opens the main window, and
 * presses a button that shows the login window modally. Because that click returns only when the
 * login window closes, a ModalScript polls from inside the modal run, typing and clicking in the
 * window and closing it when done. After the click returns, the tests check the shared login state
 * (LoginFlag, LoginUserName, LoginPerson), the main window's buttons and status pane, the messages
 * shown, the requests the portal received and the remembered-login file DUI. init makes a fresh
 * world per test, and cleanup tears down the main window, finished workers, portal and world in
 * that order.
 */
#include "ClosedPort.h"
#include "FileBytes.h"
#include "PortalAnswers.h"
#include "ServicePortal.h"
#include "WindowTestWorld.h"

#include "app/TfrmTamsker.h"
#include "member/PasswordVerifier.h"
#include "member/TfrmLogin.h"
#include "member/Tfrm_ContactUs.h"
#include "platform/DiagnosticLog.h"
#include "platform/IniFile.h"
#include "platform/PortalConfig.h"
#include "services/RLogin.h"
#include "ui/SharedState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// The login window is modal: the button that opens it returns only when it
// closes. A script drives it from inside that modal run: each step waits for
// its condition, then acts. A step must not open a modal window itself.
class ModalScript
{
public:
    using Ready = std::function<bool()>;
    using Act = std::function<void()>;

    // Polls every 10 ms; the timers fire inside the login window's modal event loop, which is what
    // lets the script act while the button click has not yet returned.
    ModalScript()
    {
        m_timer.setInterval(10);
        // The timer is the connection's context, so the lambda stops being called once the script
        // is destroyed.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
        // Never hang the suite: a script that stalls closes the windows it drives.
        m_rescue.setSingleShot(true);
        m_rescue.setInterval(60000);
        // Fires once after 60 s and closes the contact-us window, then the login window, ending
        // the modal runs; the steps left behind then fail the done() check.
        QObject::connect(&m_rescue, &QTimer::timeout, &m_rescue, [] {
            if (frm_ContactUs)
                frm_ContactUs->close();
            if (frmLogin)
                frmLogin->close();
        });
    }

    // Steps act in the order they were added, each at most once; returning the script lets calls
    // be chained.
    ModalScript& when(Ready ready, Act act)
    {
        m_steps.append({std::move(ready), std::move(act)});
        return *this;
    }
    void start()
    {
        m_timer.start();
        m_rescue.start();
    }
    bool done() const { return m_steps.isEmpty(); }

private:
    struct Step
    {
        Ready ready;
        Act act;
    };
    void tick()
    {
        // Only the first step is looked at: a later step whose condition already holds waits until
        // every earlier one has acted.
        if (m_steps.isEmpty() || !m_steps.first().ready())
            return;
        // The step leaves the list before it acts, so a tick arriving while the act is still
        // running sees the next step, not this one again.
        const Step step = m_steps.takeFirst();
        step.act();
    }

    QList<Step> m_steps;
    QTimer m_timer;
    QTimer m_rescue;
};

// frmLogin is null before the window opens and again after its opener frees it, as
// goodLoginSetsStateButtonsAndPane checks.
bool loginShown()
{
    return frmLogin && frmLogin->isVisible();
}

// Fills both fields and the remember-password box, then clicks the login button as a user would,
// so the window's own handler starts the attempt.
void typeLogin(const QString& userName, const QString& password, bool remember = true)
{
    frmLogin->sUserEdit->setCurrentText(userName);
    frmLogin->sPswEdit->setText(password);
    frmLogin->sCheckBox1->setChecked(remember);
    QTest::mouseClick(frmLogin->sLogin, Qt::LeftButton);
}

const QString WrongLogin = QStringLiteral("The user name or password is not correct.");
// "stone2026" enciphered with the built-in key text.
const QByteArray DemoCipher = "609682c80919c977b7f29ac066986121";

} // namespace

class TestLoginWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void goodLoginSetsStateButtonsAndPane_data();
    void goodLoginSetsStateButtonsAndPane();
    void wrongPasswordKeepsTheWindow_data();
    void wrongPasswordKeepsTheWindow();
    void portalDownFallsBackToRememberedLogin_data();
    void portalDownFallsBackToRememberedLogin();
    void cancelThenLateAnswerChangesNothing();
    void cancelThenNewAttemptReportsOnlyTheNewOne();
    void closingWhileWaitingStopsTheWorker();
    void answersThatEndTheWait_data();
    void answersThatEndTheWait();
    void complaintsBeforeLoginEndsInContactUs();
    void rememberedLoginsFillTheWindow_data();
    void rememberedLoginsFillTheWindow();
    void emptyFieldsAreAskedFor_data();
    void emptyFieldsAreAskedFor();
    void unsafeUserNameLogsInButIsNotRemembered();
    void joinNowOpensRegistration();
    void closingWithoutLoginOpensNothing();
    void picturesFollowLanguage_data();
    void picturesFollowLanguage();
    void loadingTextTurns();

private:
    void startPortal(const PortalServicesSettings& settings = PortalServicesSettings());
    void openMainWindow();
    QString dui() const { return m_portal->folder().file(QStringLiteral("DUI")); }
    QString memberCompany() const { return m_portal->services().market().member().companyId; }

    // The portal serves the requests and the program folder, m_world records message boxes and
    // opened links, and m_main is made only by tests that need the main window.
    std::unique_ptr<ServicePortal> m_portal;
    std::unique_ptr<TfrmTamsker> m_main;
    std::unique_ptr<WindowTestWorld> m_world;
    // The log lives for the whole test case: installed once in initTestCase and read by tests to
    // see what was written.
    QTemporaryDir m_logDir;
    QString m_log;
};

void TestLoginWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true); // the key text setting: the built-in default
    m_log = m_logDir.filePath(QStringLiteral("Varnelle.log"));
    DiagnosticLog::install(m_log);
}

void TestLoginWindow::cleanupTestCase()
{
    DiagnosticLog::uninstall();
}

void TestLoginWindow::init()
{
    m_world = std::make_unique<WindowTestWorld>();
    m_world->setConnected(true);
}

void TestLoginWindow::cleanup()
{
    m_main.reset();
    // Finished workers ask for deferred deletion; delivering those events here destroys them
    // before the portal and world they used go away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // finished workers
    m_portal.reset();
    m_world.reset();
}

void TestLoginWindow::startPortal(const PortalServicesSettings& settings)
{
    m_portal = std::make_unique<ServicePortal>(settings);
    QVERIFY(m_portal->started());
    // The delivered data is copied into the portal's folder before any window reads from it.
    m_portal->folder().copyDeliveredData();
}

void TestLoginWindow::openMainWindow()
{
    m_main = std::make_unique<TfrmTamsker>();
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    m_world->messageBoxes().clear(); // the test folder has no stone database: the catalogue says so
}

void TestLoginWindow::goodLoginSetsStateButtonsAndPane_data()
{
    QTest::addColumn<bool>("remember");
    QTest::newRow("remember my password") << true;
    QTest::newRow("do not remember") << false;
}

void TestLoginWindow::goodLoginSetsStateButtonsAndPane()
{
    QFETCH(bool, remember);
    startPortal();
    openMainWindow();
    QCOMPARE(LoginFlag, QStringLiteral("N"));
    QVERIFY(m_main->BtnLogin->isEnabled());
    // Disabled by hand first, so finding them enabled afterwards shows that the login enabled
    // them.
    m_main->BtnMyStones->setEnabled(false); // to see the login enable them
    m_main->BtnMySuppliers->setEnabled(false);
    m_main->Btncomplaints->setEnabled(false);

    ModalScript script;
    script.when(loginShown, [&] {
        QCOMPARE(frmLogin->windowTitle(), QStringLiteral("Login"));
        // win_flag is 0 when the login window comes from the login button and 1 when it comes from
        // the complaints button.
        QCOMPARE(frmLogin->win_flag, 0);
        typeLogin(QStringLiteral("demo"), QStringLiteral("stone2026"), remember);
    });
    script.start();
    m_main->BtnLogin->click(); // returns once the login window has closed
    QVERIFY(script.done());
    QVERIFY(!frmLogin); // freed by its opener

    QVERIFY(m_world->boxes().isEmpty());
    QCOMPARE(LoginFlag, QStringLiteral("Y"));
    QCOMPARE(LoginUserName, QStringLiteral("demo"));
    QVERIFY(LoginPerson);
    QVERIFY(!memberCompany().isEmpty());
    QCOMPARE(LoginPerson->ACompanyID, memberCompany());
    QCOMPARE(LoginPerson->AEmail, QStringLiteral("demo@varnelle-demo.test"));
    QCOMPARE(LoginPerson->AUSerPsw, QStringLiteral("stone2026"));
    QVERIFY(!m_main->BtnLogin->isEnabled());
    QVERIFY(m_main->BtnMyStones->isEnabled());
    QVERIFY(m_main->BtnMySuppliers->isEnabled());
    QVERIFY(m_main->Btncomplaints->isEnabled());
    QCOMPARE(m_main->rzstspnNetwork->text(), QStringLiteral("Welcome:demo"));

    const IniFile file(dui());
    // One section per user; with the box checked the enciphered password is kept under P,
    // otherwise only a verifier under PV, and in neither case the plain password.
    QCOMPARE(file.sections(), QStringList{QStringLiteral("demo")});
    QCOMPARE(file.readString(QStringLiteral("demo"), QStringLiteral("CID")), memberCompany());
    QCOMPARE(file.readString(QStringLiteral("demo"), QStringLiteral("IsRemPws")),
             remember ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(file.keyExists(QStringLiteral("demo"), QStringLiteral("P")), remember);
    QCOMPARE(file.keyExists(QStringLiteral("demo"), QStringLiteral("PV")), !remember);
    QVERIFY(!FileBytes::read(dui()).contains("stone2026"));
    // Without remembering, not even the enciphered password may be written.
    if (!remember)
        QVERIFY(!FileBytes::read(dui()).contains(DemoCipher));

    // No copy of the answer, no file of the program folder holds the password.
    QDirIterator files(m_portal->folder().path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString name = files.next();
        QVERIFY2(!FileBytes::read(name).contains("stone2026"), qPrintable(name));
    }
    const QByteArray log = FileBytes::read(m_log);
    // The log must name the action and the user but never hold the password.
    QVERIFY(log.contains("Action=>TLoginFormn LoginClick"));
    QVERIFY(log.contains("User: demo."));
    QVERIFY(!log.contains("stone2026"));
}

void TestLoginWindow::wrongPasswordKeepsTheWindow_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("message");
    QTest::newRow("English") << 0 << WrongLogin;
    QTest::newRow("Chinese") << 1 << QStringLiteral("用户名或密码错误。");
}

void TestLoginWindow::wrongPasswordKeepsTheWindow()
{
    QFETCH(int, language);
    QFETCH(QString, message);
    // Set before the portal and windows are made, so the refusal is shown in that language.
    LanguageFlag = language;
    startPortal();
    openMainWindow();
    const QString paneBefore = m_main->rzstspnNetwork->text();
    bool visibleAfterMessage = false;
    bool waitingAfterMessage = true;

    ModalScript script;
    // The second step waits for the refusal box, records whether the window stayed open and left
    // its waiting state, then closes it to end the modal run.
    script.when(loginShown, [] { typeLogin(QStringLiteral("demo"), QStringLiteral("stone2025")); })
        .when([this] { return !m_world->boxes().isEmpty(); },
              [&] {
                  visibleAfterMessage = frmLogin->isVisible();
                  waitingAfterMessage = frmLogin->isWaiting();
                  frmLogin->close();
              });
    script.start();
    m_main->BtnLogin->click();
    QVERIFY(script.done());

    QCOMPARE(m_world->boxes().size(), 1);
    QCOMPARE(m_world->boxes()[0].text, message);
    QVERIFY(visibleAfterMessage);
    QVERIFY(!waitingAfterMessage); // back to the input panel
    QCOMPARE(LoginFlag, QStringLiteral("N"));
    QVERIFY(LoginPerson); // the attempt's record, without a company
    QCOMPARE(LoginPerson->AUserName, QStringLiteral("demo"));
    QVERIFY(LoginPerson->ACompanyID.isEmpty());
    QVERIFY(m_main->BtnLogin->isEnabled());
    QCOMPARE(m_main->rzstspnNetwork->text(), paneBefore);
    // A refused login is not remembered: the file gains no section.
    QVERIFY(IniFile(dui()).sections().isEmpty());
}

void TestLoginWindow::portalDownFallsBackToRememberedLogin_data()
{
    QTest::addColumn<QByteArray>("remembered");
    QTest::addColumn<QString>("prefilled");
    QTest::addColumn<QString>("typed"); // empty: keep what the window filled in
    QTest::addColumn<bool>("succeeds");

    // P holds "stone2026" enciphered, IsRemPws says whether the window fills it in, and PV holds
    // only a verifier of the password.
    const QByteArray rememberedPassword = "[demo]\nUN=demo\nP=" + DemoCipher + "\nCID=C-77\nIsRemPws=1\n";
    const QByteArray forgottenPassword = "[demo]\nUN=demo\nP=" + DemoCipher + "\nCID=C-77\nIsRemPws=0\n";
    const QByteArray verifierOnly =
        "[demo]\nUN=demo\nPV=" + PasswordVerifier::make(QStringLiteral("stone2026"), 1000).toLatin1() +
        "\nCID=C-77\nIsRemPws=0\n";
    QTest::newRow("remembered password") << rememberedPassword << "stone2026"
                                         << "" << true;
    // P is present but IsRemPws is 0, so the field starts empty and the password must be typed;
    // the stored P still serves to check it offline.
    QTest::newRow("older file, password not filled in") << forgottenPassword << ""
                                                        << "stone2026" << true;
    QTest::newRow("verifier only") << verifierOnly << ""
                                   << "stone2026" << true;
    // Blanks around the typed password do not stop the check, and they do not reach LoginPerson,
    // which the success branch compares with "stone2026".
    QTest::newRow("typed with blanks") << verifierOnly << ""
                                       << "  stone2026 " << true;
    QTest::newRow("wrong password") << rememberedPassword << "stone2026"
                                    << "stone2025" << false;
    QTest::newRow("verifier, wrong password") << verifierOnly << ""
                                              << "stone2025" << false;
    // A P that is not hex fails the offline check with the ordinary wrong-login message, not the
    // hex error.
    QTest::newRow("damaged password") << QByteArray("[demo]\nUN=demo\nP=60zz82c8\nCID=C-77\nIsRemPws=0\n") << ""
                                      << "stone2026" << false;
    // An empty file: no remembered user to fall back on.
    QTest::newRow("not remembered here") << QByteArray() << ""
                                         << "stone2026" << false;
}

void TestLoginWindow::portalDownFallsBackToRememberedLogin()
{
    QFETCH(QByteArray, remembered);
    QFETCH(QString, prefilled);
    QFETCH(QString, typed);
    QFETCH(bool, succeeds);
    startPortal();
    // Written before the main window opens, so the login window reads these contents.
    QVERIFY(m_portal->folder().write(QStringLiteral("DUI"), remembered));
    openMainWindow();
    // Points the base URL at a port nothing listens on, so the online login fails and the offline
    // fallback is taken.
    PortalConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));

    QString shownPassword;
    ModalScript script;
    script.when(loginShown, [&] {
        shownPassword = frmLogin->sPswEdit->text();
        if (!typed.isEmpty())
            frmLogin->sPswEdit->setText(typed);
        frmLogin->sUserEdit->setCurrentText(QStringLiteral("demo"));
        QTest::mouseClick(frmLogin->sLogin, Qt::LeftButton);
    });
    // Only a refusal shows a box; a successful offline login closes the window by itself.
    if (!succeeds)
        script.when([this] { return !m_world->boxes().isEmpty(); }, [] { frmLogin->close(); });
    script.start();
    m_main->BtnLogin->click();
    QVERIFY(script.done());

    QCOMPARE(shownPassword, prefilled);
    if (succeeds) {
        QVERIFY(m_world->boxes().isEmpty()); // no box: the welcome pane says it
        QCOMPARE(LoginFlag, QStringLiteral("Y"));
        QCOMPARE(LoginPerson->ACompanyID, QStringLiteral("C-77"));
        QCOMPARE(LoginPerson->AUSerPsw, QStringLiteral("stone2026"));
        QCOMPARE(m_main->rzstspnNetwork->text(), QStringLiteral("Welcome:demo (offline)"));
        // Recorded again.
        QVERIFY(IniFile(dui()).sectionExists(QStringLiteral("demo")));
        QCOMPARE(IniFile(dui()).readString(QStringLiteral("demo"), QStringLiteral("CID")), QStringLiteral("C-77"));
    } else {
        QCOMPARE(m_world->boxes().size(), 1);
        QCOMPARE(m_world->boxes()[0].text, WrongLogin);
        QCOMPARE(LoginFlag, QStringLiteral("N"));
        QVERIFY(LoginPerson->ACompanyID.isEmpty());
    }
}

void TestLoginWindow::cancelThenLateAnswerChangesNothing()
{
    startPortal();
    // Every answer of the login service arrives 1.5 s late, long enough to cancel while the worker
    // still waits.
    m_portal->setBehaviour(QStringLiteral("WebService/CorvantaService.asmx"), PortalBehaviour::delayed(1500));
    openMainWindow();
    QPointer<RLogin> worker;
    bool inputAfterCancel = false;
    bool stillOpen = false;

    ModalScript script;
    script.when(loginShown, [] { typeLogin(QStringLiteral("demo"), QStringLiteral("stone2026")); })
        .when([this] { return m_portal->posts().size() == 1; },
              [&] {
                  QVERIFY(frmLogin->isWaiting());
                  QVERIFY(frmLogin->LoadPan->isVisible());
                  // QPointer turns null when the worker object is destroyed, which the next step
                  // waits for.
                  worker = frmLogin->LoginThread;
                  QVERIFY(worker);
                  QTest::mouseClick(frmLogin->BtnCancel, Qt::LeftButton);
                  // Cancel must bring back the input panel at once, without waiting for the
                  // answer.
                  inputAfterCancel = !frmLogin->isWaiting() && frmLogin->sPanel3->isVisible();
              })
        // The worker has ended and is gone; whatever it got must not have reached anything.
        .when([&] { return worker.isNull(); },
              [&] {
                  stillOpen = frmLogin->isVisible() && !frmLogin->isWaiting();
                  frmLogin->close();
              });
    script.start();
    m_main->BtnLogin->click();
    QVERIFY(script.done());

    QVERIFY(inputAfterCancel);
    QVERIFY(stillOpen);
    QVERIFY(m_world->boxes().isEmpty());
    QCOMPARE(LoginFlag, QStringLiteral("N"));
    QVERIFY(LoginPerson);
    QVERIFY(LoginPerson->ACompanyID.isEmpty());
    QVERIFY(LoginPerson->AEmail.isEmpty());
    QVERIFY(m_main->BtnLogin->isEnabled());
    // The late answer reached nothing: no company, no email and no remembered section.
    QVERIFY(IniFile(dui()).sections().isEmpty());
}

void TestLoginWindow::cancelThenNewAttemptReportsOnlyTheNewOne()
{
    startPortal();
    PortalBehaviour slowOnce = PortalBehaviour::delayed(1500);
    // Only the first request is delayed; the second attempt is answered at once, so its result
    // arrives before the first one's.
    slowOnce.times = 1;
    m_portal->setBehaviour(QStringLiteral("WebService/CorvantaService.asmx"), slowOnce);
    openMainWindow();

    QPointer<RLogin> first;
    ModalScript script;
    script.when(loginShown, [] { typeLogin(QStringLiteral("demo"), QStringLiteral("wrong-first")); })
        .when([this] { return m_portal->posts().size() == 1; },
              [&] {
                  first = frmLogin->LoginThread;
                  QTest::mouseClick(frmLogin->BtnCancel, Qt::LeftButton);
                  // The second attempt starts right after the cancel, while the first request is
                  // still unanswered.
                  typeLogin(QStringLiteral("demo"), QStringLiteral("stone2026"));
              });
    script.start();
    m_main->BtnLogin->click();
    QVERIFY(script.done());

    // The first worker may outlive the window; the test waits for it to go, so a late refusal
    // would have had its chance to show.
    QTRY_VERIFY(first.isNull());
    QVERIFY(m_world->boxes().isEmpty()); // the refusal of the first attempt never shows
    QCOMPARE(LoginFlag, QStringLiteral("Y"));
    QCOMPARE(LoginPerson->AUSerPsw, QStringLiteral("stone2026"));
    QCOMPARE(LoginPerson->ACompanyID, memberCompany());
}

void TestLoginWindow::closingWhileWaitingStopsTheWorker()
{
    startPortal();
    // The portal never answers, so the only way out of the wait is closing the window.
    m_portal->setBehaviour(QStringLiteral("WebService/CorvantaService.asmx"), PortalBehaviour::hangUp());
    openMainWindow();
    QPointer<RLogin> worker;

    ModalScript script;
    script.when(loginShown, [] { typeLogin(QStringLiteral("demo"), QStringLiteral("stone2026")); })
        .when([this] { return m_portal->posts().size() == 1; },
              [&] {
                  worker = frmLogin->LoginThread;
                  frmLogin->close(); // the close box
              });
    script.start();
    m_main->BtnLogin->click();
    QVERIFY(script.done());
    QVERIFY(!frmLogin);
    QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 10000); // the silent call was abandoned
    QVERIFY(m_world->boxes().isEmpty());
    QCOMPARE(LoginFlag, QStringLiteral("N"));
    QVERIFY(LoginPerson->ACompanyID.isEmpty());
}

void TestLoginWindow::answersThatEndTheWait_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    // Two members for one login: no login, and the wait must not go on for good.
    QTest::newRow("two rows") << "login-two-rows.xml"
                              << "The portal's answer to the login could not be read.\nPlease try again later.";
    // A 200 answer with an empty body converts to nothing and is reported as if the portal could
    // not be reached.
    QTest::newRow("nothing converted") << ""
                                       << "Cannot connect to corvanta.com.\nPlease use the program without logging in.";
}

void TestLoginWindow::answersThatEndTheWait()
{
    QFETCH(QString, answer);
    QFETCH(QString, message);
    startPortal();
    const QByteArray soap = "application/soap+xml; charset=utf-8";
    const QString path = QStringLiteral("WebService/CorvantaService.asmx");
    // An empty answer name picks the empty-body case; otherwise the service's body is replaced by
    // a recorded answer.
    if (answer.isEmpty())
        m_portal->setBehaviour(path, PortalBehaviour::httpStatus(200, QByteArray(), soap));
    else
        m_portal->setBehaviour(path, PortalBehaviour::replaceBody(PortalAnswers::recorded(answer), soap));
    openMainWindow();
    bool waitingAfterMessage = true;
    ModalScript script;
    script.when(loginShown, [] { typeLogin(QStringLiteral("demo"), QStringLiteral("stone2026")); })
        .when([this] { return !m_world->boxes().isEmpty(); },
              [&] {
                  // Read while the box is up: the wait must already have ended when the message
                  // shows.
                  waitingAfterMessage = frmLogin->isWaiting();
                  frmLogin->close();
              });
    script.start();
    m_main->BtnLogin->click();
    QVERIFY(script.done());
    QCOMPARE(m_world->boxes().size(), 1);
    QCOMPARE(m_world->boxes()[0].text, message);
    QVERIFY(!waitingAfterMessage);
    QCOMPARE(LoginFlag, QStringLiteral("N"));
}

void TestLoginWindow::complaintsBeforeLoginEndsInContactUs()
{
    startPortal();
    openMainWindow();
    bool loginHiddenMeanwhile = false;

    ModalScript script;
    script
        .when(loginShown,
              [] {
                  // Opened from the complaints button, the login window has win_flag 1.
                  QCOMPARE(frmLogin->win_flag, 1);
                  typeLogin(QStringLiteral("demo"), QStringLiteral("stone2026"));
              })
        .when([] { return frm_ContactUs && frm_ContactUs->isVisible(); },
              [&] {
                  // After the login, the login window is hidden but not yet freed while contact-us
                  // is shown.
                  loginHiddenMeanwhile = frmLogin && !frmLogin->isVisible();
                  frm_ContactUs->Memo1->setPlainText(QStringLiteral("The quartzite slabs arrived cracked."));
                  QTest::mouseClick(frm_ContactUs->btn_submit, Qt::LeftButton);
              });
    script.start();
    m_main->Btncomplaints->click(); // before any login: the login window first
    QVERIFY(script.done());
    QVERIFY(loginHiddenMeanwhile);
    QVERIFY(!frmLogin);
    QTRY_VERIFY(!frm_ContactUs);

    QCOMPARE(LoginFlag, QStringLiteral("Y"));
    // Exactly one ContactUs message must reach the portal, carrying the member's company and the
    // typed text under the field names the service uses.
    const QList<ReceivedMessage> messages = m_portal->services().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].operation, QStringLiteral("ContactUs"));
    QCOMPARE(messages[0].field(QStringLiteral("companyid")), memberCompany());
    QCOMPARE(messages[0].field(QStringLiteral("conect")), QStringLiteral("The quartzite slabs arrived cracked."));
    QCOMPARE(m_world->boxes().size(), 1);
    QCOMPARE(m_world->boxes()[0].text, QStringLiteral("Your request has been submitted."));
}

void TestLoginWindow::rememberedLoginsFillTheWindow_data()
{
    QTest::addColumn<QByteArray>("remembered"); // empty: no file at all
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("error");

    // With no file the window lists nobody and the remember box starts checked.
    QTest::newRow("first start") << QByteArray() << QStringList() << ""
                                 << "" << true << "";
    // The last section becomes the current user, and its password is filled in because IsRemPws is
    // 1.
    QTest::newRow("two users, last one chosen")
        << QByteArray("[alice]\nUN=alice\nP=67ef0ab6d4c83b09\nCID=C-1\nIsRemPws=1\n[demo]\nUN=demo\nP=" + DemoCipher +
                      "\nCID=C-77\nIsRemPws=1\n")
        << QStringList{QStringLiteral("alice"), QStringLiteral("demo")} << "demo"
        << "stone2026" << true << "";
    QTest::newRow("not remembered") << QByteArray("[demo]\nUN=demo\nP=" + DemoCipher + "\nCID=C-77\nIsRemPws=0\n")
                                    << QStringList{QStringLiteral("demo")} << "demo"
                                    << "" << false << "";
    // A missing IsRemPws counts like 0: no password and the box unchecked.
    QTest::newRow("no IsRemPws") << QByteArray("[demo]\nUN=demo\nP=" + DemoCipher + "\n")
                                 << QStringList{QStringLiteral("demo")} << "demo"
                                 << "" << false << "";
    // A damaged P shows the hex error once and leaves the password empty and the box checked.
    QTest::newRow("damaged password") << QByteArray("[demo]\nUN=demo\nP=xyz\nIsRemPws=1\n")
                                      << QStringList{QStringLiteral("demo")} << "demo"
                                      << "" << true << "Error: not a Hex String";
}

void TestLoginWindow::rememberedLoginsFillTheWindow()
{
    QFETCH(QByteArray, remembered);
    QFETCH(QStringList, names);
    QFETCH(QString, current);
    QFETCH(QString, password);
    QFETCH(bool, checked);
    QFETCH(QString, error);
    startPortal();
    if (!remembered.isEmpty())
        QVERIFY(m_portal->folder().write(QStringLiteral("DUI"), remembered));

    // Made directly, without the main window, so only the window's own start-up is examined.
    auto window = std::make_unique<TfrmLogin>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(QFile::exists(dui())); // created when missing
    QStringList listed;
    for (int i = 0; i < window->sUserEdit->count(); ++i)
        listed << window->sUserEdit->itemText(i);
    QCOMPARE(listed, names);
    QCOMPARE(window->sUserEdit->currentText(), current);
    QCOMPARE(window->sPswEdit->text(), password);
    QCOMPARE(window->sCheckBox1->isChecked(), checked);
    QCOMPARE(window->sPswEdit->echoMode(), QLineEdit::Password);
    if (error.isEmpty()) {
        QVERIFY(m_world->boxes().isEmpty());
    } else {
        QCOMPARE(m_world->boxes().size(), 1);
        QCOMPARE(m_world->boxes()[0].text, error);
    }
    QVERIFY(window->sLogin->isEnabled()); // usable all the same
    QVERIFY(!window->isWaiting());
    // Choosing the other user leaves the password field as it was; the window does not load that
    // user's password.
    if (names.size() == 2) {
        // Choosing the other user changes nothing else.
        window->sUserEdit->setCurrentIndex(0);
        QCOMPARE(window->sPswEdit->text(), password);
    }
}

void TestLoginWindow::emptyFieldsAreAskedFor_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    QTest::newRow("no user name") << ""
                                  << "stone2026";
    QTest::newRow("no password") << "demo"
                                 << "";
    // Blank-only fields count as empty, for the user name as for the password.
    QTest::newRow("blank password") << "demo"
                                    << "   ";
    QTest::newRow("blank user name") << "  "
                                     << "stone2026";
}

void TestLoginWindow::emptyFieldsAreAskedFor()
{
    QFETCH(QString, userName);
    QFETCH(QString, password);
    startPortal();
    auto window = std::make_unique<TfrmLogin>();
    window->show();
    window->sUserEdit->setCurrentText(userName);
    window->sPswEdit->setText(password);
    QTest::mouseClick(window->sLogin, Qt::LeftButton);
    QCOMPARE(m_world->boxes().size(), 1);
    QCOMPARE(m_world->boxes()[0].text, QStringLiteral("Please enter your user name and password."));
    // Refused before any attempt: no worker, no LoginPerson and no request to the portal.
    QVERIFY(!window->isWaiting());
    QVERIFY(!window->LoginThread);
    QVERIFY(!LoginPerson);
    QVERIFY(m_portal->posts().isEmpty());
}

void TestLoginWindow::unsafeUserNameLogsInButIsNotRemembered()
{
    PortalServicesSettings settings;
    // A user name with brackets and '=', characters that INI syntax uses for sections and keys.
    settings.memberUserName = QStringLiteral("stone[trade]=co");
    startPortal(settings);
    QVERIFY(m_portal->folder().write(QStringLiteral("DUI"),
                                     "[demo]\nUN=demo\nP=" + DemoCipher + "\nCID=C-77\nIsRemPws=1\n"));
    const QByteArray before = FileBytes::read(dui());
    openMainWindow();

    ModalScript script;
    script.when(loginShown, [] { typeLogin(QStringLiteral("stone[trade]=co"), QStringLiteral("stone2026")); });
    script.start();
    m_main->BtnLogin->click();
    QVERIFY(script.done());
    QVERIFY(m_world->boxes().isEmpty());
    QCOMPARE(LoginFlag, QStringLiteral("Y"));
    QCOMPARE(m_main->rzstspnNetwork->text(), QStringLiteral("Welcome:stone[trade]=co"));
    // The login succeeds, yet the file stays byte for byte as it was: the name is not written as a
    // section.
    QCOMPARE(FileBytes::read(dui()), before); // untouched
}

void TestLoginWindow::joinNowOpensRegistration()
{
    startPortal();
    auto window = std::make_unique<TfrmLogin>();
    window->show();
    // The join-now label opens the registration page under the base URL; the test world records it
    // instead of a browser.
    QTest::mouseClick(window->sWebLabel1, Qt::LeftButton);
    QCOMPARE(m_world->openedUrls(),
             QStringList{PortalConfig::baseUrl() + QStringLiteral("Main.aspx?pid=Office_Register")});
}

void TestLoginWindow::closingWithoutLoginOpensNothing()
{
    startPortal();
    openMainWindow();
    bool contactUsOpened = false;
    ModalScript script;
    // Closing the login window without logging in ends the complaint as well.
    script.when(loginShown, [] { frmLogin->close(); });
    script.start();
    // Watches the whole modal run: the contact-us window must never appear.
    QTimer watch;
    watch.setInterval(5);
    // Samples every 5 ms and stays true once set, so a contact-us window that opens and vanishes
    // between the click and the checks below is still caught.
    connect(&watch, &QTimer::timeout, &watch, [&] { contactUsOpened = contactUsOpened || frm_ContactUs; });
    watch.start();
    m_main->Btncomplaints->click();
    QVERIFY(script.done());
    QVERIFY(!contactUsOpened);
    QVERIFY(!frm_ContactUs);
    QVERIFY(!frmLogin);
    QCOMPARE(LoginFlag, QStringLiteral("N"));
    QVERIFY(m_portal->posts().isEmpty());
    QVERIFY(m_world->boxes().isEmpty());
}

void TestLoginWindow::picturesFollowLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("banner");
    QTest::newRow("English") << 0 << "icon/admainEn.gif";
    QTest::newRow("Chinese") << 1 << "icon/admainCn.gif";
}

void TestLoginWindow::picturesFollowLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, banner);
    // Set before the window is made, since the banner is chosen by language while the window is
    // built.
    LanguageFlag = language;
    startPortal();
    // Not shown: the pictures and the fixed size are set up by the constructor.
    TfrmLogin window;
    QVERIFY(window.Image1->movie());
    QCOMPARE(window.Image1->movie()->fileName(), m_portal->folder().file(banner));
    QVERIFY(window.Image1->movie()->isValid());
    QVERIFY(window.Image1->movie()->frameCount() > 1); // animated
    QCOMPARE(window.Image1->height(), 65);
    QVERIFY(window.Image2->movie());
    QCOMPARE(window.Image2->movie()->fileName(), m_portal->folder().file(QStringLiteral("icon/Loading.gif")));
    QVERIFY(window.Image2->movie()->frameCount() > 1);
    QCOMPARE(window.size(), QSize(332, 237));
}

void TestLoginWindow::loadingTextTurns()
{
    startPortal();
    auto window = std::make_unique<TfrmLogin>();
    // The timer runs every second from construction on, before the window is shown.
    QCOMPARE(window->Timer1->interval(), 1000);
    QVERIFY(window->Timer1->isActive());
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        // Emits timeout directly instead of waiting a second for each turn.
        QMetaObject::invokeMethod(window->Timer1, "timeout", Qt::DirectConnection);
        seen << window->sload->text();
    }
    // Three turns, then again; where it starts depends on earlier windows.
    QCOMPARE(seen[3], seen[0]);
    QVERIFY(seen[0] != seen[1] && seen[1] != seen[2] && seen[0] != seen[2]);
    for (const QString& text : seen)
        QVERIFY(text == QLatin1String("Loading.") || text == QLatin1String("Loading..") ||
                text == QLatin1String("Loading..."));
    // The turn is kept across windows: four turns end where seen[0] was, so the new window's first
    // turn gives seen[1].
    auto next = std::make_unique<TfrmLogin>(); // a new window continues the turn
    QMetaObject::invokeMethod(next->Timer1, "timeout", Qt::DirectConnection);
    QCOMPARE(next->sload->text(), seen[1]);
}

// The full application form is used because the tests create widgets.
QTEST_MAIN(TestLoginWindow)
#include "TestLoginWindow.moc"
