#pragma once

// Background work that may take seconds of processor time (the search
// index's build) runs below the threads a user waits on: the windows' own
// thread, a count the window shows next, a picture download. On a busy
// machine it then yields to them instead of taking its equal share.
namespace ThreadPriority {

// Lowers the calling thread's scheduling priority (a nice value of 10 on
// Linux, which the threads it starts afterwards inherit); does nothing where
// that cannot be done. Call it first on a thread of background work.
void lowerForBackgroundWork();

// The calling thread's nice value (0 unless lowered); 0 where there is none.
int currentNice();

} // namespace ThreadPriority
