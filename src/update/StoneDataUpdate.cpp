#include "update/StoneDataUpdate.h"

#include "dovra/DatabaseSchema.h"
#include "dovra/Dovra.h"
#include "dovra/ShippedCatalogue.h"
#include "dovra/StoneNameIndex.h"
#include "platform/DataLocation.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramTexts.h"
#include "ui/MessageBox.h"
#include "ui/ModalDialogs.h"
#include "ui/WindowLinks.h"
#include "update/StoneCatalogueCheck.h"
#include "update/UpdateLog.h"
#include "updatecore/FileReplace.h"
#include "updatecore/StonePackage.h"
#include "updatecore/StreamingDownload.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

namespace StoneDataUpdate {

Downloaded download(const QUrl& url, const QString& programFolder, const Progress& progress,
                    const std::atomic_bool* cancel)
{
    Downloaded d;
    const QString package = programFolder + QStringLiteral("Stones.rar.download");
    // Beside the catalogue, so that it can be renamed into place.
    d.unpackedFile = programFolder + DatabaseSchema::stoneDataFile() + QStringLiteral(".download");
    QDir().mkpath(QFileInfo(d.unpackedFile).absolutePath());
    {
        QFile file(package);
        if (!file.open(QIODevice::WriteOnly)) {
            d.error = QStringLiteral("%1 could not be written: %2")
                          .arg(QDir::toNativeSeparators(package), file.errorString());
            return d;
        }
        StreamingDownload::Options options;
        options.cancel = cancel;
        options.maxBytes = StonePackage::DefaultMaxContentBytes;
        options.workBegin = progress.begin;
        options.work = progress.work;
        options.workEnd = progress.end;
        const StreamingDownload::Result got = StreamingDownload::get(url, file, options);
        if (!got.ok || !file.flush()) {
            file.close();
            QFile::remove(package);
            d.error = ProgramTexts::text(QStringLiteral("StoneDataNotDownloaded"))
                          .arg(got.ok ? file.errorString() : got.error);
            return d;
        }
    }
    {
        QFile in(package);
        QFile out(d.unpackedFile);
        StonePackage::Result unpacked;
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            unpacked.error = in.isOpen() ? out.errorString() : in.errorString();
        else
            unpacked = StonePackage::unpack(in, out, StonePackage::DefaultMaxContentBytes, cancel);
        if (unpacked.ok && !out.flush()) {
            unpacked.ok = false;
            unpacked.error = out.errorString();
        }
        out.close();
        in.close();
        QFile::remove(package);
        if (!unpacked.ok) {
            QFile::remove(d.unpackedFile);
            d.error = unpacked.cancelled ? ProgramTexts::text(QStringLiteral("StoneDataCancelled"))
                                         : ProgramTexts::text(QStringLiteral("StoneDataDamaged")).arg(unpacked.error);
            return d;
        }
    }
    d.stones = StoneCatalogueCheck::countStones(d.unpackedFile, &d.notCatalogueReason, cancel);
    if (cancel && cancel->load()) {
        // A check cut short says nothing about the file: it is not kept as "Stones" either.
        QFile::remove(d.unpackedFile);
        d.error = ProgramTexts::text(QStringLiteral("StoneDataCancelled"));
        return d;
    }
    d.isCatalogue = d.stones >= 0;
    if (d.isCatalogue) {
        // Checked and whole on the disk: should the program end before the swap, the next start installs it.
        const QString waiting = programFolder + waitingFile();
        QString why;
        if (!FileReplace::syncFile(d.unpackedFile) || !FileReplace::replace(d.unpackedFile, waiting, &why)) {
            QFile::remove(d.unpackedFile);
            d.error = QStringLiteral("The stone data could not be saved: %1").arg(why);
            return d;
        }
        FileReplace::syncFolder(QFileInfo(waiting).absolutePath());
        d.unpackedFile = waiting;
    }
    d.ok = true;
    return d;
}

QString waitingFile()
{
    return DatabaseSchema::stoneDataFile() + QStringLiteral(".waiting");
}

Installed installLeftOver(const QString& programFolder)
{
    Installed r;
    const QString waiting = programFolder + waitingFile();
    if (!QFileInfo::exists(waiting))
        return r;
    Downloaded d;
    d.unpackedFile = waiting;
    // Checked when it was downloaded; checked again, as the disk may have changed it since.
    d.stones = StoneCatalogueCheck::countStones(waiting, &d.notCatalogueReason);
    if (d.stones < 0) {
        QFile::remove(waiting);
        r.message = QStringLiteral("The stone data downloaded earlier was not installed: %1").arg(d.notCatalogueReason);
        return r;
    }
    d.ok = true;
    d.isCatalogue = true;
    r = install(d, programFolder);
    if (r.ok)
        ShippedCatalogue::recordUserCopy();
    return r;
}

Installed install(const Downloaded& downloaded, const QString& programFolder)
{
    Installed r;
    QString why;
    if (!downloaded.isCatalogue) {
        // Kept as the file the package always gave; the catalogue is not touched.
        if (!FileReplace::replace(downloaded.unpackedFile, programFolder + QStringLiteral("Stones"), &why)) {
            QFile::remove(downloaded.unpackedFile);
            r.message = ProgramTexts::text(QStringLiteral("StoneDataNotSaved")).arg(why);
            return r;
        }
        r.ok = true;
        r.message = ProgramTexts::text(QStringLiteral("StoneDataNotCatalogue")).arg(downloaded.notCatalogueReason);
        return r;
    }
    const QString catalogue = programFolder + DatabaseSchema::stoneDataFile();
    const QString backup = catalogue + QStringLiteral(".backup");
    const bool hadCatalogue = QFileInfo(catalogue).isFile();
    if (hadCatalogue) {
        r.stonesBefore = StoneCatalogueCheck::countStones(catalogue);
        if (!FileReplace::replace(catalogue, backup, &why)) {
            QFile::remove(downloaded.unpackedFile);
            r.message = ProgramTexts::text(QStringLiteral("StoneCatalogueNotReplaced")).arg(why);
            return r;
        }
    }
    if (!FileReplace::replace(downloaded.unpackedFile, catalogue, &why)) {
        if (hadCatalogue)
            FileReplace::replace(backup, catalogue);
        QFile::remove(downloaded.unpackedFile);
        r.message = ProgramTexts::text(QStringLiteral("StoneCatalogueNotReplaced")).arg(why);
        return r;
    }
    r.ok = true;
    r.replacedCatalogue = true;
    r.stonesAfter = downloaded.stones;
    r.message = ProgramTexts::text(QStringLiteral("StoneCatalogueUpdated"))
                    .arg(qMax<qint64>(r.stonesBefore, 0))
                    .arg(r.stonesAfter);
    return r;
}

void finishInMainWindow(const Downloaded& downloaded)
{
    // The catalogue window is the parent of the product windows and their
    // dialogs: while a modal dialog is open, deleting it would pull the window
    // from under the dialog's event loop. The swap waits for the dialog.
    if (downloaded.ok && downloaded.isCatalogue && ModalDialogs::anyOpen()) {
        QTimer::singleShot(SwapRetryMs, qApp, [downloaded] { finishInMainWindow(downloaded); });
        return;
    }
    WindowLinks& links = WindowLinks::instance();
    links.stoneDataDownloadEnded();
    QWidget* parent = links.mainWindow.data();
    if (!downloaded.ok) {
        MessageBox::error(parent, downloaded.error);
        return;
    }
    bool reopen = false;
    if (downloaded.isCatalogue) {
        // The catalogue file is never replaced while it is open.
        reopen = links.requestCloseCatalogue();
        Dovra::closeDatabases();
    }
    const Installed installed = install(downloaded, DataLocation::writeRoot());
    if (installed.replacedCatalogue) {
        ShippedCatalogue::recordUserCopy();
        // The new catalogue's search index is built from now on, not from
        // when its window first searches.
        StoneNameIndex::instance().prepare();
    }
    qCInfo(lcUpdate).noquote() << installed.message;
    if (reopen)
        links.requestShowCatalogue();
    if (installed.ok)
        MessageBox::information(parent, installed.message);
    else
        MessageBox::error(parent, installed.message);
}

} // namespace StoneDataUpdate
