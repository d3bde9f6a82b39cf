#include "app/Startup.h"

#include "app/AppLog.h"
#include "app/SafeApplication.h"
#include "app/TfrmTamsker.h"
#include "dovra/ShippedCatalogue.h"
#include "platform/DataLocation.h"
#include "platform/DiagnosticLog.h"
#include "platform/LanguageChoice.h"
#include "platform/ProgramFolder.h"
#include "services/RegisterServices.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"
#include "update/StoneDataUpdate.h"
#include "updatecore/InstallJournal.h"

#include <QDebug>
#include <QDir>
#include <QFont>
#include <QLoggingCategory>

namespace {

// Tahoma where it is installed; otherwise fonts that cover Latin and Chinese.
QFont programFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(9);
    return font;
}

} // namespace

int Startup::run(int& argc, char** argv, const Hooks& hooks)
{
    SafeApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvanta"));
    QApplication::setApplicationName(QStringLiteral("Varnelle"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QDir::setCurrent(ProgramFolder::path());

    // Before any window: the service contracts, the diagnostic log, then the language of this run.
    RegisterServices();
    DiagnosticLog::install(DataLocation::writeFile(QStringLiteral("Varnelle.log")));
    LanguageFlag = LanguageChoice::fromSettingsStore();

    QApplication::setFont(programFont());
    QApplication::setApplicationDisplayName(QStringLiteral("Varnelle"));

    if (hooks.beforeMainWindow)
        hooks.beforeMainWindow();
    // An update killed half-way is undone before the program uses its files, whatever the portal offers now.
    QString why;
    const InstallJournal::Recovery recovery = InstallJournal::recover(ProgramFolder::path(), &why);
    if (recovery == InstallJournal::Recovery::Restored) {
        const QString text = QStringLiteral("The last update did not finish; the previous version was restored.");
        qWarning().noquote() << text;
        MessageBox::information(nullptr, text);
    } else if (recovery != InstallJournal::Recovery::Nothing) {
        qWarning().noquote() << "The last update did not finish and could not be undone:" << why;
    }
    // Before anything opens the catalogue: a downloaded one that was still waiting
    // for its swap, then a newer one the installation has shipped since.
    const StoneDataUpdate::Installed leftOver = StoneDataUpdate::installLeftOver(DataLocation::writeRoot());
    if (!leftOver.message.isEmpty())
        qCInfo(lcApp).noquote() << leftOver.message;
    ShippedCatalogue::preferNewer();
    auto* window = new TfrmTamsker;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    if (hooks.mainWindowShown)
        hooks.mainWindowShown(*window);
    const int result = QApplication::exec();
    // A hanging portal must not keep the program alive: what still runs in the
    // background is stopped and joined, within a bound.
    SafeApplication::stopBackgroundWork(BackgroundStopMs);
    DiagnosticLog::uninstall();
    return result;
}
