#pragma once

#include <functional>

// Work that runs on a thread of its own and ends on its own: its owner does
// not wait for it (a window's thread must not), the program's end does.
// Used for work that may take tens of milliseconds for no reason of the
// owner's: a count that was stopped, the closing of a connection to a file
// replaced meanwhile (the system frees the file's cached pages then).
namespace DetachedThreads {

// Runs work on a new thread that nothing joins; work catches what it may
// raise (an exception that leaves a thread ends the program). Raises
// std::system_error when no thread can be started; work has then not run.
void start(std::function<void()> work);

// Waits up to timeoutMs for every thread started here to end; true when
// none is left.
bool waitForAll(int timeoutMs);

} // namespace DetachedThreads
