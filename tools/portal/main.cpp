// varnelle-portal --data DIR [--port N] [--verbose]
// Runs the substitute portal on 127.0.0.1 until SIGINT or SIGTERM. Once it
// listens it prints "Listening on http://127.0.0.1:PORT/" to stdout, so
// scripts started with --port 0 can read the port. --verbose logs every
// request and answer to stderr.

#include "portal/PortalLogging.h"
#include "portal/PortalServer.h"
#include "portal/services/PortalServices.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // Only async-signal-safe work here: wake the event loop through the pipe.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

void quitOnSignals(QCoreApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}
#else
void onSignal(int)
{
    QCoreApplication::quit(); // the console handler runs on a thread of its own; quit() only posts
}

void quitOnSignals(QCoreApplication&)
{
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}
#endif

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("varnelle-portal"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Substitute portal for tests and the demo run (127.0.0.1 only)."));
    parser.addHelpOption();
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder of the published files."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on; 0 = any free port."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"), QStringLiteral("Log every request to stderr."));
    parser.addOption(dataOption);
    parser.addOption(portOption);
    parser.addOption(verboseOption);
    parser.process(app);
    if (parser.isSet(verboseOption))
        QLoggingCategory::setFilterRules(QStringLiteral("varnelle.portal.debug=true"));

    if (!parser.isSet(dataOption)) {
        std::fprintf(stderr, "varnelle-portal: --data DIR is required\n");
        return 2;
    }
    const QString data = parser.value(dataOption);
    if (!QFileInfo(data).isDir()) {
        std::fprintf(stderr, "varnelle-portal: not a folder: %s\n", qPrintable(data));
        return 2;
    }
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "varnelle-portal: bad port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    quitOnSignals(app);
    PortalServer server(data);
    PortalServices::install(server, PortalServicesSettings::fromDataFolder(data));
    if (!server.start(quint16(port))) {
        std::fprintf(stderr, "varnelle-portal: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("Listening on %s\n", qPrintable(server.baseUrl()));
    std::fflush(stdout);

    const int code = app.exec();
    server.stop();
    return code;
}
