#pragma once

#include "imbrel/ImbrelExport.h"

#include <QString>

#include <atomic>

class ClientDataSet;
class QProgressBar;

// The picture-set library: fills one picture column per picture-reference
// field of a dataset in the background, and fetches single pictures.
//
//   bool settled = false;
//   PicCdsSet(page, "Pic", progressBar, online, &settled);
//   // once a second the page receives the pictures found so far; settled
//   // turns true after the delivery that carried the last one.
//
// PicCdsSet and CheckThreadFreed belong to the main thread. One picture set
// runs at a time in the process: a new PicCdsSet ends the previous one,
// whichever window started it.

// Starts filling the picture columns Field + "_Pic" (JPEG bytes) of Cds for
// each name of the comma-separated UrlField ("Pic", "CountryID"). Cds stays
// the caller's: it is rewritten, on the main thread, once a second until the
// set completes or CheckThreadFreed is called, so the caller keeps it alive
// that long and does not edit it meanwhile. Bar (may be null) shows the
// progress. OnLine allows fetching missing pictures from the portal. POk (may
// be null) is set to true after the last delivery. A closed or empty Cds does
// nothing. Returns at once; errors are swallowed.
IMBREL_EXPORT void PicCdsSet(ClientDataSet* Cds, const QString& UrlField, QProgressBar* Bar, bool OnLine, bool* POk);

// Limits for one SaveImage call beyond the HTTP client's defaults.
struct SaveImageLimits
{
    int timeoutMs = 30000;                    // per request
    qint64 maxBytes = 8 * 1024 * 1024;        // a larger answer is no picture of ours
    const std::atomic_bool* cancel = nullptr; // set from another thread to give up at once
};

// Fetches the picture at Url (a path relative to the portal's web root) into
// SavePath + FieldName (its extension replaced by the one of Url). True when
// the picture was fetched and written during this call; false when the file
// existed already, the portal refused the address, or the name would leave
// SavePath, or the answer was no picture (it is not cached then, so a later
// call asks again). Transfer and file errors are retried five times; the error of the
// last attempt is raised (Exception). The file appears whole or not at all.
// Any thread may call it.
IMBREL_EXPORT bool SaveImage(const QString& Url, const QString& SavePath, const QString& FieldName);
IMBREL_EXPORT bool SaveImage(const QString& Url, const QString& SavePath, const QString& FieldName,
                             const SaveImageLimits& limits);

// Detaches the current picture set from its caller while its worker still
// runs: no further delivery, the caller's flag stays false, the worker is
// asked to stop. Returns at once; a completed set is left alone.
IMBREL_EXPORT void CheckThreadFreed();

namespace Imbrel {

// Picture-set workers whose objects still exist, and downloads not yet
// reported. Zero once every set has ended and the main thread has released
// its worker. The download pool's threads, idle between sets, do not count.
IMBREL_EXPORT int liveThreadCount();

// The end of the program: ends the current set, asks every worker still
// running to stop (their downloads give up at once) and joins them, then ends
// the download pool's threads, waiting at most waitMs in all. Main thread.
// True when none is left running. A later set starts the pool again.
IMBREL_EXPORT bool stopAll(int waitMs);

} // namespace Imbrel
