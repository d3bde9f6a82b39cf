// The updater's window, headless: thin over the installer, one update at a
// time, the messages in both languages.
#include "FileBytes.h"
#include "LocalPortal.h"
#include "MinisignSigner.h"
#include "TempProgramFolder.h"
#include "UpdateFixtures.h"
#include "UpdateSigning.h"

#include "platform/LanguageManager.h"
#include "platform/Processes.h"
#include "platform/ProgramTexts.h"
#include "portal/PortalServer.h"
#include "updatecore/ProcessWait.h"
#include "updatecore/UpdateEntry.h"
#include "updater/Tfrmupdate.h"
#include "updater/UpdateMessages.h"
#include "updater/UpdaterStartup.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace UpdateFixtures;

namespace {
const QString ReadyText = QStringLiteral("A new version of Varnelle is ready. Click \"Update immediately\" to download "
                                         "and install it now, or \"Do it later\" to go back to Varnelle.");

// The id of a process that has ended.
qint64 endedProcess()
{
    // Starts a process that exits at once and waits for it to end, so its id no longer belongs to
    // a running process; QProcess reports 0 once no process is running, and in that case the fixed
    // fallback id is returned so the settings never get 0.
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForFinished();
    return process.processId() > 0 ? process.processId() : 999999;
}
} // namespace

// Tests the updater window without a user. init gives each test a fresh program folder at version
// 1.0 and a local portal, and swaps the program starter for a recorder, so the tests can count
// restarts without launching anything.
class TestUpdaterWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void messages_data();
    void messages();
    void unfinishedInstallIsTold_data();
    void unfinishedInstallIsTold();
    void window();
    void updateInstallsAndEnds();
    void failureIsShownAndButtonsReturn();
    void upToDateInChinese();
    void unverifiedUpdateIsRefused_data();
    void unverifiedUpdateIsRefused();
    void doItLaterRemovesDownloadFolder();
    void opensWithAStartText_data();
    void opensWithAStartText();
    void doItLaterStartsTheProgramAgain_data();
    void doItLaterStartsTheProgramAgain();
    void closingCancelsTheUpdate_data();
    void closingCancelsTheUpdate();
    void withoutKeySaysProgramUnchanged_data();
    void withoutKeySaysProgramUnchanged();

private:
    // Builds installer settings that point at this test's folder and portal; tests copy the result
    // and change single fields, such as the main program's id or the key file.
    UpdateInstaller::Settings settings() const;

    // Recreated by init for each test and released by cleanup, so no files carry over from one
    // test to the next.
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<LocalPortal> m_portal;
    // Counts calls to the start handler; together with m_startedPrograms it shows whether the
    // window asked to start the program again, how often, and which file.
    int m_started = 0;
    QStringList m_startedPrograms;
};

void TestUpdaterWindow::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    m_folder->copyDeliveredData();
    // The installed version is 1.0: tests publish 1.1 to offer an update or 1.0 to be up to date,
    // and they read this file back to check whether an install happened.
    QVERIFY(m_folder->write(QStringLiteral("version.txt"), "[update]\r\nVersion=1.0\r\n"));
    m_portal = std::make_unique<LocalPortal>(); // the settings name it
    QVERIFY(m_portal->started());
    m_started = 0;
    m_startedPrograms.clear();
    // From here on, program starts go to this recorder instead of the system; returning true
    // reports each start as successful to the caller.
    Processes::setStartHandler([this](const QString& program, const QStringList&) {
        ++m_started;
        m_startedPrograms << program;
        return true;
    });
}

void TestUpdaterWindow::cleanup()
{
    // The handler captures this, so it is cleared before anything else is torn down and can no
    // longer be reached from later tests.
    Processes::setStartHandler({});
    m_portal.reset();
    m_folder.reset();
}

UpdateInstaller::Settings TestUpdaterWindow::settings() const
{
    UpdateInstaller::Settings s;
    s.programFolder = m_folder->path();
    s.baseUrl = m_portal->baseUrl();
    // No pause between steps and a 5000 ms timeout keep each test short; the tests' own waits of
    // up to 20000 ms cover a whole update.
    s.pauseMs = 0;
    s.timeoutMs = 5000;
    // The key the published descriptions are checked against; unverifiedUpdateIsRefused signs with
    // another key, and withoutKeySaysProgramUnchanged clears this field.
    s.publicKeyFile = UpdateSigning::publicKeyFile();
    return s;
}

