/*
 * Runs one picture set on its own thread: resolves a source and a picture column for each listed
 * field, then makes three passes over the working copy's records. The first pass stores local
 * pictures and hands missing files to the shared download pool through at most PoolSize slots,
 * queuing the rest. The wait loop serves reports as they arrive and refills the slots, and the
 * final pass fills every column still empty. Each access to the copy locks Imbrel::ACS for that
 * call only, and every exit from run() joins outstanding downloads before the end flag is set.
 */
#include "imbrel/TPicSetThread.h"

#include "imbrel/Imbrel.h"
#include "imbrel/ImbrelLog.h"
#include "imbrel/Mothe.h"
#include "imbrel/PicSetDownload.h"
#include "imbrel/PicSetDownloadPool.h"
#include "platform/ClientDataSet.h"
#include "platform/DataLocation.h"
#include "platform/ProgramFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QUuid>

#include <utility>

namespace {

const QString NoPhoto = QStringLiteral("Nophoto.jpg");
constexpr int ScanPauseMs = 50; // longest wait for a report before the stop request is checked again

// Braced, upper-case UUID that is passed to every download of the set and published as
// Imbrel::GlobalTaskGuid.
QString makeGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// Accepts one to four ASCII digits only: "49" passes, while "12345", "4a" and "" are refused, so a
// country reference can only name a plain numbered file.
bool isCountryNumber(const QString& id)
{
    if (id.isEmpty() || id.size() > 4)
        return false;
    for (const QChar c : id) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Log label for a record; row is the 0-based index, so the first record is "Record 0".
QString record(int row)
{
    return QStringLiteral("Record ") + QString::number(row);
}

} // namespace

TPicSetThread::TPicSetThread(std::shared_ptr<ClientDataSet> Cds, const QString& UrlField, bool Online,
                             std::shared_ptr<std::atomic_bool> ThreadEnd, QObject* parent)
    : QThread(parent), TaskGuid(makeGuid()), ACds(std::move(Cds)), AUrlField(UrlField), AOnline(Online),
      AThreadEnd(std::move(ThreadEnd)), m_programFolder(DataLocation::pictureCacheRoot()),
      m_reports(std::make_shared<QSemaphore>())
{
    ImbrelLog::message(QStringLiteral("Enter Imbrel.dll::TPicSetThread.Create"));
    {
        QMutexLocker lock(&Imbrel::ACS);
        Imbrel::GlobalTaskGuid = TaskGuid;
    }
    ImbrelLog::note(QStringLiteral("TPicSetThread.Create GUID:") + TaskGuid);
    Imbrel::workerCreated(this);
    ImbrelLog::message(QStringLiteral("Exit Imbrel.dll::TPicSetThread.Create"));
}

TPicSetThread::~TPicSetThread()
{
    // Joins the run before unregistering, so the worker is never reported destroyed while run()
    // may still touch shared state.
    wait();
    Imbrel::workerDestroyed(this);
}

void TPicSetThread::requestStop()
{
    m_stop = true;
    // Also makes a no-photo fetch that is running in the first pass give up, through the limits it
    // was handed.
    m_cancelDownloads = true;
    m_reports->release(); // wake the waiting loop at once
}

void TPicSetThread::checkStop() const
{
    // Thrown rather than returned, so a stop unwinds out of any pass straight to run()'s catch,
    // skipping the remaining passes but not the cleanup.
    if (m_stop.load())
        throw Stopped();
}

void TPicSetThread::run()
{
    bool normalEnd = false;
    ImbrelLog::message(QStringLiteral("Enter Imbrel.dll::TPicSetThread.Execute"));
    try {
        // Splits the field list and drops blanks: "Photo, CountryID,," yields ["Photo",
        // "CountryID"]; PicList[i], m_sourceColumns[i] and m_pictureColumns[i] then describe the
        // same field.
        for (const QString& name : AUrlField.split(QLatin1Char(','))) {
            if (!name.trimmed().isEmpty())
                PicList << name.trimmed();
        }
        ThreadPool.fill(nullptr, PoolSize);
        m_lateLogged.fill(false, PoolSize);
        ImbrelLog::message(QStringLiteral("PicList.Count: ") + QString::number(PicList.size()));
        for (int i = 0; i < PicList.size(); ++i) {
            {
                QMutexLocker lock(&Imbrel::ACS);
                ImageUtil::SetDstAllFieldCanEdit(*ACds, PicList[i]);
                const int source = ACds->fieldIndex(PicList[i]);
                // A missing source field aborts the run before any pass; the cleanup after the
                // catch still runs.
                if (source < 0)
                    throw DataSetError(QStringLiteral("Field '%1' not found").arg(PicList[i]));
                m_sourceColumns << source;
                m_pictureColumns << ACds->fieldIndex(PicList[i] + QStringLiteral("_Pic"));
            }
            ImbrelLog::message(QStringLiteral("PicList No:%1 Value:%2").arg(i).arg(PicList[i]));
        }
        moveTo(0);
        firstPass();
        waitForDownloads();
        finalPass();
        normalEnd = true;
    } catch (const Stopped&) {
        ImbrelLog::note(QStringLiteral("TPicSetThread stopped on request"));
    } catch (const std::exception& e) {
        ImbrelLog::error(QStringLiteral("TPicSetThread.Execute ") + QString::fromUtf8(e.what()));
    } catch (...) {
        ImbrelLog::error(QStringLiteral("TPicSetThread.Execute failed"));
    }

    // End of the run, on every path: downloads still in flight give up and
    // are joined; the copy is left between records.
    m_cancelDownloads = true;
    // Queued downloads were never submitted, so dropping them is enough; only the slotted ones
    // need cancelling and joining.
    m_waiting.clear();
    releaseAllSlots();
    {
        QMutexLocker lock(&Imbrel::ACS);
        if (ACds->isActive() && !ACds->isEmpty())
            ACds->first();
        Imbrel::CanEdit = true;
    }
    // Set only after the last store and after every download has been joined, so a reader that
    // sees true can take the copy as complete.
    AThreadEnd->store(true);
    if (normalEnd)
        ImbrelLog::message(QStringLiteral("Exit Imbrel.dll::TPicSetThread.Execute"));
}

// ------------------------------------------------------------------ passes

void TPicSetThread::firstPass()
{
    int rows;
    {
        QMutexLocker lock(&Imbrel::ACS);
        rows = ACds->recordCount();
    }
    for (int row = 0; row < rows; ++row) {
        for (int i = 0; i < PicList.size(); ++i) {
            const QString& name = PicList[i];
            const QString text = columnText(row, m_sourceColumns[i]);
            // Only the local-path branch fills holder; every other branch stores empty bytes,
            // which the later passes treat as empty and fill.
            bool storeHolder = false;
            JpegPicture holder;
            Place place;
            QString local;
            // A reference naming the program folder, with backslashes read as slashes, is taken as
            // a local file and never downloaded; a path outside the two cache folders gets that
            // folder's no-photo picture instead.
            if (QString(text).replace(QLatin1Char('\\'), QLatin1Char('/')).contains(m_programFolder)) {
                place.SavePath = folderOf(name);
                if (isLocalPicturePath(text, &local)) {
                    place.FileName = QFileInfo(local).fileName();
                    holder = pictureOrNoPhoto(local, place.SavePath);
                } else {
                    ImbrelLog::note(record(row) + QStringLiteral(" FileName:") + text +
                                    QStringLiteral(" refused: outside the picture folders."));
                    place.FileName = NoPhoto;
                    holder = pictureOrNoPhoto(place.SavePath + NoPhoto, place.SavePath);
                }
                storeHolder = true;
            } else {
                place = derivePlace(name, text);
                // missing stays false for an empty FileName, so the branches below separate
                // refused, present, downloadable, offline and empty references in that order.
                const bool missing = !place.FileName.isEmpty() && !QFileInfo::exists(place.SavePath + place.FileName);
                if (place.refused) {
                    ImbrelLog::note(record(row) + QStringLiteral(" FileName:") + text +
                                    QStringLiteral(" refused: outside the picture folders."));
                } else if (!place.FileName.isEmpty() && !missing) {
                    ImbrelLog::note(record(row) + QStringLiteral(" FileName:") + place.FileName +
                                    QStringLiteral(" File Exists Already."));
                } else if (!place.FileName.isEmpty() && AOnline && !place.PicPath.isEmpty()) {
                    ImbrelLog::note(record(row) + QStringLiteral(" FileName:") + place.FileName +
                                    QStringLiteral(" File NOT Exists, Prepare Download. ThreadID=") +
                                    QString::number(m_started.load()));
                    // Downloads only in online mode and only with a portal path to fetch from;
                    // queueDownload may still skip it as a duplicate.
                    queueDownload(Download{name, row, place});
                } else if (!place.FileName.isEmpty()) {
                    ImbrelLog::note(record(row) + QStringLiteral(" FileName:") + place.FileName +
                                    QStringLiteral(" File NOT Exists, But OFF OFFLINE!"));
                    // Only the logged file name changes; the final pass gives this column the
                    // no-photo picture.
                    place.FileName = NoPhoto;
                } else {
                    place.FileName = NoPhoto;
                    place.PicPath = QStringLiteral("Picture/Nophoto.jpg");
                    // An empty reference makes sure the folder's Nophoto.jpg exists, asking
                    // SaveImage for it otherwise; a failure is only logged, and the later fallback
                    // still applies.
                    if (!QFileInfo::exists(place.SavePath + NoPhoto)) {
                        SaveImageLimits limits;
                        limits.cancel = &m_cancelDownloads;
                        try {
                            SaveImage(place.PicPath, place.SavePath, place.FileName, limits);
                        } catch (const std::exception& e) {
                            ImbrelLog::error(record(row) + QStringLiteral(" Nophoto.jpg ") +
                                             QString::fromUtf8(e.what()));
                        }
                    }
                }
            }
            checkStop();
            QByteArray AValue;
            if (storeHolder) {
                ImbrelLog::message(record(row) + QStringLiteral(" Filename:") + place.SavePath + place.FileName);
                ImageUtil::SavePicture(&holder, AValue);
            }
            store(row, m_pictureColumns[i], AValue,
                  record(row) + QStringLiteral(" FileName:") + place.FileName + QStringLiteral(" DataLen=") +
                      QString::number(AValue.size()));
            checkStop();
        }
        // Advances the cursor so the copy's current record follows the pass; after the last row
        // moveTo leaves it in place.
        moveTo(row + 1);
    }
}

void TPicSetThread::waitForDownloads()
{
    ImbrelLog::note(QStringLiteral("Begin Waiting Download.."));
    int rows;
    {
        QMutexLocker lock(&Imbrel::ACS);
        rows = ACds->recordCount();
    }
    for (;;) {
        checkStop();
        // The loop may end only when nothing waits for a slot and no slotted download is still
        // running; reported ones are served below in the same round.
        bool allReported = m_waiting.empty();
        for (int slot = 0; slot < PoolSize; ++slot) {
            const PicSetDownload* download = ThreadPool[slot].get();
            if (download && download->report() == PicSetDownload::Running) {
                allReported = false;
                // Logs each running download past row 17 once per slot occupancy; startDownload
                // clears the mark when the slot is reused.
                if (download->RowNo > 17 && !m_lateLogged[slot]) {
                    m_lateLogged[slot] = true;
                    ImbrelLog::error(QStringLiteral("Error On Thread %1 ROWID:%2").arg(slot).arg(download->RowNo));
                }
            }
        }
        // Reports are served in record order, not arrival order; serveReport empties the slot, so
        // each report is served once.
        for (int row = 0; row < rows; ++row) {
            for (int slot = 0; slot < PoolSize; ++slot) {
                const PicSetDownload* download = ThreadPool[slot].get();
                if (!download || download->RowNo != row || download->report() == PicSetDownload::Running)
                    continue;
                try {
                    serveReport(slot);
                } catch (const std::exception& e) {
                    ImbrelLog::error(QStringLiteral("List Thread Error!!! ") + QString::fromUtf8(e.what()));
                }
            }
        }
        // Downloads beyond the pool take the slots that have just come free.
        for (int slot = 0; slot < PoolSize && !m_waiting.empty(); ++slot) {
            if (!ThreadPool[slot]) {
                // Starting a queued download after allReported was computed cannot end the loop
                // early: allReported is only true when the queue was already empty.
                startDownload(slot, m_waiting.front());
                m_waiting.pop_front();
            }
        }
        if (allReported)
            break;
        // Waits for the next report or a stop, at most ScanPauseMs; surplus permits from earlier
        // reports only cause an extra scan.
        m_reports->tryAcquire(1, ScanPauseMs);
    }
    ImbrelLog::note(QStringLiteral("End Waiting Download.."));
}

void TPicSetThread::serveReport(int slot)
{
    // Everything needed is copied out first, because releaseSlot drops the slot's reference, which
    // may be the last one to the download.
    const PicSetDownload* download = ThreadPool[slot].get();
    const int row = download->RowNo;
    const QString field = download->PicListValue;
    const bool succeeded = download->report() == PicSetDownload::Succeeded;
    const QString target = download->SavePath + download->FileName;
    if (succeeded) {
        ImbrelLog::note(QStringLiteral("%1 Download Succ LoadImage. ThreadPool[%2] := nil").arg(record(row)).arg(slot));
    } else {
        ++li_flg;
        ImbrelLog::error(QStringLiteral("Record %1 Download ERROR LoadImage").arg(slot));
    }
    // The download has already reported, so this only empties the slot; nothing is cancelled or
    // waited for.
    releaseSlot(slot);
    if (succeeded)
        serveSharers(row, target);
    for (int i = 0; i < PicList.size(); ++i) {
        // A failure gives the no-photo picture to its own column only: another
        // column of the record may still be on its way.
        if (!succeeded && PicList[i] != field)
            continue;
        if (!columnEmpty(row, m_pictureColumns[i]))
            continue;
        const Place place = derivePlace(PicList[i], columnText(row, m_sourceColumns[i]));
        QString path;
        if (succeeded) {
            // On success any empty column of this record whose file is now present is filled; a
            // column still lacking its file waits for its own report or the final pass.
            if (place.refused || place.FileName.isEmpty() || !QFileInfo::exists(place.SavePath + place.FileName))
                continue;
            path = place.SavePath + place.FileName;
        } else {
            path = place.SavePath + NoPhoto;
        }
        const JpegPicture holder = pictureOrNoPhoto(path, place.SavePath);
        QByteArray AValue;
        ImageUtil::SavePicture(&holder, AValue);
        store(row, m_pictureColumns[i], AValue,
              QStringLiteral("%1 FileName(New):%2 DataLen=%3").arg(record(row), place.FileName).arg(AValue.size()));
    }
    // Sent once per report, whether or not anything was stored.
    Q_EMIT pictureStored();
}

// Matches other records by full cached path, the same key queueDownload used to skip their
// duplicate downloads; columns already holding a picture are left untouched.
void TPicSetThread::serveSharers(int servedRow, const QString& target)
{
    int rows;
    {
        QMutexLocker lock(&Imbrel::ACS);
        rows = ACds->recordCount();
    }
    for (int row = 0; row < rows; ++row) {
        if (row == servedRow)
            continue; // served by the caller
        for (int i = 0; i < PicList.size(); ++i) {
            if (!columnEmpty(row, m_pictureColumns[i]))
                continue;
            const Place place = derivePlace(PicList[i], columnText(row, m_sourceColumns[i]));
            if (place.refused || place.FileName.isEmpty() || place.SavePath + place.FileName != target)
                continue;
            const JpegPicture holder = pictureOrNoPhoto(target, place.SavePath);
            QByteArray AValue;
            ImageUtil::SavePicture(&holder, AValue);
            store(row, m_pictureColumns[i], AValue,
                  QStringLiteral("%1 FileName(New):%2 DataLen=%3").arg(record(row), place.FileName).arg(AValue.size()));
        }
    }
}

void TPicSetThread::finalPass()
{
    ImbrelLog::note(QStringLiteral("Latest Loading.."));
    // The cursor restarts at the first record and again advances one row at a time.
    moveTo(0);
    int rows;
    {
        QMutexLocker lock(&Imbrel::ACS);
        rows = ACds->recordCount();
    }
    for (int row = 0; row < rows; ++row) {
        for (int i = 0; i < PicList.size(); ++i) {
            const bool empty = columnEmpty(row, m_pictureColumns[i]);
            ImbrelLog::note(QStringLiteral("abcdef:") +
                            (empty ? QStringLiteral("(empty)") : QStringLiteral("(picture)")));
            if (!empty)
                continue;
            ImbrelLog::note(QStringLiteral("abcdefjhhh:"));
            const Place place = derivePlace(PicList[i], columnText(row, m_sourceColumns[i]));
            // Only empty columns reach here, so pictures stored earlier survive; a refused or
            // missing file makes present false and the folder's no-photo picture is used.
            const bool present =
                !place.refused && !place.FileName.isEmpty() && QFileInfo::exists(place.SavePath + place.FileName);
            const QString path = present ? place.SavePath + place.FileName : place.SavePath + NoPhoto;
            const JpegPicture holder = pictureOrNoPhoto(path, place.SavePath);
            QByteArray AValue;
            ImageUtil::SavePicture(&holder, AValue);
            store(row, m_pictureColumns[i], AValue,
                  QStringLiteral("%1 FileName(New):%2 DataLen=%3").arg(record(row), place.FileName).arg(AValue.size()));
        }
        moveTo(row + 1);
    }
}

// ------------------------------------------------------------------ downloads

void TPicSetThread::queueDownload(const Download& download)
{
    // Several records naming the same picture share one download; its report
    // serves them all.
    const QString target = download.place.SavePath + download.place.FileName;
    // m_fetching is never emptied during the run, so a file is requested at most once per set,
    // even when its download failed.
    if (m_fetching.contains(target)) {
        ImbrelLog::note(record(download.row) + QStringLiteral(" FileName:") + download.place.FileName +
                        QStringLiteral(" is already being downloaded."));
        return;
    }
    m_fetching.insert(target);
    // Takes the lowest free slot; with all PoolSize slots busy, the download waits in m_waiting
    // for waitForDownloads to start it.
    for (int slot = 0; slot < PoolSize; ++slot) {
        if (!ThreadPool[slot]) {
            startDownload(slot, download);
            return;
        }
    }
    ImbrelLog::note(record(download.row) + QStringLiteral(" FileName:") + download.place.FileName +
                    QStringLiteral(" waits for a free download slot."));
    m_waiting.push_back(download);
}

void TPicSetThread::startDownload(int slot, const Download& download)
{
    // The download carries m_reports, so its report can wake waitForDownloads.
    auto fetch = std::make_shared<PicSetDownload>(download.field, download.row, TaskGuid, download.place.PicPath,
                                                  download.place.SavePath, download.place.FileName, m_reports);
    ThreadPool[slot] = fetch;
    m_lateLogged[slot] = false;
    // Incremented at submission, so startedDownloads() counts every submitted download, whatever
    // its outcome.
    ++m_started;
    ++ThreadCount;
    PicSetDownloadPool::instance().submit(fetch);
}

void TPicSetThread::releaseSlot(int slot)
{
    // The slot is emptied before any waiting, so it ends up free on every path; a null or already
    // reported slot needs nothing more.
    const std::shared_ptr<PicSetDownload> download = std::exchange(ThreadPool[slot], nullptr);
    if (!download || download->report() != PicSetDownload::Running)
        return;
    // The end of the run: a download no thread has begun never starts; one in
    // flight gives up at once and is waited for, so nothing of this set is
    // written after its end.
    download->cancel();
    // When withdraw succeeds, no pool thread took the download; otherwise its thread is inside
    // fetch, and the wait lasts until it reports, with no time limit.
    if (!PicSetDownloadPool::instance().withdraw(download))
        download->waitReported(QDeadlineTimer::Forever);
}

void TPicSetThread::releaseAllSlots()
{
    // Every download is told first, so those in flight give up together.
    for (const std::shared_ptr<PicSetDownload>& download : std::as_const(ThreadPool)) {
        if (download)
            download->cancel();
    }
    for (int slot = 0; slot < ThreadPool.size(); ++slot)
        releaseSlot(slot);
}

// ------------------------------------------------------------------ helpers

TPicSetThread::Place TPicSetThread::derivePlace(const QString& field, const QString& text) const
{
    Place place;
    const QString reference = text.trimmed();
    // CountryID, in any letter case, maps " 49 " to the country/ folder, FileName 49.jpg and
    // PicPath Images/Country/49.jpg; an empty reference leaves FileName and PicPath empty.
    if (field.compare(QLatin1String("CountryID"), Qt::CaseInsensitive) == 0) {
        place.SavePath = m_programFolder + QStringLiteral("country/");
        if (reference.isEmpty())
            return place;
        // A non-numeric country reference is refused and named Nophoto.jpg with no PicPath, so it
        // is never downloaded.
        if (!isCountryNumber(reference)) {
            place.refused = true;
            place.FileName = NoPhoto;
            return place;
        }
        place.FileName = reference + QStringLiteral(".jpg");
        // The address the main program fetches the flags from.
        place.PicPath = QStringLiteral("Images/Country/") + place.FileName;
        return place;
    }
    place.SavePath = m_programFolder + QStringLiteral("picture/");
    if (reference.isEmpty())
        return place;
    place.PicPath = ImageUtil::BigPicToSmall(reference);
    place.FileName = ImageUtil::GetFileName(place.PicPath);
    // A reference that is not portal-relative, or whose derived file name is not plain, is refused
    // and its portal path cleared, so no download can use it.
    if (!ImageUtil::IsPortalRelativePath(reference) ||
        (!place.FileName.isEmpty() && !ImageUtil::IsPlainFileName(place.FileName))) {
        place.refused = true;
        place.PicPath.clear();
        place.FileName = NoPhoto;
    }
    return place;
}

QString TPicSetThread::folderOf(const QString& field) const
{
    return m_programFolder + (field.compare(QLatin1String("CountryID"), Qt::CaseInsensitive) == 0
                                  ? QStringLiteral("country/")
                                  : QStringLiteral("picture/"));
}

bool TPicSetThread::isLocalPicturePath(const QString& text, QString* cleaned) const
{
    // cleanPath resolves ".." before the prefix test, so picture/../x.jpg under the folder becomes
    // x.jpg and is refused; the prefix ends in a slash, so a sibling such as picture2/ does not
    // match.
    const QString path = QDir::cleanPath(QString(text.trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const bool inside = path.startsWith(m_programFolder + QStringLiteral("picture/")) ||
                        path.startsWith(m_programFolder + QStringLiteral("country/"));
    // cleaned is written only when the path is inside; on refusal the caller must not read it.
    if (inside)
        *cleaned = path;
    return inside;
}

JpegPicture TPicSetThread::pictureOrNoPhoto(const QString& path, const QString& folder) const
{
    // One picture that cannot be read must not cost the rest of the set its
    // pictures: it gets the no-photo picture of its folder, or the built-in one.
    try {
        const std::optional<JpegPicture> picture = ImageUtil::ChangeToJpg(path);
        if (picture && !picture->isEmpty())
            return *picture;
        ImbrelLog::error(path + QStringLiteral(": no picture"));
    } catch (const std::exception& e) {
        ImbrelLog::error(QString::fromUtf8(e.what()));
    }
    // Skips a second read of the same file when the failing path already was the folder's no-photo
    // picture.
    if (path != folder + NoPhoto) {
        try {
            const std::optional<JpegPicture> picture = ImageUtil::ChangeToJpg(folder + NoPhoto);
            if (picture && !picture->isEmpty())
                return *picture;
        } catch (const std::exception& e) {
            ImbrelLog::error(QString::fromUtf8(e.what()));
        }
    }
    return ImageUtil::BuiltInNoPhoto();
}

QString TPicSetThread::columnText(int row, int column) const
{
    QMutexLocker lock(&Imbrel::ACS);
    return ACds->textAt(row, column);
}

bool TPicSetThread::columnEmpty(int row, int column) const
{
    QMutexLocker lock(&Imbrel::ACS);
    const QVariant value = ACds->valueAt(row, column);
    // Null and zero-length bytes both count as empty, so the empty values stored in the first pass
    // are filled by the later passes.
    return value.isNull() || value.toByteArray().isEmpty();
}

void TPicSetThread::store(int row, int column, const QByteArray& value, const QString& noteText)
{
    {
        QMutexLocker lock(&Imbrel::ACS);
        Imbrel::CanEdit = false;
        // The store posts at once, so the copy is between records again
        // before the lock is released.
        ACds->setValueAt(row, column, value);
        Imbrel::CanEdit = true;
    }
    ImbrelLog::note(noteText);
}

void TPicSetThread::moveTo(int row)
{
    QMutexLocker lock(&Imbrel::ACS);
    // RecNo is 1-based, so row 0 selects record 1; a row at or past the count, as after the last
    // record, leaves the cursor where it is.
    if (row < ACds->recordCount())
        ACds->setRecNo(row + 1);
    Imbrel::CanEdit = true;
}
