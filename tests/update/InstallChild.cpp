// Runs the whole update into the program folder given as the first argument
// from the portal at the second, trusting the public key file at the fourth
// (the test's publisher), and ends the process at once (_exit, no
// rollback, no clean-up) right after the rename numbered by the third, so that
// a test finds the install half-done as a killed updater leaves it (see
// TestUpdateInstaller::killedInstallIsUndone).
#include "updatecore/UpdateInstaller.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: update-install-child <program folder> <portal url> <rename> <key file>\n");
        return 2;
    }
    QFile key(QString::fromLocal8Bit(argv[4]));
    if (!key.open(QIODevice::ReadOnly))
        return 2;
    const int stopAt = QString::fromLocal8Bit(argv[3]).toInt();
    UpdateInstaller::Settings settings;
    settings.programFolder = QString::fromLocal8Bit(argv[1]);
    settings.baseUrl = QString::fromLocal8Bit(argv[2]);
    settings.pauseMs = 0;
    settings.timeoutMs = 5000;
    settings.startProgram = false;
    settings.publicKeyFile = key.readAll();
    settings.afterRename = [stopAt](int rename) {
        if (rename == stopAt)
            ::_exit(3);
    };
    UpdateInstaller installer(settings);
    const UpdateInstaller::Outcome outcome = installer.run();
    std::printf("finished %d %s\n", int(outcome), qPrintable(installer.failure()));
    return 0;
}
