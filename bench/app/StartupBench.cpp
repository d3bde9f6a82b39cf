// The program's start on a large catalogue, from a new process to its main
// window shown, with the search index already built:
//  - with the substitute portal answering;
//  - with a portal that accepts connections and never answers: nothing at
//    start may wait for it on the main thread;
// and in each case the main thread's longest stall in the first second after
// the window is shown. Each run is a new process (`startup_bench --child`)
// that runs the program's own start; the page cache is warm after the first
// run, which is not counted.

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

// The child: the program's start; prints "shown" as its main window is shown,
// then "stall MS", the longest gap of a 5 ms timer over the next second, and ends.
int runChild(int argc, char* argv[])
{
    QElapsedTimer sinceTick, watched;
    double worst = 0;
    Startup::Hooks hooks;
    hooks.mainWindowShown = [&](TfrmTamsker&) {
        std::printf("shown\n");
        std::fflush(stdout);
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
        const int stall = output.indexOf("stall ");
        if (stall >= 0 && output.indexOf('\n', stall) > 0)
            run.stallMs = output.mid(stall + 6, output.indexOf('\n', stall) - stall - 6).toDouble();
    }
    child.kill();
    child.waitForFinished(5000);
    return run;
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
    parser.addOption(
        {QStringLiteral("program-dir"), QStringLiteral("folder with Data/StoneData.db"), QStringLiteral("dir")});
    parser.addOption(
        {QStringLiteral("runs"), QStringLiteral("starts per figure"), QStringLiteral("n"), QStringLiteral("7")});
    parser.addOption({QStringLiteral("stones"), QStringLiteral("stones of the generated catalogue"),
                      QStringLiteral("n"), QStringLiteral("1000000")});
    parser.addHelpOption();
    parser.process(app);
    const int runs = qMax(1, parser.value(QStringLiteral("runs")).toInt());

    QTemporaryDir temp, config;
    const QString folder =
        BenchSupport::programFolder(parser.value(QStringLiteral("program-dir")), temp,
                                    {QStringLiteral("--synthetic"), parser.value(QStringLiteral("stones"))});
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
    };
    const Case cases[] = {
        {"portal answering", portal.baseUrl()},
        {"portal silent", QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())},
    };
    std::printf("search index built beforehand in %.0f ms\n", indexMs);
    std::printf("%-60s %8s %8s   goal (median)\n", "start to main window shown", "median", "worst");
    bool allShown = true;
    for (const Case& c : cases) {
        if (!writePortalConfig(folder, c.baseUrl))
            return 1;
        std::vector<double> shown, stalls;
        for (int i = 0; i <= runs; ++i) {
            const Run run = startOnce(folder, config.path());
            if (run.shownMs < 0 || run.stallMs < 0) {
                std::fprintf(stderr, "%s: the main window was not shown\n", c.name);
                allShown = false;
                break;
            }
            if (i == 0)
                continue; // warms the page cache
            shown.push_back(run.shownMs);
            stalls.push_back(run.stallMs);
        }
        const double median = BenchSupport::median(shown);
        std::printf("  %-58s %8.0f %8.0f   <= 600 ms: %s\n", c.name, median, BenchSupport::worst(shown),
                    median <= 600 ? "met" : "NOT met");
        std::printf("  %-58s %8.1f %8.1f   reported\n", "  longest stall in the first second after",
                    BenchSupport::median(stalls), BenchSupport::worst(stalls));
    }
    return allShown ? 0 : 1;
}
