#include "FileBytes.h"
#include "TempProgramFolder.h"

#include "platform/Browser.h"
#include "platform/Connectivity.h"
#include "platform/DiagnosticLog.h"
#include "platform/LogRedaction.h"
#include "platform/PortalConfig.h"
#include "platform/Processes.h"
#include "platform/ProgramFolder.h"
#include "platform/RecycleBin.h"
#include "platform/ThreadPriority.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

// The picture-set library's category, as the log sees it.
Q_LOGGING_CATEGORY(lcPictures, "varnelle.imbrel")
Q_LOGGING_CATEGORY(lcSomeService, "varnelle.services")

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
    void diagnosticLogRotates();
    void diagnosticLogRotatesAFullLogAtStart();
    void diagnosticLogQuietUnlessAsked();
    void logRedaction_data();
    void logRedaction();
    void diagnosticLogKeepsNoUrlQuery();
    void connectivityOverride();
    void connectivityChangesAreTold();
    void backgroundWorkRunsBelowOtherThreads();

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
    bool works = true;
    Browser::setOpener([&](const QString& url) {
        opened << url;
        return works;
    });
    QVERIFY(Browser::openUrl(QStringLiteral("http://127.0.0.1/win/help.htm")));
    works = false; // no browser: the caller is told
    QVERIFY(!Browser::openUrl(QStringLiteral("http://127.0.0.1/win/help_cn.htm")));
    Browser::setOpener({});
    QCOMPARE(opened, (QStringList{QStringLiteral("http://127.0.0.1/win/help.htm"),
                                  QStringLiteral("http://127.0.0.1/win/help_cn.htm")}));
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
    DiagnosticLog::enterMethod(lcSomeService(), DiagnosticLog::where(u"RGetMainData", u"Execute"));
    DiagnosticLog::done(lcSomeService(), QStringLiteral("RGetMainData"), QStringLiteral("GetStoneFairs"));
    DiagnosticLog::error(lcSomeService(), DiagnosticLog::where(u"RGetMainData", u"SynDone", u"GetMeninfo"),
                         QStringLiteral("no answer"));
    DiagnosticLog::note(lcPlatform(), QStringLiteral("Action=>TLoginFormn LoginClick"));
    DiagnosticLog::uninstall();
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Each line names the category of the folder that wrote it.
    QVERIFY(text.contains(QStringLiteral("varnelle.services info: Enter Tamsker.exe::RGetMainData.Execute")));
    QVERIFY(text.contains(QStringLiteral("varnelle.services info: RGetMainData.GetStoneFairs Done.")));
    QVERIFY(text.contains(
        QStringLiteral("varnelle.services warning: Tamsker.exe::RGetMainData.SynDone GetMeninfo no answer")));
    QVERIFY(text.contains(QStringLiteral("varnelle.platform info: Note: Action=>TLoginFormn LoginClick")));

    // An unwritable log location is skipped silently.
    DiagnosticLog::install(dir.filePath(QStringLiteral("missing/folder/x.log")));
    DiagnosticLog::note(lcPlatform(), QStringLiteral("goes to stderr only"));
    QCOMPARE(DiagnosticLog::logFile(), QString());
    DiagnosticLog::uninstall();
}

void TestPlatform::logRedaction_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("logged");
    const QString login = QStringLiteral("http://127.0.0.1:8080//WinLogin.aspx?uid=demo&pwd=stone%262026&url=%2Fx");
    QTest::newRow("quoted, as Qt warns") << QStringLiteral("Unable to detect a web browser to launch '%1'").arg(login)
                                         << "Unable to detect a web browser to launch "
                                            "'http://127.0.0.1:8080//WinLogin.aspx?<redacted>'";
    QTest::newRow("decoded query with blanks, double quotes")
        << "QUrl(\"http://portal.example/WinLogin.aspx?uid=li wei&pwd=p&w d\") not opened"
        << "QUrl(\"http://portal.example/WinLogin.aspx?<redacted>\") not opened";
    QTest::newRow("unquoted: the rest of the line goes") << "open https://portal.example/a?pwd=secret word\nnext line"
                                                         << "open https://portal.example/a?<redacted>\nnext line";
    QTest::newRow("two addresses") << "from <http://a.example/x?k=1> to (https://b.example/y#token)"
                                   << "from <http://a.example/x?<redacted>> to (https://b.example/y#<redacted>)";
    QTest::newRow("password in the authority") << "GET ftp://bob:hunter2@files.example/pub done"
                                               << "GET ftp://bob:<redacted>@files.example/pub done";
    QTest::newRow("no query: unchanged") << "fetched http://127.0.0.1:9/Images/Country/3.jpg in 2 ms"
                                         << "fetched http://127.0.0.1:9/Images/Country/3.jpg in 2 ms";
    QTest::newRow("no address: unchanged") << "uid=demo?x: not an address"
                                           << "uid=demo?x: not an address";
    QTest::newRow("file address") << "cannot open file:///tmp/a.ics?x=1"
                                  << "cannot open file:///tmp/a.ics?<redacted>";
}

