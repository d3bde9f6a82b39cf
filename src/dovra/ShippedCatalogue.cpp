#include "dovra/ShippedCatalogue.h"

#include "dovra/DatabaseSchema.h"
#include "dovra/DovraLog.h"
#include "platform/DataLocation.h"
#include "platform/ProgramFolder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

namespace {

QString shippedFile()
{
    return ProgramFolder::file(DatabaseSchema::stoneDataFile());
}

QString usersCopy()
{
    return DataLocation::userFolder() + DatabaseSchema::stoneDataFile();
}

QString stampOf(const QFileInfo& info)
{
    return QStringLiteral("%1:%2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
}

bool writeStamp(const QString& stamp)
{
    QSaveFile file(ShippedCatalogue::stampFile());
    return file.open(QIODevice::WriteOnly) && file.write(stamp.toUtf8()) == stamp.toUtf8().size() && file.commit();
}

} // namespace

namespace ShippedCatalogue {

QString stamp()
{
    const QFileInfo info(shippedFile());
    return info.isFile() ? stampOf(info) : QString();
}

QString stampFile()
{
    return DataLocation::userFolder() + DatabaseSchema::stoneDataFile() + QStringLiteral(".shipped");
}

void recordUserCopy()
{
    if (DataLocation::isProgramFolderWritable())
        return;
    if (!writeStamp(stamp()))
        qCWarning(lcDovra).noquote() << "The stamp of the shipped catalogue could not be written:" << stampFile();
}

bool preferNewer()
{
    if (DataLocation::isProgramFolderWritable())
        return false;
    const QFileInfo copy(usersCopy());
    const QFileInfo shipped(shippedFile());
    // With no shipped catalogue the user's copy is the only one.
    if (!copy.isFile() || !shipped.isFile())
        return false;
    QFile recordedFile(stampFile());
    bool newer = false;
    if (recordedFile.open(QIODevice::ReadOnly)) {
        newer = QString::fromUtf8(recordedFile.readAll()) != stampOf(shipped);
        recordedFile.close();
    } else if (shipped.lastModified() > copy.lastModified()) {
        newer = true;
    } else {
        writeStamp(stampOf(shipped));
    }
    if (!newer)
        return false;
    const QString backup = usersCopy() + QStringLiteral(".backup");
    QFile::remove(backup);
    if (!QFile::rename(usersCopy(), backup)) {
        qCWarning(lcDovra).noquote() << "The downloaded catalogue could not be set aside:" << usersCopy();
        return false;
    }
    QFile::remove(stampFile());
    qCInfo(lcDovra).noquote() << "The installation ships a newer catalogue than the one downloaded; it is used now";
    return true;
}

} // namespace ShippedCatalogue
