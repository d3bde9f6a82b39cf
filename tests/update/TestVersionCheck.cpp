// The main program's side: the version check at first show, the version
// pane and the stone data link, the swap of a waiting updater. The program
// folder holds the tests' publisher key, so only a signed description counts.
#include "FileBytes.h"
#include "LocalPortal.h"
#include "MinisignSigner.h"
#include "ReadOnlyInstall.h"
#include "TempProgramFolder.h"
#include "UpdateFixtures.h"
#include "UpdateSigning.h"
#include "WindowTestWorld.h"

#include "app/TfrmTamsker.h"
#include "catalogue/TfrmNaturalStones.h"
#include "platform/Processes.h"
#include "portal/PortalServer.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"
#include "ui/StatusPane.h"
#include "update/Tcheckversion_thread.h"
#include "update/Trenamefile_thread.h"
#include "update/VersionCheck.h"
#include "updatecore/UpdateEntry.h"
#include "updatecore/UpdateSignature.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace UpdateFixtures;

class TestVersionCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void paneText_data();
    void paneText();
    void firstShowChecksVersion_data();
    void firstShowChecksVersion();
    void portalDownShowsCurrentVersion();
    void waitingUpdaterSwapped();
    void closingWhileCheckingIsSafe();
    void unverifiedDescriptionOffersNothing_data();
    void unverifiedDescriptionOffersNothing();
    void installedKeyOnlyFromProgramFolder_data();
    void installedKeyOnlyFromProgramFolder();
    void strangersKeyInUserFolderIgnored();
    void packageToolInstallsNewerVersion_data();
    void packageToolInstallsNewerVersion();

private:
    // The three members are built in `init` in the order world, folder, portal, and `cleanup`
    // resets them in the reverse order, because the portal is constructed from the folder at 327.
    std::unique_ptr<WindowTestWorld> m_world;
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<LocalPortal> m_portal;
};

// Runs before every test function, so each one starts with a fresh world, a program folder holding
// the delivered data and the tests' publisher key, and a portal that has started; a failed QVERIFY
// here fails the test before it runs.
void TestVersionCheck::init()
{
    m_world = std::make_unique<WindowTestWorld>();
    m_folder = std::make_unique<TempProgramFolder>();
    m_folder->copyDeliveredData();
    // The key is installed into the program folder, so a description signed with the tests' key
    // counts; tests that need no key remove `update-key.pub` again.
    QVERIFY(UpdateSigning::installKey(m_folder->path()));
    m_world->setConnected(true);
    // Built after the key is installed and from the same folder, so the window's check in each
    // test talks to this portal.
    m_portal = std::make_unique<LocalPortal>(*m_folder);
    QVERIFY(m_portal->started());
}

// Portal first, then folder, then world: the reverse of `init`, so nothing is destroyed while a
// later member still depends on it.
void TestVersionCheck::cleanup()
{
    m_portal.reset();
    m_folder.reset();
    m_world.reset();
}

// Each row gives the installed and published version texts, a language code, the expected pane
// text and whether the result counts as newer; the Chinese rows expect the "CUR"/"NEW" texts that
// `paneText` passes in at 389.
void TestVersionCheck::paneText_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("published");
    QTest::addColumn<QString>("Fcn");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("newer");
    // Versions compare part by part as numbers: 1.9 against 1.10 compares 9 with 10, so 1.10 is
    // newer, though as plain text "1.10" sorts before "1.9".
    QTest::newRow("1.9 -> 1.10 is newer") << "1.9"
                                          << "1.10"
                                          << "en"
                                          << "There is a latest version" << true;
    QTest::newRow("2.0 -> 2.1 English") << "2.0"
                                        << "2.1"
                                        << "en"
                                        << "There is a latest version" << true;
    QTest::newRow("2.0 -> 2.1 Chinese") << "2.0"
                                        << "2.1"
                                        << "cn"
                                        << "NEW" << true;
    QTest::newRow("same, English") << "2.0"
                                   << "2.0"
                                   << "en"
                                   << "Current Version:2.0" << false;
    // With the same version, the Chinese text is the current-version text followed by the
    // installed version, here "CUR" + "2.0".
    QTest::newRow("same, Chinese") << "2.0"
                                   << "2.0"
                                   << "cn"
                                   << "CUR2.0" << false;
    // The reverse of the first row: an older published version is not newer, and the pane shows
    // the installed 1.10.
    QTest::newRow("1.10 -> 1.9 is older") << "1.10"
                                          << "1.9"
                                          << "en"
                                          << "Current Version:1.10" << false;
    // An empty installed version counts as older than any published one, so 1.0 is offered.
    QTest::newRow("no version file") << ""
                                     << "1.0"
                                     << "en"
                                     << "There is a latest version" << true;
    // An empty published version gives "Version=" with nothing after it, which offers nothing and
    // shows the installed 1.0.
    QTest::newRow("nothing published") << "1.0"
                                       << ""
                                       << "en"
                                       << "Current Version:1.0" << false;
}