void TestPlatform::logRedaction()
{
    QFETCH(QString, message);
    QFETCH(QString, logged);
    QCOMPARE(LogRedaction::withoutUrlSecrets(message), logged);
}

// Whoever writes it, a message reaches the log file without the address's query.
void TestPlatform::diagnosticLogKeepsNoUrlQuery()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Varnelle.log"));
    DiagnosticLog::install(log);
    const QString login = QStringLiteral("http://127.0.0.1:8080//WinLogin.aspx?uid=demo&pwd=stone%262026&url=%2Fx");
    qWarning("Unable to detect a web browser to launch '%s'", qPrintable(login)); // Qt's own form
    qCWarning(lcSomeService).noquote() << "opening" << login;
    DiagnosticLog::uninstall();
    const QByteArray text = FileBytes::read(log);
    QVERIFY2(text.contains("launch 'http://127.0.0.1:8080//WinLogin.aspx?<redacted>'"), text.constData());
    QVERIFY2(text.contains("opening http://127.0.0.1:8080//WinLogin.aspx?<redacted>"), text.constData());
    QVERIFY2(!text.contains("stone") && !text.contains("pwd") && !text.contains("uid"), text.constData());
}

void TestPlatform::diagnosticLogRotates()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Varnelle.log"));
    const qint64 cap = 4096;
    DiagnosticLog::install(log, cap, 3);
    const int lines = 400; // about 100 bytes each: ten files' worth
    for (int i = 0; i < lines; ++i)
        DiagnosticLog::note(lcPlatform(),
                            QStringLiteral("line %1 ").arg(i, 4, 10, QLatin1Char('0')) + QString(40, QLatin1Char('x')));
    DiagnosticLog::uninstall();

    // The live file and three older ones, none past the cap; nothing older kept.
    const QStringList files{log, log + QStringLiteral(".1"), log + QStringLiteral(".2"), log + QStringLiteral(".3")};
    for (const QString& name : files) {
        QVERIFY2(QFileInfo::exists(name), qPrintable(name));
        QVERIFY2(QFileInfo(name).size() <= cap, qPrintable(name));
        if (name != log) // rotated when full, not before
            QVERIFY2(QFileInfo(name).size() > cap / 2, qPrintable(name));
    }
    QVERIFY(!QFileInfo::exists(log + QStringLiteral(".4")));

    // No line lost between the files, newest in the live file: ".3" .. ".1", then the live one.
    QString all;
    for (auto it = files.crbegin(); it != files.crend(); ++it)
        all += QString::fromUtf8(FileBytes::read(*it));
    QVERIFY(QString::fromUtf8(FileBytes::read(log))
                .contains(QStringLiteral("line %1 ").arg(lines - 1, 4, 10, QLatin1Char('0'))));
    int previous = -1;
    int count = 0;
    for (const QString& line : all.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int at = line.indexOf(QLatin1String("line "));
        QVERIFY2(at >= 0, qPrintable(line));
        const int number = line.mid(at + 5, 4).toInt();
        if (previous >= 0)
            QCOMPARE(number, previous + 1);
        previous = number;
        ++count;
    }
    QCOMPARE(previous, lines - 1);
    QVERIFY(count < lines); // the oldest lines went with the oldest file
}

