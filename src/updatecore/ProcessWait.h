#pragma once

#include <QtGlobal>

#include <atomic>

// Waiting for another process of this system (the main program, which hands
// the updater its process id and then quits) to end.
namespace ProcessWait {

// True while the process exists and has not ended (an ended process that its
// parent has not yet collected counts as ended).
bool isRunning(qint64 pid);

// Waits up to timeoutMs for the process to end. True when it has ended.
bool waitForEnd(qint64 pid, int timeoutMs, const std::atomic_bool* cancel = nullptr);

} // namespace ProcessWait
