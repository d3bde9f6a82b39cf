/*
 * Starts the updater. recoveryStatus maps the result of undoing an interrupted install to the
 * window's first line. run checks the command line and sets up the application, the log and the
 * language. It then fills the installer's settings, undoes any unfinished install when the program
 * folder is writable, shows the window and runs the event loop until the window is gone.
 */
#include "updater/UpdaterStartup.h"

#include "platform/DataLocation.h"
#include "platform/DiagnosticLog.h"
#include "platform/LanguageChoice.h"
#include "platform/PortalConfig.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramTexts.h"
#include "platform/QtTranslation.h"
#include "updatecore/InstallJournal.h"
#include "updatecore/UpdateSignature.h"
#include "updater/Tfrmupdate.h"

#include <QApplication>
#include <QDebug>
#include <QDir>

QString UpdaterStartup::recoveryStatus(InstallJournal::Recovery recovery, const QString& why)
{
    switch (recovery) {
    case InstallJournal::Recovery::Nothing:
        break;
    case InstallJournal::Recovery::Restored:
        return ProgramTexts::text(QStringLiteral("UpdateRestored"));
    case InstallJournal::Recovery::Refused:
        return ProgramTexts::text(QStringLiteral("UpdateRecordSetAside"));
    case InstallJournal::Recovery::Failed:
        return ProgramTexts::text(QStringLiteral("UpdateNotUndone")).arg(why);
    }
    // The Nothing case gives an empty string, which run treats as no line to show.
    return {};
}

int UpdaterStartup::run(int& argc, char** argv, const Hooks& hooks)
{
    // Without this first argument the process ends with code 0 before any QApplication exists.
    if (argc < 2 || QString::fromLocal8Bit(argv[1]) != QLatin1String("tamsker"))
        return 0;

    // argc is passed on by reference, as QApplication requires.
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvanta"));
    QApplication::setApplicationName(QStringLiteral("Varnelle"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Relative paths used from here on resolve in the program folder.
    QDir::setCurrent(ProgramFolder::path());
    DiagnosticLog::install(DataLocation::writeFile(QStringLiteral("update.log")));
    // The updater speaks the main program's language, Qt's own texts included.
    const int language = LanguageChoice::fromSettingsStore();
    ProgramTexts::setLanguage(language);
    QtTranslation::install(language);

    UpdateInstaller::Settings settings;
    settings.programFolder = ProgramFolder::path();
    settings.programFolderWritable = DataLocation::isProgramFolderWritable();
    settings.baseUrl = PortalConfig::baseUrl();
    settings.publicKeyFile = UpdateSignature::installedKey();
    // A non-numeric id becomes 0 through toLongLong, and the window treats 0 as no main program.
    if (argc >= 3)
        settings.mainProgramPid = QString::fromLocal8Bit(argv[2]).toLongLong();

    // An install killed half-way is undone before anything else, whatever the portal offers now.
    QString status;
    // A read-only program folder skips recovery, so status stays empty.
    if (settings.programFolderWritable) {
        QString why;
        const InstallJournal::Recovery recovery = InstallJournal::recover(settings.programFolder, &why);
        status = recoveryStatus(recovery, why);
        // The journal's reason is logged whenever there is one, whatever line the window shows.
        if (!why.isEmpty())
            qWarning().noquote() << "The last update did not finish:" << why;
    }

    auto* window = new Tfrmupdate(language, settings);
    // Freed when closed; closing the last window also ends the event loop, so exec returns.
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!status.isEmpty())
        window->showStatus(status);
    window->show();
    if (hooks.windowShown)
        hooks.windowShown(*window);
    const int result = QApplication::exec();
    DiagnosticLog::uninstall();
    return result;
}