void TestVersionCheck::paneText()
{
    QFETCH(QString, installed);
    QFETCH(QString, published);
    QFETCH(QString, Fcn);
    QFETCH(QString, text);
    QFETCH(bool, newer);
    // The description is built in memory, as in "[update]\nVersion=1.10\n", so `evaluate` is
    // tested without a portal or a window.
    const VersionCheckResult r =
        VersionCheck::evaluate("[update]\nVersion=" + published.toUtf8() + "\n", true, installed);
    QCOMPARE(r.newer, newer);
    // English rows ignore the two extra texts; the expected results are "There is a latest
    // version" and "Current Version:" followed by the installed version.
    QCOMPARE(VersionCheck::paneText(r, Fcn, QStringLiteral("CUR"), QStringLiteral("NEW")), text);
}

// The language column is the value `LanguageFlag` takes: 0 gives the English texts and 1 the
// Chinese ones. The stone-data column is passed to `publish` and is also the expected visibility
// of the stone data link.
void TestVersionCheck::firstShowChecksVersion_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("published");
    QTest::addColumn<bool>("stoneData");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("newer");
    QTest::newRow("English, newer, stone data") << 0 << "2.0"
                                                << "2.1" << true << "There is a latest version" << true;
    QTest::newRow("English, 1.10 after 1.9") << 0 << "1.9"
                                             << "1.10" << false << "There is a latest version" << true;
    QTest::newRow("English, same") << 0 << "2.1"
                                   << "2.1" << false << "Current Version:2.1" << false;
    QTest::newRow("Chinese, newer") << 1 << "2.0"
                                    << "2.1" << false << "最新版本：" << true;
    QTest::newRow("Chinese, same, stone data") << 1 << "2.1"
                                               << "2.1" << true << "当前版本：2.1" << false;
}

void TestVersionCheck::firstShowChecksVersion()
{
    QFETCH(int, language);
    QFETCH(QString, installed);
    QFETCH(QString, published);
    QFETCH(bool, stoneData);
    QFETCH(QString, text);
    QFETCH(bool, newer);
    // Set before the window is built, so the pane is written in the row's language.
    LanguageFlag = language;
    QVERIFY(m_folder->write(QStringLiteral("version.txt"), "[update]\r\nVersion=" + installed.toUtf8() + "\r\n"));
    // The updater's download folder is not the check's to remove.
    QVERIFY(m_folder->write(UpdateEntry::downloadFolderName() + QStringLiteral("/keep.rar"), "downloading"));
    // The last argument of `publish` decides whether the description offers stone data, which is
    // what row column `stoneData` checks at 435.
    QVERIFY(publish(m_portal->dataFolder(), published, {{QStringLiteral("a.dat"), "a"}}, {}, stoneData));

    // Showing the window starts its version check, a `Tcheckversion_thread` child; `QTRY_VERIFY`
    // keeps the event loop running until the check has delivered its result.
    TfrmTamsker window;
    window.show();
    auto* check = window.findChild<Tcheckversion_thread*>();
    QVERIFY(check);
    QTRY_VERIFY(check->isDelivered());
    QCOMPARE(window.rzstspnversion->text(), text);
    // Only a pane that offers a newer version gets the pointing-hand cursor and red text; both
    // compare equal to `newer` row by row.
    QCOMPARE(window.rzstspnversion->cursor().shape() == Qt::PointingHandCursor, newer);
    QCOMPARE(window.rzstspnversion->palette().color(QPalette::WindowText) == QColor(Qt::red), newer);
    QVERIFY(window.frmNaturalStones);
    QCOMPARE(window.frmNaturalStones->sWebLabel24->isVisibleTo(window.frmNaturalStones), stoneData);
    // The updater's file in the download folder is still there after the check, and the check left
    // no copy of the description in that folder.
    QCOMPARE(FileBytes::read(m_folder->file(UpdateEntry::downloadFolderName() + QStringLiteral("/keep.rar"))),
             QByteArray("downloading"));
    QVERIFY(!QFileInfo::exists(m_folder->file(UpdateEntry::downloadFolderName() + QStringLiteral("/update.txt"))));
}

