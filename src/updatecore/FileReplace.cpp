/*
 * Replaces files by renaming over them, and flushes files and folders to disk so that those
 * renames survive a power cut. copyOver builds on the other steps: it copies into a temporary
 * file, flushes it with flushToDisk, then moves it into place with replace. syncFolder flushes a
 * folder and then reports it to an observer that setFolderSyncObserver installs. One mutex guards
 * that observer for both functions.
 */
#include "updatecore/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <system_error>

namespace {
// Held both while the observer is set and while syncFolder calls it, so a new observer never
// replaces one that is running.
QMutex observerMutex;
// A function-local static, so the observer exists from its first use whatever order static objects
// are initialised in.
std::function<void(const QString&)>& folderSyncObserver()
{
    static std::function<void(const QString&)> observer;
    return observer;
}
} // namespace

namespace FileReplace {

bool replace(const QString& from, const QString& to, QString* error)
{
    std::error_code ec;
    // UTF-16 paths keep names that lie outside the local 8-bit encoding. The error_code overload
    // reports failure through ec instead of throwing.
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()),
                            ec);
    if (ec) {
        if (error)
            *error = QStringLiteral("%1 could not be moved to %2: %3")
                         .arg(from, to, QString::fromLocal8Bit(ec.message().c_str()));
        return false;
    }
    return true;
}

bool copyOver(const QString& source, const QString& target, QString* error, const QString& permissionsFrom)
{
    const QString temporary = target + QStringLiteral(".updating");
    // A leftover .updating file from an interrupted earlier copy is discarded before a new one is
    // written.
    QFile::remove(temporary);
    QFile in(source);
    QFile out(temporary);
    // Every failure path closes and deletes the temporary, so the target stays untouched and no
    // partial copy remains.
    auto fail = [&](const QString& why) {
        out.close();
        QFile::remove(temporary);
        if (error)
            *error = why;
        return false;
    };
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1 could not be read: %2").arg(source, in.errorString()));
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("%1 could not be written: %2").arg(temporary, out.errorString()));
    QByteArray piece;
    // Copies in 1 MiB pieces. read returns an empty piece both at the end and on an error, so the
    // error state is checked after the loop.
    while (!(piece = in.read(1024 * 1024)).isEmpty()) {
        if (out.write(piece) != piece.size())
            return fail(QStringLiteral("%1 could not be written: %2").arg(temporary, out.errorString()));
    }
    if (in.error() != QFileDevice::NoError)
        return fail(QStringLiteral("%1 could not be read: %2").arg(source, in.errorString()));
    // Keep the program's own permission bits (an executable stays executable).
    const QFileInfo model(permissionsFrom);
    // Owner read and write are always added on top of the model's bits: a model with 0555 gives a
    // copy with 0755.
    out.setPermissions((model.isFile() ? model.permissions() : in.permissions()) | QFileDevice::ReadOwner |
                       QFileDevice::WriteOwner);
    // Flushed before it is closed and renamed, so the renamed target never names content that is
    // still only in memory.
    if (!flushToDisk(out))
        return fail(QStringLiteral("%1 could not be written: %2").arg(temporary, out.errorString()));
    out.close();
    QString why;
    if (!replace(temporary, target, &why))
        return fail(why);
    return true;
}

bool flushToDisk(QFile& file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    // FlushFileBuffers needs the native handle behind the C runtime descriptor that QFile::handle
    // returns.
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()))) != 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

bool syncFile(const QString& path)
{
    QFile file(path);
    // Windows flushes only a file open for writing.
    if (!file.open(QIODevice::ReadWrite))
        return false;
    return flushToDisk(file);
}

bool syncFolder(const QString& folder)
{
#ifdef Q_OS_WIN
    // Nothing is flushed here. Success only means the folder exists, and the observer is still
    // told.
    const bool synced = QFileInfo(folder).isDir();
#else
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
#endif
    // The observer runs on the calling thread with the lock held, and only after a successful
    // sync.
    QMutexLocker lock(&observerMutex);
    if (synced && folderSyncObserver())
        folderSyncObserver()(QDir::cleanPath(folder));
    return synced;
}

void setFolderSyncObserver(std::function<void(const QString& folder)> observer)
{
    QMutexLocker lock(&observerMutex);
    folderSyncObserver() = std::move(observer);
}

} // namespace FileReplace
