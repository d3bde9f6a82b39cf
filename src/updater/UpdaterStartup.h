#pragma once

#include "updatecore/InstallJournal.h"

#include <QString>

#include <functional>

class Tfrmupdate;

// The start of the updater `update`, from its command line to the end of its
// event loop. The main program starts it with the argument "tamsker" and its
// own process id, which the installer waits for before it installs; without
// that argument it ends at once. Then: names, style, the program folder as
// current folder, the diagnostic log, the installer's settings, the window,
// the event loop, the log's end.
//
// The updater runs it as it stands; a caller that plays the user's part (the
// upgrade harness) runs the same start and adds its part through the hook.
namespace UpdaterStartup {

struct Hooks
{
    // The updater window, shown, before the event loop runs.
    std::function<void(Tfrmupdate& window)> windowShown;
};

// The line the window opens with after an unfinished install was found
// (why: the journal's own account); empty when there was none.
QString recoveryStatus(InstallJournal::Recovery recovery, const QString& why);

// Runs the updater; returns its exit code.
int run(int& argc, char** argv, const Hooks& hooks = {});

} // namespace UpdaterStartup