void TestVersionCheck::portalDownShowsCurrentVersion()
{
    QVERIFY(m_folder->write(QStringLiteral("version.txt"), "[update]\r\nVersion=3.0\r\n"));
    // A description left behind in the download folder is not read.
    QVERIFY(m_folder->write(UpdateEntry::downloadFolderName() + QStringLiteral("/update.txt"),
                            "[update]\r\nVersion=9.0\r\n[StoneData]\r\nExits=1\r\n"));
    // Every request under "Varnelle/" is answered with status 500, so the check fetches nothing,
    // shows the version from `version.txt` and ignores the 9.0 description with stone data left in
    // the download folder.
    m_portal->server()->setBehaviour(QStringLiteral("Varnelle/"), PortalBehaviour::httpStatus(500));
    TfrmTamsker window;
    window.show();
    auto* check = window.findChild<Tcheckversion_thread*>();
    QTRY_VERIFY(check->isDelivered());
    QVERIFY(!check->result().fetched);
    QCOMPARE(window.rzstspnversion->text(), QStringLiteral("Current Version:3.0"));
    QVERIFY(window.rzstspnversion->cursor().shape() != Qt::PointingHandCursor);
    QVERIFY(!window.frmNaturalStones->sWebLabel24->isVisibleTo(window.frmNaturalStones));
}

// Showing the window starts the swap of a waiting updater; the inner scope destroys the window
// before the files are read.
void TestVersionCheck::waitingUpdaterSwapped()
{
    const QString updater = m_folder->file(UpdateEntry::updaterName());
    const QString waiting = m_folder->file(UpdateEntry::waitingUpdaterName());
    QVERIFY(FileBytes::write(updater, "old updater"));
    QVERIFY(FileBytes::write(waiting, "new updater"));
    {
        TfrmTamsker window;
        window.show();
        auto* swap = window.findChild<Trenamefile_thread*>();
        QVERIFY(swap);
        QTRY_VERIFY(swap->isFinished());
    }
    QCOMPARE(FileBytes::read(updater), QByteArray("new updater"));
    QVERIFY(!QFileInfo::exists(waiting));
    // Nothing waiting: the updater stays as it is.
    QVERIFY(!Trenamefile_thread::swapWaitingUpdater(m_folder->path()));
    QCOMPARE(FileBytes::read(updater), QByteArray("new updater"));
}

void TestVersionCheck::closingWhileCheckingIsSafe()
{
    // The portal keeps the check waiting; closing the window stops and joins it.
    m_portal->server()->setBehaviour(QStringLiteral("Varnelle/"), PortalBehaviour::hangUp());
    auto* window = new TfrmTamsker;
    window->show();
    QVERIFY(window->findChild<Tcheckversion_thread*>()->isRunning());
    // Gives the check time to send its request before the window is deleted.
    QTest::qWait(100);
    QElapsedTimer timer;
    timer.start();
    delete window;
    // Deleting the window must end within five seconds although the portal never answers.
    QVERIFY(timer.elapsed() < 5000);
}

void TestVersionCheck::unverifiedDescriptionOffersNothing_data()
{
    // The first column names how the published description is spoiled; "none" leaves it as signed.
    // The last row shows that without a key in the program folder an unsigned description still
    // offers the newer version.
    QTest::addColumn<QString>("attack");
    QTest::addColumn<bool>("withKey");    // the program folder holds the publisher's key
    QTest::addColumn<QString>("refusal"); // what the refusal names; empty: the newer version is offered
    QTest::newRow("signed") << "none" << true << "";
    QTest::newRow("no signature") << "unsigned" << true << "not signed";
    QTest::newRow("signed with another key") << "stranger" << true << "not with the key";
    QTest::newRow("a byte changed after signing") << "tampered" << true << "does not match";
    QTest::newRow("an entry without its checksum") << "nochecksum" << true << "carries no SHA-256";
    QTest::newRow("no key, no signature") << "unsigned" << false << "";
}

