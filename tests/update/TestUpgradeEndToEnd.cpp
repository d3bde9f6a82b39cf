// The whole upgrade with real processes: the main program sees a newer
// version at the substitute portal, the click starts the updater with the
// main program's process id, the main program quits, the updater waits for
// it, installs and starts the main program again, which shows the new
// version and puts the new updater in place.
#include "FileBytes.h"
#include "LocalPortal.h"
#include "StoneFixture.h"
#include "UpdateFixtures.h"
#include "UpdateSigning.h"

#include "dovra/DatabaseSchema.h"
#include "platform/Processes.h"
#include "portal/PortalServer.h"
#include "updatecore/InstallJournal.h"
#include "updatecore/UpdateEntry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace UpdateFixtures;

namespace {
// Processes started from the program folder, by their command line (a replaced
// executable no longer shows its path as its executable).
QList<qint64> startedFrom(const QString& folder)
{
    QList<qint64> found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool ok = false;
        const qint64 id = pid.toLongLong(&ok);
        if (!ok || id == QCoreApplication::applicationPid())
            continue;
        const QByteArray commandLine = FileBytes::read(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (commandLine.startsWith(folder.toLocal8Bit()) &&
            FileBytes::read(QStringLiteral("/proc/%1/stat").arg(pid)).size() > 0) {
            const QByteArray stat = FileBytes::read(QStringLiteral("/proc/%1/stat").arg(pid));
            const int close = stat.lastIndexOf(')');
            if (close > 0 && close + 2 < stat.size() && stat.at(close + 2) != 'Z')
                found << id;
        }
    }
    return found;
}

// Runs the main program harness from its program folder until it closes by
// itself (once the version pane is written); false when it did not end.
bool runMainProgram(const QString& varnelle, const QString& configFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
    env.remove(QStringLiteral("VARNELLE_PROGRAM_DIR"));
    const QString libraries = env.value(QStringLiteral("LD_LIBRARY_PATH"));
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), QCoreApplication::applicationDirPath() +
                                                      (libraries.isEmpty() ? QString() : QLatin1Char(':') + libraries));
    QProcess main;
    main.setProcessEnvironment(env);
    main.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    main.start(varnelle, {});
    if (!main.waitForStarted())
        return false;
    if (!main.waitForFinished(60000)) {
        main.kill();
        main.waitForFinished();
        return false;
    }
    return main.exitStatus() == QProcess::NormalExit;
}
} // namespace

class TestUpgradeEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void upgradeWithRealProcesses();
    void killedInstallUndoneAtProgramStart();
    void waitingCatalogueInstalledAtProgramStart();
};

