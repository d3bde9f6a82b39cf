// The soak driver: an hour (or any number of minutes) of a person's use of
// the program under a bad network. It starts as the program does
// (Startup::run, inside SafeApplication), offscreen, against the substitute
// portal in a process of its own, and then plays the user (SoakUser) while
// the portal misbehaves on a schedule (FaultPlan); both are drawn from one
// seed, printed, so a failing run can be repeated. Run by scripts/soak.sh:
//     varnelle-soak --minutes M --seed S --portal-data DIR --work DIR
//                   [--stall-ms 100] [--memory-mib 64] [--memory-share 0.25] [--descriptors 32]
// The program folder is the program's own rule (VARNELLE_PROGRAM_DIR in the script).
// Exit code 0 when every check held, 1 when one failed (named in the summary), 2 when it could not start.
#include "SoakPortal.h"
#include "SoakRun.h"
#include "app/Startup.h"
#include "app/TfrmTamsker.h"
#include "platform/Browser.h"
#include "platform/PortalConfig.h"
#include "platform/Processes.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

namespace {

struct Options
{
    SoakSettings settings;
    QString portalData;
    bool ok = false;
};

Options readOptions()
{
    QCommandLineParser parser;
    parser.addHelpOption();
    const auto value = [&parser](const char* name, const char* help, const char* fallback) {
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help),
                                            QStringLiteral("value"), QString::fromLatin1(fallback)));
    };
    value("minutes", "How long the run lasts", "2");
    value("seed", "The seed of the user's actions and the portal's faults (0 = a new one)", "0");
    value("portal-data", "The substitute portal's data folder", "");
    value("work", "A folder for exported lists and other files", "");
    value("stall-ms", "The longest main-thread stall allowed", "100");
    value("memory-mib", "Resident memory allowed above the first block's, in MiB", "64");
    value("memory-share", "And this share of the first block's memory above it", "0.25");
    value("descriptors", "Open descriptors allowed above the first block's", "32");
    value("block-minutes", "Resources are sampled after each block (default 5, 1 in runs under 10 minutes)", "0");
    parser.process(QCoreApplication::arguments());

    Options options;
    SoakSettings& s = options.settings;
    s.minutes = parser.value(QStringLiteral("minutes")).toDouble();
    s.seed = parser.value(QStringLiteral("seed")).toUInt();
    if (s.seed == 0)
        s.seed = std::random_device()() | 1u;
    s.stallLimitMs = parser.value(QStringLiteral("stall-ms")).toDouble();
    s.bound.extraBytes = parser.value(QStringLiteral("memory-mib")).toLongLong() * 1024 * 1024;
    s.bound.extraShare = parser.value(QStringLiteral("memory-share")).toDouble();
    s.bound.extraDescriptors = parser.value(QStringLiteral("descriptors")).toInt();
    double blockMinutes = parser.value(QStringLiteral("block-minutes")).toDouble();
    if (blockMinutes <= 0)
        blockMinutes = s.minutes < 10 ? 1 : 5;
    s.blockMs = int(blockMinutes * 60000);
    s.workFolder = QDir(parser.value(QStringLiteral("work"))).absolutePath();
    s.language = std::mt19937(s.seed)() % 2; // the language of the run, from the seed as well
    options.portalData = parser.value(QStringLiteral("portal-data"));
    options.ok = s.minutes > 0 && !options.portalData.isEmpty() && !parser.value(QStringLiteral("work")).isEmpty();
    if (!options.ok)
        std::fprintf(stderr, "give --minutes (> 0), --portal-data and --work\n");
    return options;
}

// Nothing leaves the program: addresses are not opened, no other program is started or ended.
void keepEverythingInside()
{
    Browser::setOpener([](const QString&) { return true; });
    Processes::setStartHandler([](const QString&, const QStringList&) { return true; });
    Processes::setKillHandler([](const QString&) { return 0; });
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Options options;
    std::unique_ptr<SoakPortal> portal;
    std::unique_ptr<SoakRun> run;
    bool started = false;

    Startup::Hooks hooks;
    hooks.beforeMainWindow = [&] {
        options = readOptions();
        if (!options.ok)
            return;
        QDir().mkpath(options.settings.workFolder);
        Startup::applyLanguage(options.settings.language);
        keepEverythingInside();
        QApplication::setQuitOnLastWindowClosed(false);
        portal = std::make_unique<SoakPortal>(QStringLiteral(VARNELLE_PORTAL_EXE), options.portalData);
        if (!portal->start()) {
            std::fprintf(stderr, "the substitute portal did not start\n");
            return;
        }
        QFile ini(QDir(ProgramFolder::path()).filePath(QString::fromLatin1(PortalConfig::ConfigFileName)));
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        ini.write("[Portal]\r\nBaseUrl=" + portal->baseUrl().toUtf8() +
                  "\r\nNamespaceUri=" + PortalConfig::DefaultNamespaceUri + "\r\n");
        ini.close();
        PortalConfig::reload();
        started = true;
    };
    hooks.mainWindowShown = [&](TfrmTamsker& window) {
        if (!started) {
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(2); });
            return;
        }
        run = std::make_unique<SoakRun>(options.settings, *portal, window);
        QTimer::singleShot(0, run.get(), &SoakRun::start);
    };
    const int result = Startup::run(argc, argv, hooks);
    run.reset();
    portal.reset();
    return result;
}
