#pragma once

#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>

class QIODevice;

// A GET whose body is written to a device as it arrives, for files too large
// to hold in memory (update files, the stone data package). Blocking: it runs
// its own network access manager in a local event loop, so any thread may
// call it. As every request of the program: a transfer time-out, no redirect
// followed, certificates verified. Only status 200 counts as a download;
// any other status leaves the device untouched. A server that keeps sending
// a byte now and then cannot hold it for ever: a download that falls below a
// minimum rate, or takes longer than a total time, is abandoned.
namespace StreamingDownload {

struct Options
{
    int timeoutMs = 30000;                        // without a byte for this long, the download fails
    qint64 maxBytes = qint64(1024) * 1024 * 1024; // a larger body is a failure
    // Fewer than minBytesPerSecond on average over any rateWindowMs (counted
    // from the request) is a failure; 0 = no minimum.
    qint64 minBytesPerSecond = 1024;
    int rateWindowMs = 30000;
    int totalTimeMs = 30 * 60 * 1000; // the whole download, from the request; 0 = no limit
    const std::atomic_bool* cancel = nullptr;
    // Work events: begin with the expected total (0 when the server sends no
    // length), then the bytes received so far, on the calling thread.
    std::function<void(qint64 total)> workBegin;
    std::function<void(qint64 received)> work;
    std::function<void()> workEnd;
};

struct Result
{
    bool ok = false;
    int status = 0;        // HTTP status, 0 without an answer
    qint64 bytes = 0;      // bytes written to the device
    QString error;         // readable reason when !ok
    bool tooLarge = false; // stopped at maxBytes
};

Result get(const QUrl& url, QIODevice& out, const Options& options = {});

} // namespace StreamingDownload
