/*
 * Tells whether another process is alive and waits for it to end. On Windows it asks a SYNCHRONIZE
 * handle whether the process is signalled; elsewhere it reads the state letter from
 * /proc/<pid>/stat. waitForEnd polls isRunning every 50 ms until the process ends, the deadline
 * passes or cancel is set.
 */
#include "updatecore/ProcessWait.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace ProcessWait {

bool isRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    // A pid that cannot be opened counts as not running.
    if (!process)
        return false;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
#else
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) S ...": the state follows the last ')'.
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return true;
    const char state = line.at(close + 2);
    // Z (zombie) and X (dead) count as ended; any other letter counts as running.
    return state != 'Z' && state != 'X';
#endif
}

bool waitForEnd(qint64 pid, int timeoutMs, const std::atomic_bool* cancel)
{
    QDeadlineTimer deadline(timeoutMs);
    while (isRunning(pid)) {
        if (deadline.hasExpired() || (cancel && cancel->load()))
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace ProcessWait
