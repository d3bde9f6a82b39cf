#include "platform/RecycleBin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace RecycleBin {

bool remove(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;
    if (QFile::moveToTrash(path))
        return true;
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

} // namespace RecycleBin