void TestUpdaterWindow::messages_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("download");
    QTest::addColumn<QString>("unzip");
    QTest::addColumn<QString>("failed");
    // Expected texts are compared character for character, spacing and line break included; "why"
    // stands for the reason that failed() appends after the line break.
    QTest::newRow("English") << 0 << "Total3files need to be downloaded, now is downloading the1"
                             << "Unzipping the file[EnLogin.txt], please wait ..."
                             << "The software updates fails, please try again\nwhy";
    QTest::newRow("Chinese") << 1 << "共有3个文件需要下载，正在下载第1个文件"
                             << "正在解压文件[EnLogin.txt]，请稍候……"
                             << "软件升级失败，请重试\nwhy";
}

void TestUpdaterWindow::messages()
{
    QFETCH(int, language);
    QFETCH(QString, download);
    QFETCH(QString, unzip);
    QFETCH(QString, failed);
    // The translator is given one resource path per language, and its language index is set before
    // UpdateMessages is built from it.
    LanguageManager translator(QStringLiteral("Mui\\1033\\login"), QStringLiteral("Mui\\2052\\update"));
    translator.setCurrentLanguageIndex(language);
    const UpdateMessages m(language, &translator);
    QCOMPARE(m.downloading(3, 1), download);
    QCOMPARE(m.unzipping(QStringLiteral("EnLogin.txt")), unzip);
    QCOMPARE(m.failed(QStringLiteral("why")), failed);
    // These three texts are only required to exist, not to match a given wording.
    QVERIFY(!m.installing().isEmpty());
    QVERIFY(!m.succeeded().isEmpty());
    QVERIFY(!m.upToDate().isEmpty());
}

void TestUpdaterWindow::window()
{
    Tfrmupdate w(0, settings());
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Software updates"));
    // The window opens at a fixed size and without a close button, so the user can only leave
    // through its two buttons.
    QCOMPARE(w.size(), QSize(362, 116));
    QCOMPARE(w.btn_ok->text(), QStringLiteral("Update immediately"));
    QCOMPARE(w.btn_cancel->text(), QStringLiteral("Do it later"));
    QCOMPARE(w.lb_info->text(), ReadyText);
    QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
}

void TestUpdaterWindow::updateInstallsAndEnds()
{
    // Two files are published as version 1.1; the large a.dat, with the delay set below on its
    // package, keeps the update busy long enough to try the buttons.
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("1.1"),
                    {{QStringLiteral("EnNew.txt"), "english"}, {QStringLiteral("a.dat"), QByteArray(200000, 'a')}}));
    // A slow portal keeps the update running while the buttons are tried.
    m_portal->server()->setBehaviour(QStringLiteral("Varnelle/Software/a.rar"), PortalBehaviour::delayed(300));
    // The window deletes itself on close; the QPointer turns null at that moment, which is how the
    // test sees the updater end.
    auto* w = new Tfrmupdate(0, settings());
    QPointer<Tfrmupdate> guard(w);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    QSignalSpy finished(w, &Tfrmupdate::updateFinished);
    QTest::mouseClick(w->btn_ok, Qt::LeftButton);
    // The click starts the update at once: the window reports that it is updating and disables
    // both buttons before returning.
    QVERIFY(w->isUpdating());
    QVERIFY(!w->btn_ok->isEnabled());
    QVERIFY(!w->btn_cancel->isEnabled());
    w->btn_okClick();     // a second click starts nothing
    w->btn_cancelClick(); // "Do it later" is refused while it runs
    QVERIFY(guard && guard->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QCOMPARE(finished.at(0).at(0).toInt(), int(UpdateInstaller::Outcome::Installed));
    QTRY_VERIFY(!guard); // closed and freed: the updater ends
    // After a successful install the program is started exactly once.
    QCOMPARE(m_started, 1);
    QCOMPARE(FileBytes::read(m_folder->file(QStringLiteral("Mui/1033/EnNew.txt"))), QByteArray("english"));
    QCOMPARE(FileBytes::read(m_folder->file(QStringLiteral("version.txt"))), QByteArray("[update]\r\nVersion=1.1\r\n"));
    // One update only: each package was fetched once.
    int fetched = 0;
    for (const ReceivedRequest& r : m_portal->server()->requests())
        fetched += r.path.endsWith(QLatin1String("a.rar")) ? 1 : 0;
    QCOMPARE(fetched, 1);
}