void TestPlatform::diagnosticLogRotatesAFullLogAtStart()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Varnelle.log"));
    {
        QFile full(log);
        QVERIFY(full.open(QIODevice::WriteOnly));
        full.write(QByteArray(5000, 'o') + '\n');
    }
    DiagnosticLog::install(log, 4096, 3);
    DiagnosticLog::note(lcPlatform(), QStringLiteral("first of this run"));
    DiagnosticLog::uninstall();
    QCOMPARE(QFileInfo(log + QStringLiteral(".1")).size(), qint64(5001));
    QVERIFY(QString::fromUtf8(FileBytes::read(log)).contains(QStringLiteral("first of this run")));
    QVERIFY(QFileInfo(log).size() < 200);
}

void TestPlatform::diagnosticLogQuietUnlessAsked()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Varnelle.log"));
    qunsetenv("VARNELLE_DEBUG");
    DiagnosticLog::install(log);
    QVERIFY(!DiagnosticLog::debugEnabled());
    qCDebug(lcSomeService) << "a debug message";
    qCInfo(lcSomeService) << "a service call";
    qCInfo(lcPictures) << "picture 1 loaded";
    qCWarning(lcPictures) << "picture 2 failed";
    DiagnosticLog::setDebugEnabled(true);
    qCInfo(lcPictures) << "picture 3 loaded, asked for";
    DiagnosticLog::setDebugEnabled(false);
    DiagnosticLog::uninstall();

    const QString text = QString::fromUtf8(FileBytes::read(log));
    QVERIFY(!text.contains(QStringLiteral("a debug message")));
    QVERIFY(text.contains(QStringLiteral("a service call")));
    QVERIFY(!text.contains(QStringLiteral("picture 1 loaded")));
    QVERIFY(text.contains(QStringLiteral("picture 2 failed")));
    QVERIFY(text.contains(QStringLiteral("picture 3 loaded, asked for")));

    // Asked for from the environment at start.
    qputenv("VARNELLE_DEBUG", "1");
    DiagnosticLog::install(log);
    QVERIFY(DiagnosticLog::debugEnabled());
    qCInfo(lcPictures) << "picture 4 loaded";
    DiagnosticLog::uninstall();
    qunsetenv("VARNELLE_DEBUG");
    QVERIFY(QString::fromUtf8(FileBytes::read(log)).contains(QStringLiteral("picture 4 loaded")));
}

void TestPlatform::connectivityOverride()
{
    Connectivity::setOverride(false);
    QVERIFY(!Connectivity::isConnected());
    Connectivity::setOverride(true);
    QVERIFY(Connectivity::isConnected());
    Connectivity::setOverride(std::nullopt);
}

// The notifier tells each change once, and only a change.
void TestPlatform::connectivityChangesAreTold()
{
    Connectivity::setOverride(false);
    ConnectivityNotifier& notifier = ConnectivityNotifier::instance();
    QCOMPARE(ConnectivityNotifier::existing(), &notifier);
    QVERIFY(!notifier.isConnected());
    QSignalSpy changes(&notifier, &ConnectivityNotifier::changed);
    Connectivity::setOverride(false);
    QCOMPARE(changes.count(), 0);
    Connectivity::setOverride(true);
    Connectivity::setOverride(true);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toBool(), true);
    QVERIFY(notifier.isConnected());
    notifier.check(); // nothing changed since
    Connectivity::setOverride(false);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(1).at(0).toBool(), false);
    Connectivity::setOverride(std::nullopt);
}

// A thread of background work runs lowered, and so do the threads it
// starts; the thread that started it keeps its priority.
void TestPlatform::backgroundWorkRunsBelowOtherThreads()
{
#ifndef Q_OS_LINUX
    QSKIP("thread priorities are lowered on Linux only");
#else
    const int before = ThreadPriority::currentNice();
    int lowered = -1;
    int inherited = -1;
    std::thread background([&] {
        ThreadPriority::lowerForBackgroundWork();
        lowered = ThreadPriority::currentNice();
        std::thread child([&] { inherited = ThreadPriority::currentNice(); });
        child.join();
    });
    background.join();
    QCOMPARE(lowered, qMax(before, 10));
    QCOMPARE(inherited, lowered);
    QCOMPARE(ThreadPriority::currentNice(), before);
#endif
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "TestPlatform.moc"
