#include "TempProgramFolder.h"

#include "platform/Browser.h"
#include "platform/Connectivity.h"
#include "platform/DiagnosticLog.h"
#include "platform/PortalConfig.h"
#include "platform/Processes.h"
#include "platform/ProgramFolder.h"
#include "platform/RecycleBin.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void programFolderOverride();
    void portalConfigLayers();
    void browserOpenerIsInterceptable();
    void killProcessByNameEndsMatchingProcesses();
    void killProcessByNameMatchesWholePathOrFileName_data();
    void killProcessByNameMatchesWholePathOrFileName();
    void startProgramIsInterceptable();
    void recycleBinRemoves();
    void diagnosticLogWritesFile();
    void connectivityOverride();

private:
    QString copySleeper(const QString& folder, const QString& name);
};

void TestPlatform::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestPlatform::programFolderOverride()
{
    const QString before = ProgramFolder::path();
    {
        TempProgramFolder folder;
        QCOMPARE(ProgramFolder::path(), folder.path());
        QVERIFY(ProgramFolder::path().endsWith(QLatin1Char('/')));
        QCOMPARE(ProgramFolder::file(QStringLiteral("Mui\\1033\\EnLogin.txt")), folder.path() + "Mui/1033/EnLogin.txt");
    }
    QCOMPARE(ProgramFolder::path(), before);
}

void TestPlatform::portalConfigLayers()
{
    TempProgramFolder folder;
    QVERIFY(QFile::remove(folder.file(QStringLiteral("portal.ini"))));
    PortalConfig::reload();
    QCOMPARE(PortalConfig::baseUrl(), QString::fromLatin1(PortalConfig::DefaultBaseUrl));

    QVERIFY(folder.write(QStringLiteral("portal.ini"),
                         "[Portal]\nBaseUrl=http://127.0.0.1:8123\nNamespaceUri=http://ns.example/\n"));
    PortalConfig::reload();
    QCOMPARE(PortalConfig::baseUrl(), QStringLiteral("http://127.0.0.1:8123/")); // the slash is added
    QCOMPARE(PortalConfig::namespaceUri(), QStringLiteral("http://ns.example/"));

    PortalConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:9/"));
    QCOMPARE(PortalConfig::baseUrl(), QStringLiteral("http://127.0.0.1:9/"));
    PortalConfig::setBaseUrl(QString());
    QCOMPARE(PortalConfig::baseUrl(), QStringLiteral("http://127.0.0.1:8123/"));
}

void TestPlatform::browserOpenerIsInterceptable()
{
    QStringList opened;
    Browser::setOpener([&](const QString& url) { opened << url; });
    Browser::openUrl(QStringLiteral("http://127.0.0.1/win/help.htm"));
    Browser::setOpener({});
    QCOMPARE(opened, QStringList{QStringLiteral("http://127.0.0.1/win/help.htm")});
}

// A copy of the system's sleep program under a name of our choosing.
QString TestPlatform::copySleeper(const QString& folder, const QString& name)
{
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    if (sleep.isEmpty())
        return {};
    const QString target = folder + QLatin1Char('/') + name;
    if (!QFile::copy(sleep, target))
        return {};
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return target;
}

void TestPlatform::killProcessByNameEndsMatchingProcesses()
{
    QTemporaryDir dir;
    const QString sleeper = copySleeper(dir.path(), QStringLiteral("VarnelleTestSleeper"));
    if (sleeper.isEmpty())
        QSKIP("no sleep program to copy");
    const QString bystander = copySleeper(dir.path(), QStringLiteral("OtherSleeper"));

    QProcess a, b, other;
    a.start(sleeper, {QStringLiteral("60")});
    b.start(sleeper, {QStringLiteral("60")});
    other.start(bystander, {QStringLiteral("60")});
    QVERIFY(a.waitForStarted() && b.waitForStarted() && other.waitForStarted());

    QTRY_COMPARE(Processes::findProcessesByName(QStringLiteral("varnelletestsleeper")).size(), 2);
    QCOMPARE(Processes::killProcessByName(QStringLiteral("VARNELLETESTSLEEPER")), 2);
    QVERIFY(a.waitForFinished(5000));
    QVERIFY(b.waitForFinished(5000));
    QCOMPARE(other.state(), QProcess::Running); // other names are left alone
    other.kill();
    other.waitForFinished();
    QCOMPARE(Processes::killProcessByName(QStringLiteral("VarnelleTestSleeper")), 0);
}

