// The program's start on a large catalogue, from a new process to its main
// window shown, with the search index already built:
//  - with the substitute portal answering;
//  - with a portal that accepts connections and never answers: nothing at
//    start may wait for it on the main thread;
// and in each case the main thread's longest stall in the first second after
// the window is shown. Each run is a new process (`startup_bench --child`)
// that runs the program's own start; the page cache is warm after the first
// run, which is not counted, except in the cold case, where the system's page
// cache is emptied before each start (root only; said so otherwise).

#include "../BenchSupport.h"
#include "LocalPortal.h"
#include "app/Startup.h"
#include "app/TfrmTamsker.h"
#include "dovra/Dovra.h"
#include "dovra/StoneNameIndex.h"
#include "platform/PortalConfig.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int WatchAfterShownMs = 1000;

// Prints "painted" once the window it watches has painted itself the first time.
class FirstPaint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // After the paint: the timer fires once this event is handled.
            QTimer::singleShot(0, this, [] {
                std::printf("painted\n");
                std::fflush(stdout);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

// The child: the program's start; prints "shown" as its main window is
// shown, "painted" after its first paint, then "stall MS", the longest gap of
// a 5 ms timer over the second after it was shown, and ends.
int runChild(int argc, char* argv[])
{
    QElapsedTimer sinceTick, watched;
    double worst = 0;
    Startup::Hooks hooks;
    hooks.mainWindowShown = [&](TfrmTamsker& window) {
        std::printf("shown\n");
        std::fflush(stdout);
        window.installEventFilter(new FirstPaint(&window));
        auto* ticker = new QTimer(qApp);
        ticker->setInterval(5);
        QObject::connect(ticker, &QTimer::timeout, qApp, [&] {
            worst = qMax(worst, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
            if (watched.elapsed() >= WatchAfterShownMs) {
                std::printf("stall %.1f\n", worst);
                std::fflush(stdout);
                // Measured: what the end of the program waits for is not part of the start.
                std::_Exit(0);
            }
        });
        sinceTick.start();
        watched.start();
        ticker->start();
    };
    return Startup::run(argc, argv, hooks);
}

struct Run
{
    double shownMs = -1;
    double paintedMs = -1;
    double stallMs = -1;
};

// One start of the program in folder; -1 figures when it did not show its window.
Run startOnce(const QString& folder, const QString& configFolder)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VARNELLE_PROGRAM_DIR"), folder);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;*.info=false"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Run run;
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
    QByteArray output;
    while (clock.elapsed() < 60000 && run.stallMs < 0) {
        // The parent's own event loop turns too: the silent portal accepts its connections here.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (!child.waitForReadyRead(1) && child.state() == QProcess::NotRunning)
            break;
        output += child.readAllStandardOutput();
        if (run.shownMs < 0 && output.contains("shown\n"))
            run.shownMs = double(clock.nsecsElapsed()) / 1e6;
        if (run.paintedMs < 0 && output.contains("painted\n"))
            run.paintedMs = double(clock.nsecsElapsed()) / 1e6;
        const int stall = output.indexOf("stall ");
        if (stall >= 0 && output.indexOf('\n', stall) > 0)
            run.stallMs = output.mid(stall + 6, output.indexOf('\n', stall) - stall - 6).toDouble();
    }
    child.kill();
    child.waitForFinished(5000);
    return run;
}

// Empties the system's page cache: the next start reads the program, Qt and
// the catalogue from the disk. False when not allowed (not root).
bool dropPageCache()
{
    QProcess::execute(QStringLiteral("sync"), {});
    QFile control(QStringLiteral("/proc/sys/vm/drop_caches"));
    return control.open(QIODevice::WriteOnly) && control.write("3\n") == 2;
}

bool writePortalConfig(const QString& folder, const QString& baseUrl)
{
    QFile ini(QDir(folder).filePath(QString::fromLatin1(PortalConfig::ConfigFileName)));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    ini.write("[Portal]\r\nBaseUrl=" + baseUrl.toUtf8() + "\r\n");
    return true;
}

// The program's own files beside the benchmark (language files, pictures, icons).
void copyProgramFiles(const QString& folder)
{
    const QDir bin(QCoreApplication::applicationDirPath());
    for (const char* name : {"Mui", "XML", "icon", "picture", "country"}) {
        if (bin.exists(QString::fromLatin1(name)))
            QProcess::execute(QStringLiteral("cp"),
                              {QStringLiteral("-r"), bin.filePath(QString::fromLatin1(name)), folder});
    }
    if (bin.exists(QStringLiteral("version.txt")))
        QFile::copy(bin.filePath(QStringLiteral("version.txt")), QDir(folder).filePath(QStringLiteral("version.txt")));
}

} // namespace

int main(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--child") == 0)
            return runChild(argc, argv);
    }
    BenchSupport::runOffscreen();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    BenchSupport::addCatalogueOptions(parser, QStringLiteral("1000000"));
    parser.addOption(
        {QStringLiteral("runs"), QStringLiteral("starts per figure"), QStringLiteral("n"), QStringLiteral("7")});
    parser.addHelpOption();
    parser.process(app);
    const int runs = qMax(1, parser.value(QStringLiteral("runs")).toInt());

    QTemporaryDir temp, config;
    const QString folder = BenchSupport::catalogueFolder(parser, temp);
    if (folder.isEmpty())
        return 1;
    copyProgramFiles(folder);

    // The search index present, as on every start after the first.
    ProgramFolder::setOverride(folder);
    QElapsedTimer indexTimer;
    indexTimer.start();
    StoneNameIndex::instance().prepare();
    if (!StoneNameIndex::instance().waitUntilReady(600000)) {
        std::fprintf(stderr, "the search index was not built\n");
        return 1;
    }
    while (StoneNameIndex::instance().isBuilding())
        QThread::msleep(50);
    const double indexMs = double(indexTimer.nsecsElapsed()) / 1e6;
    StoneNameIndex::instance().stop();
    Dovra::closeDatabases();

    LocalPortal portal;
    // Accepts connections and never answers a byte.
    QTcpServer silent;
    if (!portal.started() || !silent.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "the portals did not start\n");
        return 1;
    }
    struct Case
    {
        const char* name;
        QString baseUrl;
        bool cold;
    };
    const QString silentUrl = QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort());
    const Case cases[] = {
        {"portal answering", portal.baseUrl(), false},
        {"portal silent", silentUrl, false},
        {"portal silent, page cache emptied before each start", silentUrl, true},
    };
    std::printf("search index built beforehand in %.0f ms\n", indexMs);
    std::printf("%-60s %8s %8s   goal (median)\n", "start to main window (ms)", "median", "worst");
    bool allShown = true;
    for (const Case& c : cases) {
        if (!writePortalConfig(folder, c.baseUrl))
            return 1;
        std::vector<double> shown, painted, stalls;
        for (int i = 0; i <= runs; ++i) {
            if (c.cold && !dropPageCache()) {
                std::printf("%s: the page cache cannot be emptied (not root)\n", c.name);
                break;
            }
            const Run run = startOnce(folder, config.path());
            if (run.shownMs < 0 || run.paintedMs < 0 || run.stallMs < 0) {
                std::fprintf(stderr, "%s: the main window was not shown and painted\n", c.name);
                allShown = false;
                break;
            }
            if (i == 0 && !c.cold)
                continue; // warms the page cache
            shown.push_back(run.shownMs);
            painted.push_back(run.paintedMs);
            stalls.push_back(run.stallMs);
        }
        if (shown.empty())
            continue;
        const double median = BenchSupport::median(painted);
        std::printf("%s\n", c.name);
        std::printf("  %-58s %8.0f %8.0f   reported\n", "shown", BenchSupport::median(shown),
                    BenchSupport::worst(shown));
        std::printf("  %-58s %8.0f %8.0f   <= 600 ms: %s\n", "first paint done", median, BenchSupport::worst(painted),
                    median <= 600 ? "met" : "NOT met");
        std::printf("  %-58s %8.1f %8.1f   reported\n", "longest main-thread stall, first second after shown",
                    BenchSupport::median(stalls), BenchSupport::worst(stalls));
    }
    return allShown ? 0 : 1;
}
