// The updater for the end-to-end upgrade test: started exactly as `update`,
// and "Update immediately" is pressed for the user once the window shows. A
// failed or needless update is written to "upgrade-report.txt" and ends it.
#include "platform/DiagnosticLog.h"
#include "platform/LanguageChoice.h"
#include "platform/PortalConfig.h"
#include "platform/ProgramFolder.h"
#include "updater/Tfrmupdate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTimer>

int main(int argc, char* argv[])
{
    if (argc < 2 || QString::fromLocal8Bit(argv[1]) != QLatin1String("tamsker"))
        return 0;
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvanta"));
    QApplication::setApplicationName(QStringLiteral("Varnelle"));
    QDir::setCurrent(ProgramFolder::path());
    DiagnosticLog::install(ProgramFolder::file(QStringLiteral("update.log")));

    UpdateInstaller::Settings settings;
    settings.programFolder = ProgramFolder::path();
    settings.baseUrl = PortalConfig::baseUrl();
    settings.waitForMainProgramMs = 30000;
    if (argc >= 3)
        settings.mainProgramPid = QString::fromLocal8Bit(argv[2]).toLongLong();

    auto* window = new Tfrmupdate(LanguageChoice::fromSettingsStore(), settings);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &Tfrmupdate::updateFinished, window, [window](int outcome) {
        if (outcome == int(UpdateInstaller::Outcome::Installed))
            return;
        QFile file(ProgramFolder::file(QStringLiteral("upgrade-report.txt")));
        if (file.open(QIODevice::Append))
            file.write("updater=" + window->lb_info->text().toUtf8().replace('\n', ' ') + '\n');
        window->close();
    });
    window->show();
    QTimer::singleShot(0, window, &Tfrmupdate::btn_okClick);
    const int result = QApplication::exec();
    DiagnosticLog::uninstall();
    return result;
}