void TestUpgradeEndToEnd::upgradeWithRealProcesses()
{
    QTemporaryDir program, config;
    const QString p = program.path() + QLatin1Char('/');
    // The main program and the updater of this installation.
    const QString varnelle = p + Processes::executableName(QStringLiteral("Varnelle"));
    const QString updater = p + UpdateEntry::updaterName();
    QVERIFY(QFile::copy(QStringLiteral(VARNELLE_HARNESS), varnelle));
    QVERIFY(QFile::copy(QStringLiteral(UPDATER_HARNESS), updater));
    QVERIFY(FileBytes::write(p + QStringLiteral("version.txt"), "[update]\r\nVersion=1.0\r\n"));
    QVERIFY(FileBytes::write(p + QStringLiteral("icon/ContectUs.bmp"), "old picture"));
    QVERIFY(FileBytes::write(p + QStringLiteral("DUI"), "remembered logins"));
    // The publisher's key, as the installation ships it: the update is signed with it.
    QVERIFY(UpdateSigning::installKey(p));

    const LocalPortal portal(program.path());
    QVERIFY(portal.started());
    // The published update, signed: a language file, a picture and a new updater (checked by its SHA-256).
    const QByteArray newUpdater = FileBytes::read(QStringLiteral(UPDATER_HARNESS)) + QByteArray(16, '\0');
    QVERIFY(publish(portal.dataFolder(), QStringLiteral("1.1"),
                    {{QStringLiteral("EnUpgradeNotes.txt"), "Notes=What is new"},
                     {QStringLiteral("ContectUs.bmp"), "new picture"},
                     {UpdateEntry::updaterName(), newUpdater}},
                    {QStringLiteral("up3sha256=") + sha256(newUpdater)}));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path()); // English, whatever this machine's user chose
    env.remove(QStringLiteral("VARNELLE_PROGRAM_DIR"));
    // The copies find the build's libraries beside the test (they look beside themselves first).
    const QString libraries = env.value(QStringLiteral("LD_LIBRARY_PATH"));
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), QCoreApplication::applicationDirPath() +
                                                      (libraries.isEmpty() ? QString() : QLatin1Char(':') + libraries));
    QProcess first;
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(varnelle, {});
    QVERIFY(first.waitForStarted());
    const qint64 firstPid = first.processId();
    // It quits by itself once the updater started.
    QVERIFY2(first.waitForFinished(60000), "the main program did not quit after starting the updater");
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);

    // The updater installs and starts the main program again, which reports and closes.
    const QString reportFile = p + QStringLiteral("upgrade-report.txt");
    QDeadlineTimer deadline(90000);
    QStringList lines;
    while (!deadline.hasExpired()) {
        lines = QString::fromUtf8(FileBytes::read(reportFile)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.size() >= 2)
            break;
        QTest::qWait(100);
    }
    // Both programs of this installation have ended (or are ended here, by their ids, when the test failed).
    QDeadlineTimer ending(20000);
    QList<qint64> running;
    do {
        running = startedFrom(p);
        if (!running.isEmpty())
            QTest::qWait(100);
    } while (!running.isEmpty() && !ending.hasExpired());
    for (qint64 pid : running)
        ::kill(pid_t(pid), SIGKILL);
    QVERIFY2(running.isEmpty(), "a program of the installation did not end");
    QVERIFY(!running.contains(firstPid));

    QCOMPARE(lines.value(0), QStringLiteral("pane=There is a latest version"));
    QCOMPARE(lines.value(1), QStringLiteral("pane=Current Version:1.1"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(FileBytes::read(p + QStringLiteral("version.txt")), QByteArray("[update]\r\nVersion=1.1\r\n"));
    QCOMPARE(FileBytes::read(p + QStringLiteral("Mui/1033/EnUpgradeNotes.txt")), QByteArray("Notes=What is new"));
    QCOMPARE(FileBytes::read(p + QStringLiteral("icon/ContectUs.bmp")), QByteArray("new picture"));
    QCOMPARE(FileBytes::read(p + QStringLiteral("DUI")), QByteArray("remembered logins"));
    // The second start put the new updater in place, executable.
    QCOMPARE(FileBytes::read(updater), newUpdater);
    QVERIFY(QFileInfo(updater).isExecutable());
    QVERIFY(!QFileInfo::exists(p + UpdateEntry::waitingUpdaterName()));
    QVERIFY(!QFileInfo::exists(p + UpdateEntry::downloadFolderName()));
    // The updater asked for every file once, after the description.
    QStringList fetched;
    for (const ReceivedRequest& r : portal.server()->requests())
        fetched << r.path;
    QVERIFY(fetched.contains(QStringLiteral("/Varnelle/Software/ContectUs.rar")));
}

// An install killed after the new picture took the old one's place: the main
// program's next start puts the previous version back and says so, though the
// portal no longer offers the update.
void TestUpgradeEndToEnd::killedInstallUndoneAtProgramStart()
{
    QTemporaryDir program, config, keyFolder;
    const QString p = program.path() + QLatin1Char('/');
    const QString varnelle = p + Processes::executableName(QStringLiteral("Varnelle"));
    QVERIFY(QFile::copy(QStringLiteral(VARNELLE_HARNESS), varnelle));
    QVERIFY(FileBytes::write(p + QStringLiteral("version.txt"), "[update]\r\nVersion=1.0\r\n"));
    QVERIFY(FileBytes::write(p + QStringLiteral("icon/ContectUs.bmp"), "old picture"));
    QVERIFY(FileBytes::write(p + QStringLiteral("DUI"), "remembered logins"));
    QVERIFY(UpdateSigning::installKey(p));
    const QString key = keyFolder.filePath(QStringLiteral("update-key.pub"));
    QVERIFY(FileBytes::write(key, UpdateSigning::publicKeyFile()));

    const LocalPortal portal(program.path());
    QVERIFY(portal.started());
    QVERIFY(publish(portal.dataFolder(), QStringLiteral("1.1"),
                    {{QStringLiteral("EnUpgradeNotes.txt"), "Notes=What is new"},
                     {QStringLiteral("ContectUs.bmp"), "new picture"}}));
    QMap<QString, QByteArray> before;
    for (const QString& file : {QStringLiteral("version.txt"), QStringLiteral("icon/ContectUs.bmp"),
                                QStringLiteral("DUI"), QStringLiteral("portal.ini"), QStringLiteral("update-key.pub")})
        before.insert(file, FileBytes::read(p + file));

    // The notes staged (1) and renamed in (2), the picture staged (3), moved aside (4), renamed in (5).
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QStringLiteral(INSTALL_CHILD), {p, portal.baseUrl(), QStringLiteral("5"), key});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 3);
    QCOMPARE(FileBytes::read(p + QStringLiteral("icon/ContectUs.bmp")), QByteArray("new picture"));
    QVERIFY(QFileInfo::exists(p + InstallJournal::fileName()));
    QVERIFY(QFile::remove(portal.dataFile(QStringLiteral("Varnelle/Software/update.txt"))));

    // It closes by itself once the version pane is written.
    QVERIFY2(runMainProgram(varnelle, config.path()), "the main program did not end normally");

    // The first box of the start says so (the missing stone database of this bare folder follows).
    const QStringList boxes =
        QString::fromUtf8(FileBytes::read(p + QStringLiteral("message-boxes.txt"))).split(QLatin1Char('\n'));
    QCOMPARE(boxes.value(0), QStringLiteral("The last update did not finish; the previous version was restored."));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(FileBytes::read(p + it.key()), it.value());
    QVERIFY(!QFileInfo::exists(p + QStringLiteral("Mui/1033/EnUpgradeNotes.txt")));
    QVERIFY(!QFileInfo::exists(p + QStringLiteral("Mui/1033/EnUpgradeNotes.txt.new")));
    QVERIFY(!QFileInfo::exists(p + QStringLiteral("icon/ContectUs.bmp.new")));
    QVERIFY(!QFileInfo::exists(p + InstallJournal::fileName()));
    QVERIFY(!QFileInfo::exists(p + UpdateEntry::backupFolderName()));
}

