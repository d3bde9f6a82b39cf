#include "platform/DiagnosticLog.h"
#include "platform/LanguageChoice.h"
#include "platform/DataLocation.h"
#include "platform/ProgramFolder.h"
#include "services/RegisterServices.h"
#include "app/SafeApplication.h"
#include "ui/SharedState.h"
#include "app/TfrmTamsker.h"

#include <QDir>
#include <QFont>

int main(int argc, char* argv[])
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

    QFont font(QStringLiteral("Tahoma"));
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(9);
    QApplication::setFont(font);
    QApplication::setApplicationDisplayName(QStringLiteral("Varnelle"));

    auto* window = new TfrmTamsker;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    const int result = QApplication::exec();
    // A hanging portal must not keep the program alive: what still runs in the
    // background is stopped and joined, within a bound.
    SafeApplication::stopBackgroundWork(1500);
    DiagnosticLog::uninstall();
    return result;
}