void TestPlatform::killProcessByNameMatchesWholePathOrFileName_data()
{
    QTest::addColumn<bool>("byPath");
    QTest::newRow("file name") << false;
    QTest::newRow("whole path") << true;
}

void TestPlatform::killProcessByNameMatchesWholePathOrFileName()
{
    QFETCH(bool, byPath);
    QTemporaryDir dir;
    const QString sleeper = copySleeper(dir.path(), QStringLiteral("PathSleeper"));
    if (sleeper.isEmpty())
        QSKIP("no sleep program to copy");
    QProcess p;
    p.start(sleeper, {QStringLiteral("60")});
    QVERIFY(p.waitForStarted());
    const QString name = byPath ? sleeper.toUpper() : QStringLiteral("pathsleeper");
    QTRY_COMPARE(Processes::findProcessesByName(name).size(), 1);
    QCOMPARE(Processes::killProcessByName(name), 1);
    QVERIFY(p.waitForFinished(5000));
}

void TestPlatform::startProgramIsInterceptable()
{
    QString program;
    QStringList arguments;
    Processes::setStartHandler([&](const QString& p, const QStringList& a) {
        program = p;
        arguments = a;
        return true;
    });
    QVERIFY(Processes::startProgram(QStringLiteral("/opt/x/update"), {QStringLiteral("tamsker")}));
    Processes::setStartHandler({});
    QCOMPARE(program, QStringLiteral("/opt/x/update"));
    QCOMPARE(arguments, QStringList{QStringLiteral("tamsker")});
#ifdef Q_OS_WIN
    QCOMPARE(Processes::executableName(QStringLiteral("update")), QStringLiteral("update.exe"));
#else
    QCOMPARE(Processes::executableName(QStringLiteral("update")), QStringLiteral("update"));
#endif
}

void TestPlatform::recycleBinRemoves()
{
    TempProgramFolder folder;
    QVERIFY(folder.write(QStringLiteral("update/old.txt"), "x"));
    QVERIFY(RecycleBin::remove(folder.file(QStringLiteral("update/old.txt"))));
    QVERIFY(!QFile::exists(folder.file(QStringLiteral("update/old.txt"))));
    QVERIFY(!RecycleBin::remove(folder.file(QStringLiteral("update/never.txt"))));
}

void TestPlatform::diagnosticLogWritesFile()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Varnelle.log"));
    DiagnosticLog::install(log);
    DiagnosticLog::enterMethod(QStringLiteral("Tamsker.exe::RGetMainData.Execute"));
    DiagnosticLog::done(QStringLiteral("RGetMainData"), QStringLiteral("GetStoneFairs"));
    DiagnosticLog::note(QStringLiteral("Action=>TLoginFormn LoginClick"));
    DiagnosticLog::uninstall();
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.contains(QStringLiteral("Enter Tamsker.exe::RGetMainData.Execute")));
    QVERIFY(text.contains(QStringLiteral("RGetMainData.GetStoneFairs Done.")));
    QVERIFY(text.contains(QStringLiteral("Action=>TLoginFormn LoginClick")));

    // An unwritable log location is skipped silently.
    DiagnosticLog::install(dir.filePath(QStringLiteral("missing/folder/x.log")));
    DiagnosticLog::note(QStringLiteral("goes to stderr only"));
    QCOMPARE(DiagnosticLog::logFile(), QString());
    DiagnosticLog::uninstall();
}

void TestPlatform::connectivityOverride()
{
    Connectivity::setOverride(false);
    QVERIFY(!Connectivity::isConnected());
    Connectivity::setOverride(true);
    QVERIFY(Connectivity::isConnected());
    Connectivity::setOverride(std::nullopt);
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "TestPlatform.moc"