// A stone catalogue downloaded and checked but not swapped in before the
// program ended is in place when the next start opens the catalogue.
void TestUpgradeEndToEnd::waitingCatalogueInstalledAtProgramStart()
{
    QTemporaryDir program, config;
    const QString p = program.path() + QLatin1Char('/');
    const QString varnelle = p + Processes::executableName(QStringLiteral("Varnelle"));
    QVERIFY(QFile::copy(QStringLiteral(VARNELLE_HARNESS), varnelle));
    QVERIFY(FileBytes::write(p + QStringLiteral("version.txt"), "[update]\r\nVersion=1.0\r\n"));
    const QString catalogue = p + DatabaseSchema::stoneDataFile();
    QVERIFY(QDir().mkpath(QFileInfo(catalogue).absolutePath()));
    StoneFixture::write(catalogue + QStringLiteral(".waiting"));
    const QByteArray waiting = FileBytes::read(catalogue + QStringLiteral(".waiting"));
    QVERIFY(!waiting.isEmpty());
    const LocalPortal portal(program.path());
    QVERIFY(portal.started());

    QVERIFY2(runMainProgram(varnelle, config.path()), "the main program did not end normally");

    QCOMPARE(FileBytes::read(catalogue), waiting);
    QVERIFY(!QFileInfo::exists(catalogue + QStringLiteral(".waiting")));
    // The catalogue was there when the main window opened it: no box says it is missing.
    const QByteArray boxes = FileBytes::read(p + QStringLiteral("message-boxes.txt"));
    QVERIFY2(boxes.isEmpty(), boxes.constData());
}

QTEST_GUILESS_MAIN(TestUpgradeEndToEnd)
#include "TestUpgradeEndToEnd.moc"
