// The main program for the end-to-end upgrade test: started exactly as the
// program starts, with the one difference that a test needs: the user's part
// is played here. Message boxes are answered Yes, and once the version check
// has written the pane, the pane's text goes to "upgrade-report.txt" and a
// pane offering an upgrade is clicked; otherwise the window is closed.
#include "platform/DiagnosticLog.h"
#include "platform/LanguageChoice.h"
#include "platform/ProgramFolder.h"
#include "services/RegisterServices.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"
#include "ui/StatusPane.h"
#include "app/TfrmTamsker.h"
#include "update/Tcheckversion_thread.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {
void report(const QString& line)
{
    QFile file(ProgramFolder::file(QStringLiteral("upgrade-report.txt")));
    if (file.open(QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvanta"));
    QApplication::setApplicationName(QStringLiteral("Varnelle"));
    QDir::setCurrent(ProgramFolder::path());
    RegisterServices();
    DiagnosticLog::install(ProgramFolder::file(QStringLiteral("Varnelle.log")));
    LanguageFlag = LanguageChoice::fromSettingsStore();
    MessageBox::setInterceptor([](const MessageBox::Shown&) { return true; });

    auto* window = new TfrmTamsker;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    auto* check = window->findChild<Tcheckversion_thread*>();
    if (!check) {
        report(QStringLiteral("error=no version check"));
        return 1;
    }
    QObject::connect(check, &Tcheckversion_thread::checked, window, [window] {
        StatusPane* pane = window->rzstspnversion;
        report(QStringLiteral("pane=") + pane->text());
        if (pane->cursor().shape() == Qt::PointingHandCursor)
            Q_EMIT pane->clicked(); // confirmed through the message box seam; quits when the updater started
        else
            window->close();
    });
    const int result = QApplication::exec();
    DiagnosticLog::uninstall();
    return result;
}
