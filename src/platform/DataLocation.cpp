#include "platform/DataLocation.h"

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
struct State
{
    QMutex mutex;
    int override = qEnvironmentVariableIntValue("VARNELLE_PROGRAM_READONLY") == 1 ? 0 : -1;
    int decided = -1;   // the tried answer, once tried
    QString decidedFor; // the program folder it was tried in
    QString userOverride;
    QSet<QString> seeded; // cache folders linked this run
};

State& state()
{
    static State s;
    return s;
}

QString withSlash(QString folder)
{
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString cleanRelative(QString relative)
{
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return relative;
}

// A file created and removed in the folder: the only answer that holds for
// read-only mounts and access lists as well as for permissions.
bool canCreateFileIn(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral(".varnelle-write-XXXXXX"));
    return probe.open();
}

bool writableLocked(State& s)
{
    if (s.override >= 0)
        return s.override == 1;
    const QString program = ProgramFolder::path();
    if (s.decided < 0 || s.decidedFor != program) {
        s.decided = canCreateFileIn(program) ? 1 : 0;
        s.decidedFor = program;
    }
    return s.decided == 1;
}

QString userFolderLocked(const State& s)
{
    if (!s.userOverride.isEmpty())
        return withSlash(s.userOverride);
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}
} // namespace

namespace DataLocation {

bool isProgramFolderWritable()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return writableLocked(s);
}

void setWritableOverride(int writable)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.override = writable < 0 ? -1 : (writable ? 1 : 0);
    s.decided = -1;
    s.seeded.clear();
}

QString userFolder()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return userFolderLocked(s);
}

void setUserFolderOverride(const QString& folder)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.userOverride = folder;
    s.seeded.clear();
}

QString writeRoot()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return writableLocked(s) ? ProgramFolder::path() : userFolderLocked(s);
}

QString writeFile(const QString& relative)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (writableLocked(s))
        return ProgramFolder::file(relative);
    const QString file = userFolderLocked(s) + cleanRelative(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    return file;
}

QString writeFolder(const QString& relative)
{
    QString folder = cleanRelative(relative);
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (writableLocked(s))
        return ProgramFolder::path() + folder;
    const QString path = userFolderLocked(s) + folder;
    QDir().mkpath(path);
    return path;
}

QString readFile(const QString& relative)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (!writableLocked(s)) {
        const QString users = userFolderLocked(s) + cleanRelative(relative);
        if (QFileInfo::exists(users))
            return users;
    }
    return ProgramFolder::file(relative);
}

QString cacheFolder(const QString& relative)
{
    QString folder = cleanRelative(relative);
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (writableLocked(s))
        return ProgramFolder::path() + folder;
    const QString cache = userFolderLocked(s) + folder;
    if (s.seeded.contains(cache))
        return cache;
    QDir().mkpath(cache);
    const QDir shipped(ProgramFolder::path() + folder);
    const QStringList files = shipped.entryList(QDir::Files | QDir::Readable);
    for (const QString& name : files) {
        const QString target = cache + name;
        // QFileInfo::exists follows links: a dangling link (a shipped file
        // gone with an upgrade) is replaced as well.
        if (QFileInfo::exists(target))
            continue;
        QFile::remove(target);
        const QString source = shipped.filePath(name);
        if (!QFile::link(source, target))
            QFile::copy(source, target); // where links are not available
    }
    s.seeded.insert(cache);
    return cache;
}

QString pictureCacheRoot()
{
    cacheFolder(QStringLiteral("picture/"));
    cacheFolder(QStringLiteral("country/"));
    return writeRoot();
}

} // namespace DataLocation
