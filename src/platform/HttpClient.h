#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <atomic>

// Blocking HTTP for worker threads (and the few main-thread calls that wait
// for an answer): each call runs in a local event loop on the calling thread's
// own network access manager, so it may be used from any thread. The manager
// is kept for the thread's life and keeps its connections alive: a worker's
// calls in a row share one connection per server.
//
// Network configuration has one owner, here: every request gets a transfer
// time-out, follows no redirect (a 302 is an answer of its own), verifies
// server certificates (errors are never ignored), and sends the client's
// user agent and accept header.
struct HttpResponse
{
    bool transportOk = false; // an HTTP answer arrived (whatever its status)
    int status = 0;           // HTTP status; 0 without an answer
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString errorText;     // readable reason when transportOk is false or the status is not 2xx
    bool tooLarge = false; // the answer passed maxBodyBytes and was dropped
    // No answer because the server could not be reached: the connection was
    // refused, the name not found, no network was up, or nothing came back in
    // time. A server that was reached and closed the connection, or sent too
    // much, is not unreachable, and neither is a cancelled call.
    bool unreachable = false;

    bool ok() const { return transportOk && status >= 200 && status < 300; }
    QByteArray header(const QByteArray& name) const;
};

struct HttpRequestOptions
{
    int timeoutMs = 30000;
    QList<QPair<QByteArray, QByteArray>> headers; // extra request headers
    bool bypassCache = false;
    qint64 maxBodyBytes = 64 * 1024 * 1024;   // a larger answer is cut off and reported as an error
    const std::atomic_bool* cancel = nullptr; // set to true from another thread to abort the call
};

namespace HttpClient {

inline constexpr const char* UserAgent = "Mozilla/3.0 (compatible; Varnelle)";
inline constexpr const char* Accept = "text/html, */*";

HttpResponse get(const QUrl& url, const HttpRequestOptions& options = {});
HttpResponse head(const QUrl& url, const HttpRequestOptions& options = {});
HttpResponse post(const QUrl& url, const QByteArray& body, const QByteArray& contentType,
                  const HttpRequestOptions& options = {});

// Closes the calling thread's kept connections, e.g. after the trusted
// certificates changed: the next call connects (and verifies) anew.
void clearConnections();

} // namespace HttpClient