void TestUpdaterWindow::failureIsShownAndButtonsReturn()
{
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("1.1"), {{QStringLiteral("a.dat"), "a"}}));
    // The description still names a.dat, but its package is gone, so the download fails partway
    // through.
    QVERIFY(QFile::remove(m_portal->dataFolder() + QStringLiteral("/Varnelle/Software/a.rar")));
    Tfrmupdate w(0, settings());
    w.show();
    QSignalSpy finished(&w, &Tfrmupdate::updateFinished);
    w.btn_okClick();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QCOMPARE(finished.at(0).at(0).toInt(), int(UpdateInstaller::Outcome::Failed));
    // The failure text begins with the fixed message and then gives the reason, which names the
    // missing file.
    QVERIFY(w.lb_info->text().startsWith(QLatin1String("The software updates fails, please try again\n")));
    QVERIFY(w.lb_info->text().contains(QLatin1String("a.dat")));
    // Both buttons work again, so the user can retry or leave; nothing was installed and nothing
    // was started.
    QVERIFY(w.btn_ok->isEnabled());
    QVERIFY(w.btn_cancel->isEnabled());
    QCOMPARE(m_started, 0);
    QCOMPARE(FileBytes::read(m_folder->file(QStringLiteral("version.txt"))), QByteArray("[update]\r\nVersion=1.0\r\n"));
}

void TestUpdaterWindow::upToDateInChinese()
{
    // The published version equals the installed 1.0, so there is nothing to install.
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("1.0"), {{QStringLiteral("a.dat"), "a"}}));
    Tfrmupdate w(1, settings());
    w.show();
    QCOMPARE(w.btn_ok->text(), QStringLiteral("立即升级"));
    QSignalSpy finished(&w, &Tfrmupdate::updateFinished);
    w.btn_okClick();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QCOMPARE(w.lb_info->text(), QStringLiteral("当前软件已是最新版本……"));
    QVERIFY(w.isVisible()); // the window stays open
    // An up-to-date check leaves no download folder behind.
    QVERIFY(!QFileInfo::exists(m_folder->file(UpdateEntry::downloadFolderName())));
}

void TestUpdaterWindow::unverifiedUpdateIsRefused_data()
{
    QTest::addColumn<bool>("signedByStranger"); // false: no signature at all
    QTest::addColumn<QString>("reason");
    // The reasons are matched with contains, so each one only has to appear somewhere in the shown
    // text.
    QTest::newRow("no signature") << false << "The update could not be verified: The update description is not signed";
    QTest::newRow("another key") << true << "The update could not be verified: The signature was made with the key";
}

// The window names why an update was refused; nothing is downloaded or installed.
void TestUpdaterWindow::unverifiedUpdateIsRefused()
{
    QFETCH(bool, signedByStranger);
    QFETCH(QString, reason);
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("1.1"), {{QStringLiteral("a.dat"), "a"}}));
    const QString signature = m_portal->dataFolder() + QStringLiteral("/Varnelle/Software/update.txt.minisig");
    // Either the description is signed again with a key other than the one in the settings, or its
    // signature file is deleted.
    if (signedByStranger)
        QVERIFY(UpdateSigning::signDescription(m_portal->dataFolder(), UpdateSigning::stranger()));
    else
        QVERIFY(QFile::remove(signature));
    Tfrmupdate w(0, settings());
    w.show();
    QSignalSpy finished(&w, &Tfrmupdate::updateFinished);
    w.btn_okClick();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QCOMPARE(finished.at(0).at(0).toInt(), int(UpdateInstaller::Outcome::Failed));
    QVERIFY2(w.lb_info->text().contains(reason), qPrintable(w.lb_info->text()));
    // The refusal comes before any package is requested: no .rar file appears among the portal's
    // requests.
    for (const ReceivedRequest& r : m_portal->server()->requests())
        QVERIFY2(!r.path.endsWith(QLatin1String(".rar")), qPrintable(r.path));
    QCOMPARE(m_started, 0);
    QCOMPARE(FileBytes::read(m_folder->file(QStringLiteral("version.txt"))), QByteArray("[update]\r\nVersion=1.0\r\n"));
}

