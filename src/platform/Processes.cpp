#include "platform/Processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_WIN
#include <tlhelp32.h>
#include <windows.h>
#else
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {
Processes::StartHandler& startHandler()
{
    static Processes::StartHandler h;
    return h;
}
Processes::KillHandler& killHandler()
{
    static Processes::KillHandler h;
    return h;
}

bool nameMatches(const QString& exePath, const QString& name)
{
    if (exePath.isEmpty())
        return false;
    return QFileInfo(exePath).fileName().compare(name, Qt::CaseInsensitive) == 0 ||
           exePath.compare(name, Qt::CaseInsensitive) == 0;
}
} // namespace

namespace Processes {

QString executableName(const QString& baseName)
{
#ifdef Q_OS_WIN
    return baseName + QStringLiteral(".exe");
#else
    return baseName;
#endif
}

bool startProgram(const QString& program, const QStringList& arguments)
{
    if (startHandler())
        return startHandler()(program, arguments);
    return QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
}

QList<qint64> findProcessesByName(const QString& name)
{
    QList<qint64> found;
#ifdef Q_OS_WIN
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (nameMatches(QString::fromWCharArray(entry.szExeFile), name))
            found << qint64(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
#else
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pidText : pids) {
        bool ok = false;
        const qint64 pid = pidText.toLongLong(&ok);
        if (!ok)
            continue;
        const QString base = QStringLiteral("/proc/") + pidText;
        const QString exe = QFile::symLinkTarget(base + QStringLiteral("/exe"));
        QString comm;
        QFile commFile(base + QStringLiteral("/comm"));
        if (commFile.open(QIODevice::ReadOnly))
            comm = QString::fromLocal8Bit(commFile.readAll()).trimmed();
        // /proc/<pid>/comm is cut at 15 characters; the exe link is complete when readable.
        if (nameMatches(exe, name) || (exe.isEmpty() && comm.compare(name, Qt::CaseInsensitive) == 0))
            found << pid;
    }
#endif
    return found;
}

int killProcessByName(const QString& name)
{
    if (killHandler())
        return killHandler()(name);
    int ended = 0;
    const QList<qint64> pids = findProcessesByName(name);
#ifdef Q_OS_WIN
    for (qint64 pid : pids) {
        HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
        if (!process)
            continue;
        if (TerminateProcess(process, 0))
            ++ended;
        CloseHandle(process);
    }
#else
    // Ourselves last, so that every other match is reached first.
    const qint64 self = qint64(::getpid());
    bool includesSelf = false;
    for (qint64 pid : pids) {
        if (pid == self) {
            includesSelf = true;
            continue;
        }
        if (::kill(pid_t(pid), SIGTERM) == 0)
            ++ended;
    }
    if (includesSelf) {
        ++ended;
        ::kill(pid_t(self), SIGTERM);
    }
#endif
    return ended;
}

void setStartHandler(StartHandler handler)
{
    startHandler() = std::move(handler);
}

void setKillHandler(KillHandler handler)
{
    killHandler() = std::move(handler);
}

} // namespace Processes