// A description the publisher did not sign offers neither a newer version nor
// stone data; the pane shows the installed version and says why in its tip.
void TestVersionCheck::unverifiedDescriptionOffersNothing()
{
    QFETCH(QString, attack);
    QFETCH(bool, withKey);
    QFETCH(QString, refusal);
    if (!withKey)
        QVERIFY(QFile::remove(m_folder->file(QStringLiteral("update-key.pub"))));
    QVERIFY(m_folder->write(QStringLiteral("version.txt"), "[update]\r\nVersion=2.0\r\n"));
    const QString root = m_portal->dataFolder();
    const QString description = root + QStringLiteral("/Varnelle/Software/update.txt");
    // The description is signed by `publish` with the tests' key and offers stone data, so every
    // refusal must also hide the stone data link.
    QVERIFY(publish(root, QStringLiteral("2.1"), {{QStringLiteral("a.dat"), "a"}}, {}, true));
    if (attack == QLatin1String("unsigned"))
        QVERIFY(QFile::remove(description + QStringLiteral(".minisig")));
    // Re-signed with a stranger's key: the signature is valid, but not for the installed key.
    if (attack == QLatin1String("stranger"))
        QVERIFY(UpdateSigning::signDescription(root, UpdateSigning::stranger()));
    // Changing 2.1 to 2.2 after signing leaves the old signature over different bytes.
    if (attack == QLatin1String("tampered")) {
        QByteArray text = FileBytes::read(description);
        text.replace("Version=2.1", "Version=2.2");
        QVERIFY(FileBytes::write(description, text));
    }
    if (attack == QLatin1String("nochecksum")) {
        // This description is signed with the publisher's key, so the only fault left is that
        // `up1` has no SHA-256 entry.
        QVERIFY(FileBytes::write(description, "[update]\r\nVersion=2.1\r\n[StoneData]\r\nExits=1\r\n"
                                              "[updatelist]\r\nup1=a.dat\r\n"));
        QVERIFY(UpdateSigning::signDescription(root));
    }

    TfrmTamsker window;
    window.show();
    auto* check = window.findChild<Tcheckversion_thread*>();
    QVERIFY(check);
    QTRY_VERIFY(check->isDelivered());
    // A row with an empty refusal expects the newer version, the "latest version" pane and the
    // stone data link; every other row expects all three withheld.
    const bool offered = refusal.isEmpty();
    QCOMPARE(check->result().newer, offered);
    QCOMPARE(window.rzstspnversion->text(),
             offered ? QStringLiteral("There is a latest version") : QStringLiteral("Current Version:2.0"));
    QCOMPARE(window.frmNaturalStones->sWebLabel24->isVisibleTo(window.frmNaturalStones), offered);
    if (offered) {
        QVERIFY(check->result().refusal.isEmpty());
        return;
    }
    // Every refusal starts with the same sentence and then names its reason; the pane's tool tip
    // carries that whole text.
    QVERIFY2(check->result().refusal.startsWith(QLatin1String("The update could not be verified: ")),
             qPrintable(check->result().refusal));
    QVERIFY2(check->result().refusal.contains(refusal), qPrintable(check->result().refusal));
    QCOMPARE(window.rzstspnversion->toolTip(), check->result().refusal);
}

void TestVersionCheck::installedKeyOnlyFromProgramFolder_data()
{
    // Every row that puts a key in the user's folder also sets the read-only column, because that
    // key is written through `install`, which exists only in read-only rows.
    QTest::addColumn<bool>("readOnly");   // the package tool owns the program folder
    QTest::addColumn<bool>("programKey"); // the program folder holds the publisher's key
    QTest::addColumn<bool>("userKey");    // the user's data folder holds a stranger's key
    QTest::newRow("the program's key") << false << true << false;
    QTest::newRow("read-only, the program's key") << true << true << false;
    QTest::newRow("read-only, a stranger's key in the user's folder too") << true << true << true;
    QTest::newRow("read-only, only a stranger's key in the user's folder") << true << false << true;
    QTest::newRow("no key anywhere") << true << false << false;
}

// The key that decides what may be installed is read from the program folder
// only: any program the user runs can write the user's data folder.
void TestVersionCheck::installedKeyOnlyFromProgramFolder()
{
    QFETCH(bool, readOnly);
    QFETCH(bool, programKey);
    QFETCH(bool, userKey);
    if (!programKey)
        QVERIFY(QFile::remove(m_folder->file(QStringLiteral("update-key.pub"))));
    std::unique_ptr<ReadOnlyInstall> install;
    if (readOnly)
        install = std::make_unique<ReadOnlyInstall>();
    if (userKey)
        QVERIFY(install->write(QStringLiteral("update-key.pub"), UpdateSigning::stranger().publicKeyFile()));
    // The installed key is the publisher's key file when the program folder holds it, and empty
    // otherwise, whatever the user's folder holds.
    QCOMPARE(UpdateSignature::installedKey(), programKey ? UpdateSigning::publicKeyFile() : QByteArray());
}