void TestUpdaterWindow::doItLaterRemovesDownloadFolder()
{
    // A package left over from an earlier run, which "Do it later" must remove.
    QVERIFY(m_folder->write(UpdateEntry::downloadFolderName() + QStringLiteral("/a.rar"), "left over"));
    auto* w = new Tfrmupdate(0, settings());
    QPointer<Tfrmupdate> guard(w);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    QTest::mouseClick(w->btn_cancel, Qt::LeftButton);
    QTRY_VERIFY(!guard);
    QVERIFY(!QFileInfo::exists(m_folder->file(UpdateEntry::downloadFolderName())));
    // settings() names no main program, so leaving starts nothing.
    QCOMPARE(m_started, 0);
}

void TestUpdaterWindow::unfinishedInstallIsTold_data()
{
    QTest::addColumn<int>("language");
    // QTest columns carry the enum as an int; it is converted back before the call.
    QTest::addColumn<int>("recovery"); // InstallJournal::Recovery
    QTest::addColumn<QString>("shown");
    using R = InstallJournal::Recovery;
    // When nothing was left to recover, the status is empty and the window keeps its normal text.
    QTest::newRow("nothing left") << 0 << int(R::Nothing) << "";
    QTest::newRow("restored") << 0 << int(R::Restored)
                              << "The last update did not finish; the previous version was restored.";
    QTest::newRow("restored, Chinese") << 1 << int(R::Restored)
                                       << QStringLiteral("上次升级没有完成，已恢复到原来的版本。");
    QTest::newRow("damaged record set aside")
        << 0 << int(R::Refused)
        << "The record of the last update was damaged: it was set aside and no file was changed.";
    QTest::newRow("damaged record set aside, Chinese")
        << 1 << int(R::Refused) << QStringLiteral("上次升级的记录已损坏：已将其移到一旁，没有改动任何文件。");
    QTest::newRow("could not be undone")
        << 0 << int(R::Failed) << "The last update did not finish and could not be undone: Varnelle is in use";
}

// The window's first line says what became of an install that did not finish,
// in the user's language; a journal that was only set aside is not "not undone".
void TestUpdaterWindow::unfinishedInstallIsTold()
{
    QFETCH(int, language);
    QFETCH(int, recovery);
    QFETCH(QString, shown);
    ProgramTexts::setLanguage(language);
    // The guard restores English even when QCOMPARE fails and returns early, so the next rows and
    // tests start in language 0.
    const auto english = qScopeGuard([] { ProgramTexts::setLanguage(0); });
    QCOMPARE(UpdaterStartup::recoveryStatus(InstallJournal::Recovery(recovery), QStringLiteral("Varnelle is in use")),
             shown);
}

void TestUpdaterWindow::opensWithAStartText_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("status"); // a line the start-up gives the window
    QTest::addColumn<QString>("shown");
    // An empty status means showStatus is not called, so the window's own ready text in the chosen
    // language is expected.
    QTest::newRow("English") << 0 << "" << ReadyText;
    QTest::newRow("Chinese") << 1 << ""
                             << QStringLiteral("Varnelle 有新版本可以升级。点击“立即升级”现在下载并安装，"
                                               "或点击“以后再说”返回 Varnelle。");
    QTest::newRow("an earlier install was undone")
        << 0 << "The last update did not finish; the previous version was restored."
        << "The last update did not finish; the previous version was restored.";
}

// The message area is never empty when the window opens.
void TestUpdaterWindow::opensWithAStartText()
{
    QFETCH(int, language);
    QFETCH(QString, status);
    QFETCH(QString, shown);
    Tfrmupdate w(language, settings());
    // A status given before show replaces the ready text.
    if (!status.isEmpty())
        w.showStatus(status);
    w.show();
    QCOMPARE(w.lb_info->text(), shown);
}

