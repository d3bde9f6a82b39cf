#include "platform/ThreadPriority.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace ThreadPriority {

namespace {
#ifdef Q_OS_LINUX
// On Linux the nice value belongs to each thread: "who" is the thread's own id.
id_t threadId()
{
    return static_cast<id_t>(::syscall(SYS_gettid));
}
#endif
constexpr int BackgroundNice = 10;
} // namespace

void lowerForBackgroundWork()
{
#ifdef Q_OS_LINUX
    // A thread may raise its nice value without privileges; failure leaves it as it was.
    if (currentNice() < BackgroundNice)
        ::setpriority(PRIO_PROCESS, threadId(), BackgroundNice);
#endif
}

int currentNice()
{
#ifdef Q_OS_LINUX
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, threadId());
    return errno == 0 ? nice : 0;
#else
    return 0;
#endif
}

} // namespace ThreadPriority
