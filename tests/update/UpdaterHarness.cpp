// The updater for the end-to-end upgrade test: the updater's own start
// (UpdaterStartup::run), and "Update immediately" is pressed for the user once
// the window shows. A failed or needless update is written to
// "upgrade-report.txt" and ends it.
#include "platform/ProgramFolder.h"
#include "updater/Tfrmupdate.h"
#include "updater/UpdaterStartup.h"

#include <QFile>
#include <QLabel>
#include <QTimer>

namespace {

void pressUpdate(Tfrmupdate& window)
{
    QObject::connect(&window, &Tfrmupdate::updateFinished, &window, [&window](int outcome) {
        if (outcome == int(UpdateInstaller::Outcome::Installed))
            return;
        QFile file(ProgramFolder::file(QStringLiteral("upgrade-report.txt")));
        if (file.open(QIODevice::Append))
            file.write("updater=" + window.lb_info->text().toUtf8().replace('\n', ' ') + '\n');
        window.close();
    });
    QTimer::singleShot(0, &window, &Tfrmupdate::btn_okClick);
}

} // namespace

int main(int argc, char* argv[])
{
    UpdaterStartup::Hooks hooks;
    hooks.windowShown = pressUpdate;
    return UpdaterStartup::run(argc, argv, hooks);
}