void TestUpdaterWindow::doItLaterStartsTheProgramAgain_data()
{
    QTest::addColumn<QString>("mainProgram"); // the main program that handed us its id
    QTest::addColumn<bool>("runsAgain");      // the user started Varnelle again meanwhile
    QTest::addColumn<int>("started");
    // "ending" is a process still running when "Do it later" is clicked; "runs again" is a copy
    // named Varnelle already running; an empty name leaves the id unset.
    QTest::newRow("ended") << "ended" << false << 1;
    QTest::newRow("still ending") << "ending" << false << 1;
    QTest::newRow("ended, and runs again already") << "ended" << true << 0;
    QTest::newRow("no main program named") << "" << false << 0;
}

// The main program quit for the update; "Do it later" starts it again, once.
void TestUpdaterWindow::doItLaterStartsTheProgramAgain()
{
    QFETCH(QString, mainProgram);
    QFETCH(bool, runsAgain);
    QFETCH(int, started);
    UpdateInstaller::Settings s = settings();
    // Declared outside the branch so the process lives until the end of the test.
    QProcess ending;
    if (mainProgram == QLatin1String("ended")) {
        s.mainProgramPid = endedProcess();
    } else if (mainProgram == QLatin1String("ending")) {
        ending.start(QStringLiteral("sleep"), {QStringLiteral("0.5")});
        QVERIFY(ending.waitForStarted());
        s.mainProgramPid = ending.processId();
    }
    // The program the window is expected to start again; row "runs again" also runs a copy under
    // this name.
    const QString varnelle = m_folder->file(QStringLiteral("Varnelle"));
    QProcess again;
    if (runsAgain) {
        // A copy of sleep under the program's name, running for 30 seconds, makes Varnelle look as
        // if it were already running again.
        QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), varnelle));
        QFile::setPermissions(varnelle, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        again.start(varnelle, {QStringLiteral("30")});
        QVERIFY(again.waitForStarted());
    }
    bool mainRunningAtStart = false;
    // Replaces init's recorder so that it also notes, at the moment of the start, whether the
    // program that quit is still running.
    Processes::setStartHandler([&](const QString& program, const QStringList&) {
        ++m_started;
        m_startedPrograms << program;
        mainRunningAtStart = ProcessWait::isRunning(s.mainProgramPid);
        return true;
    });
    auto* w = new Tfrmupdate(0, s);
    QPointer<Tfrmupdate> guard(w);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    QTest::mouseClick(w->btn_cancel, Qt::LeftButton);
    // "Do it later" disables the update button at once, even while the window waits for the old
    // program to end.
    QVERIFY(!w->btn_ok->isEnabled()); // leaving: no update any more
    // The longer timeout covers the half-second wait for the "ending" process before the restart.
    QTRY_VERIFY_WITH_TIMEOUT(!guard, 10000);
    QCOMPARE(m_started, started);
    if (started > 0) {
        QCOMPARE(m_startedPrograms, QStringList{varnelle});
        // The restart waited until the program that quit had ended.
        QVERIFY(!mainRunningAtStart); // only once the program that quit had ended
    }
    // Stops the copy so it does not outlive the test; in rows without the copy, nothing was
    // started here.
    again.kill();
    again.waitForFinished();
}

void TestUpdaterWindow::closingCancelsTheUpdate_data()
{
    // Each row slows a different download, so the window is closed at a different stage of the
    // update.
    QTest::addColumn<QString>("trickling"); // the download that runs when the window is closed
    QTest::newRow("the description") << "Varnelle/Software/update.txt";
    QTest::newRow("the first package") << "Varnelle/Software/EnNew.rar";
    QTest::newRow("the second package") << "Varnelle/Software/a.rar";
}

