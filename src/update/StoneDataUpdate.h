#pragma once

#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>

class QWidget;

// The stone data package, beyond the download: it is streamed to disk,
// unpacked with its length checked, and when the content is a stone catalogue
// this program can open it replaces the catalogue (the old one kept as
// "Data/StoneData.db.backup"); any other content is kept as the file "Stones".
namespace StoneDataUpdate {

struct Downloaded
{
    bool ok = false;
    QString error;        // readable, for the message box, when !ok
    QString unpackedFile; // absolute; waits beside the catalogue
    bool isCatalogue = false;
    qint64 stones = -1; // stones in the new catalogue
    QString notCatalogueReason;
};

struct Progress
{
    std::function<void(qint64 total)> begin;
    std::function<void(qint64 received)> work;
    std::function<void()> end;
};

// Off the main thread: download, unpack and examine. Changes nothing that
// the program uses; on failure nothing is left behind. A catalogue waits as
// waitingFile() until it is installed.
Downloaded download(const QUrl& url, const QString& programFolder, const Progress& progress = {},
                    const std::atomic_bool* cancel = nullptr);

struct Installed
{
    bool ok = false;
    bool replacedCatalogue = false;
    qint64 stonesBefore = -1;
    qint64 stonesAfter = -1;
    QString message; // what the user is told
};

// On the main thread, with the catalogue's database closed by the caller:
// moves the downloaded file into place.
Installed install(const Downloaded& downloaded, const QString& programFolder);

// Where a downloaded and checked catalogue waits to be swapped in, relative
// to the folder it was downloaded below ("Data/StoneData.db.waiting").
QString waitingFile();

// At the start, before anything opens the catalogue: installs a catalogue
// that was downloaded but not swapped in before the program ended (the swap
// waited for a dialog, or the program was closed first). It is checked again;
// one that no longer passes is removed. Installed.ok is false, with an empty
// message, when nothing was waiting.
Installed installLeftOver(const QString& programFolder);

// How often a swap kept waiting by an open modal dialog looks again.
inline constexpr int SwapRetryMs = 200;

// The main program's whole finish: closes the catalogue window and the
// databases, installs, reopens the catalogue window and tells the user. While
// a modal dialog is open (ModalDialogs::anyOpen()) a new catalogue waits, and
// the finish runs once the dialog has closed.
void finishInMainWindow(const Downloaded& downloaded);

} // namespace StoneDataUpdate