// A description signed with a key planted in the user's data folder offers nothing.
void TestVersionCheck::strangersKeyInUserFolderIgnored()
{
    // The read-only installation gives the user's data folder a stranger's key, and the
    // description is re-signed with that same stranger's key below, so it would pass if that
    // folder's key were used.
    const ReadOnlyInstall install;
    QVERIFY(install.write(QStringLiteral("update-key.pub"), UpdateSigning::stranger().publicKeyFile()));
    QVERIFY(m_folder->write(QStringLiteral("version.txt"), "[update]\r\nVersion=2.0\r\n"));
    const QString root = m_portal->dataFolder();
    QVERIFY(publish(root, QStringLiteral("2.1"), {{QStringLiteral("a.dat"), "a"}}, {}, true));
    QVERIFY(UpdateSigning::signDescription(root, UpdateSigning::stranger()));

    TfrmTamsker window;
    window.show();
    auto* check = window.findChild<Tcheckversion_thread*>();
    QVERIFY(check);
    QTRY_VERIFY(check->isDelivered());
    QVERIFY(!check->result().newer);
    // Neither a newer version nor stone data is offered, and the refusal names the key.
    QVERIFY(!check->result().stoneData);
    QVERIFY2(check->result().refusal.contains(QLatin1String("not with the key")), qPrintable(check->result().refusal));
    QCOMPARE(window.rzstspnversion->text(), QStringLiteral("Current Version:2.0"));
}

void TestVersionCheck::packageToolInstallsNewerVersion_data()
{
    // As in the other data functions, 0 selects English and 1 Chinese; `explains` is a part of the
    // explanation box's text, not all of it.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("explains"); // a part of the click's explanation
    QTest::newRow("English") << 0 << "Update via package tool"
                             << "system's package tool";
    QTest::newRow("Chinese") << 1 << QStringLiteral("新版本：请用软件包工具升级") << QStringLiteral("软件包管理工具");
}

// The package tool's installation ships no updater: the pane says where a newer
// version comes from, and a click explains it instead of starting an updater.
void TestVersionCheck::packageToolInstallsNewerVersion()
{
    QFETCH(int, language);
    QFETCH(QString, pane);
    QFETCH(QString, explains);
    LanguageFlag = language;
    const ReadOnlyInstall install;
    QVERIFY(m_folder->write(QStringLiteral("version.txt"), "[update]\r\nVersion=2.0\r\n"));
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("2.1"), {{QStringLiteral("a.dat"), "a"}}));
    // The start handler counts any attempt to start a process instead of starting it; the scope
    // guard puts the default handler back even when a QVERIFY returns early.
    int started = 0;
    Processes::setStartHandler([&](const QString&, const QStringList&) {
        ++started;
        return true;
    });
    auto resetStart = qScopeGuard([] { Processes::setStartHandler({}); });

    TfrmTamsker window;
    window.show();
    auto* check = window.findChild<Tcheckversion_thread*>();
    QVERIFY(check);
    QTRY_VERIFY(check->isDelivered());
    // The check still finds the newer version; only the pane's text and the click differ for the
    // package tool's installation.
    QVERIFY(check->result().newer);
    QCOMPARE(window.rzstspnversion->text(), pane);
    QCOMPARE(window.rzstspnversion->cursor().shape(), Qt::PointingHandCursor);

    // Kept by reference, so `boxes` grows as the click shows a box; `before` holds the count from
    // before the click.
    const QList<MessageBox::Shown>& boxes = m_world->boxes();
    const int before = boxes.size();
    // Emitting `clicked` plays the user's click on the pane.
    Q_EMIT window.rzstspnversion->clicked();
    QCOMPARE(boxes.size(), before + 1); // no question whether to upgrade: the explanation alone
    QCOMPARE(boxes.last().kind, MessageBox::Kind::Information);
    QVERIFY2(boxes.last().text.contains(explains), qPrintable(boxes.last().text));
    // Nothing was started, and the window is still open, so the program does not quit after the
    // click.
    QCOMPARE(started, 0);
    QVERIFY(window.isVisible());
}

// QTEST_MAIN creates the QApplication that the windows and widgets of these tests need.
QTEST_MAIN(TestVersionCheck)
#include "TestVersionCheck.moc"
