// The main program for the end-to-end upgrade test: the program's own start
// (Startup::run), with the user's part played here. Message boxes are answered
// Yes (their texts go to "message-boxes.txt"), and once the version check has written the pane, the pane's text goes
// to "upgrade-report.txt" and a pane offering an upgrade is clicked; otherwise
// the window is closed.
#include "app/Startup.h"
#include "app/TfrmTamsker.h"
#include "platform/ProgramFolder.h"
#include "ui/MessageBox.h"
#include "ui/StatusPane.h"
#include "update/Tcheckversion_thread.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

namespace {

void report(const QString& line)
{
    QFile file(ProgramFolder::file(QStringLiteral("upgrade-report.txt")));
    if (file.open(QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

void answerTheVersionPane(TfrmTamsker& window)
{
    auto* check = window.findChild<Tcheckversion_thread*>();
    if (!check) {
        report(QStringLiteral("error=no version check"));
        QTimer::singleShot(0, &window, [] { QCoreApplication::exit(1); });
        return;
    }
    QObject::connect(check, &Tcheckversion_thread::checked, &window, [&window] {
        StatusPane* pane = window.rzstspnversion;
        report(QStringLiteral("pane=") + pane->text());
        if (pane->cursor().shape() == Qt::PointingHandCursor)
            Q_EMIT pane->clicked(); // confirmed through the message box seam; quits when the updater started
        else
            window.close();
    });
}

} // namespace

int main(int argc, char* argv[])
{
    Startup::Hooks hooks;
    hooks.beforeMainWindow = [] {
        MessageBox::setInterceptor([](const MessageBox::Shown& box) {
            QFile file(ProgramFolder::file(QStringLiteral("message-boxes.txt")));
            if (file.open(QIODevice::Append))
                file.write(box.text.toUtf8() + '\n');
            return true;
        });
    };
    hooks.mainWindowShown = answerTheVersionPane;
    return Startup::run(argc, argv, hooks);
}