void TestUpdaterWindow::closingCancelsTheUpdate()
{
    QFETCH(QString, trickling);
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("1.1"),
                    {{QStringLiteral("EnNew.txt"), QByteArray(100000, 'e')}, {QStringLiteral("a.dat"), "new a"}}));
    // A portal that would keep the update running for minutes.
    m_portal->server()->setBehaviour(trickling, PortalBehaviour::drip(1, 200));
    auto* w = new Tfrmupdate(0, settings());
    QPointer<Tfrmupdate> guard(w);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    QSignalSpy finished(w, &Tfrmupdate::updateFinished);
    w->btn_okClick();
    // True once the portal has received a request for the slowed file, matched by its last path
    // part; for "Varnelle/Software/a.rar" that part is "a.rar".
    auto asked = [this, &trickling] {
        for (const ReceivedRequest& r : m_portal->server()->requests()) {
            if (r.path.endsWith(trickling.section(QLatin1Char('/'), -1)))
                return true;
        }
        return false;
    };
    QTRY_VERIFY(asked());
    QVERIFY(w->isUpdating());
    // Closing while the update runs cancels it and then frees the window.
    w->close();
    QTRY_VERIFY(!guard); // cancelled, then closed and freed
    // A cancelled update is reported exactly once, as failed.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(UpdateInstaller::Outcome::Failed));
    QCOMPARE(m_started, 0);
    // Nothing from the cancelled update remains: no new file, the old version, and no download
    // folder.
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("Mui/1033/EnNew.txt"))));
    QCOMPARE(FileBytes::read(m_folder->file(QStringLiteral("version.txt"))), QByteArray("[update]\r\nVersion=1.0\r\n"));
    QVERIFY(!QFileInfo::exists(m_folder->file(UpdateEntry::downloadFolderName())));
}

void TestUpdaterWindow::withoutKeySaysProgramUnchanged_data()
{
    QTest::addColumn<int>("language");
    // The program files that were left unchanged are listed after this text, joined by ", ".
    QTest::addColumn<QString>("text"); // the program files' names follow it
    QTest::newRow("English") << 0 << "Data files updated; the program was not replaced (no update key):\n";
    QTest::newRow("Chinese") << 1 << QStringLiteral("数据文件已更新；程序未替换（没有升级密钥）：\n");
}

// A build without a key installs the data files only: the window stays and
// says that the program itself is unchanged, instead of a bare success.
void TestUpdaterWindow::withoutKeySaysProgramUnchanged()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    // The program's executable name on this platform; it is published as a new file and must not
    // be replaced.
    const QString program = Processes::executableName(QStringLiteral("Varnelle"));
    QVERIFY(m_folder->write(program, "old program"));
    QVERIFY(
        publish(m_portal->dataFolder(), QStringLiteral("1.1"),
                {{QStringLiteral("EnNew.txt"), "english"}, {program, "new program"}, {QStringLiteral("b.dll"), "b"}}));
    UpdateInstaller::Settings s = settings();
    // Without a key file, only data files are installed.
    s.publicKeyFile.clear();
    auto* w = new Tfrmupdate(language, s);
    QPointer<Tfrmupdate> guard(w);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    QSignalSpy finished(w, &Tfrmupdate::updateFinished);
    w->btn_okClick();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QCOMPARE(finished.at(0).at(0).toInt(), int(UpdateInstaller::Outcome::Installed));
    // Despite the Installed outcome, the window stays open to show that the program was not
    // replaced, instead of closing as after a full update.
    QVERIFY(guard && guard->isVisible());
    // The listed files are the executable and b.dll; EnNew.txt, which was installed, is not among
    // them.
    QCOMPARE(w->lb_info->text(), text + program + QStringLiteral(", b.dll"));
    // The update cannot be run again, but the window can still be left.
    QVERIFY(!w->btn_ok->isEnabled());
    QVERIFY(w->btn_cancel->isEnabled());
    QCOMPARE(FileBytes::read(m_folder->file(QStringLiteral("Mui/1033/EnNew.txt"))), QByteArray("english"));
    QCOMPARE(FileBytes::read(m_folder->file(program)), QByteArray("old program"));
    // The program is still started once after this partial install.
    QCOMPARE(m_started, 1);
    // The window was never closed, so WA_DeleteOnClose did not free it; it is deleted here.
    delete w;
}

// Creates the QApplication the widgets need and runs each test slot, with init before and cleanup
// after every slot.
QTEST_MAIN(TestUpdaterWindow)
#include "TestUpdaterWindow.moc"
