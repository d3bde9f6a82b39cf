#include "platform/HttpClient.h"

#include "platform/PlatformLog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>

QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

namespace {

QThreadStorage<QNetworkAccessManager*>& managers()
{
    static QThreadStorage<QNetworkAccessManager*> storage;
    return storage;
}

void releaseThreadManager()
{
    if (managers().hasLocalData())
        managers().setLocalData(nullptr); // deletes the manager, closing its idle connections
}

// The calling thread's network manager. It lives as long as the thread, so
// that calls in a row reuse its open connections (with TLS a new connection
// costs several round trips). A worker's manager goes when its thread
// finishes, still inside the thread, before the thread's last deferred
// deletions run; the main thread's goes with the application object.
QNetworkAccessManager& threadManager()
{
    QThreadStorage<QNetworkAccessManager*>& storage = managers();
    if (storage.hasLocalData() && storage.localData())
        return *storage.localData();
    auto* manager = new QNetworkAccessManager;
    storage.setLocalData(manager);
    QThread* thread = QThread::currentThread();
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && thread == app->thread())
        qAddPostRoutine(releaseThreadManager);
    else
        QObject::connect(thread, &QThread::finished, manager, &releaseThreadManager, Qt::DirectConnection);
    return *manager;
}

// The transport errors that mean the request never reached a server that
// would answer it. A closed connection (RemoteHostClosedError) is not among
// them: the server had the request and may have acted on it.
bool isUnreachableError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

enum class Verb
{
    Get,
    Head,
    Post,
};

HttpResponse run(Verb verb, const QUrl& url, const QByteArray& body, const QByteArray& contentType,
                 const HttpRequestOptions& options)
{
    HttpResponse response;
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        response.errorText = QStringLiteral("Invalid address: %1").arg(url.toString());
        return response;
    }

    QNetworkAccessManager& manager = threadManager();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Each call stands alone, as with a fresh client: no cookies carried from one call to the next.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(options.timeoutMs);
    request.setRawHeader("User-Agent", HttpClient::UserAgent);
    request.setRawHeader("Accept", HttpClient::Accept);
    if (options.bypassCache) {
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setRawHeader("Cache-Control", "no-cache");
        request.setRawHeader("Pragma", "no-cache");
    }
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    for (const auto& h : options.headers)
        request.setRawHeader(h.first, h.second);

    QNetworkReply* reply = nullptr;
    switch (verb) {
    case Verb::Get:
        reply = manager.get(request);
        break;
    case Verb::Head:
        reply = manager.head(request);
        break;
    case Verb::Post:
        reply = manager.post(request, body);
        break;
    }

    QEventLoop loop;
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > options.maxBodyBytes && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    QTimer cancelPoll;
    if (options.cancel) {
        QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
            if (options.cancel->load())
                reply->abort();
        });
        cancelPoll.start(50);
    }
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    cancelPoll.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status line may have arrived before the transfer broke: only the errors
    // that merely restate an HTTP error status (content 201-299, server
    // 401-499, and 400 Bad Request, which the network layer files as an
    // invalid operation) leave the answer usable, e.g. a SOAP fault sent with 400.
    const int error = int(reply->error());
    const bool statusError = (error >= 201 && error <= 299) || (error >= 401 && error <= 499) ||
                             (error == QNetworkReply::ProtocolInvalidOperationError && status.toInt() >= 400);
    const bool transferBroken = error != QNetworkReply::NoError && !statusError;
    response.transportOk = status.isValid() && !tooLarge && !transferBroken;
    response.status = status.toInt();
    if (response.transportOk) {
        response.body = reply->readAll();
        for (const auto& pair : reply->rawHeaderPairs())
            response.headers.append(pair);
    }
    response.tooLarge = tooLarge;
    if (tooLarge) {
        response.errorText = QStringLiteral("The answer from %1 is larger than %2 bytes")
                                 .arg(url.toDisplayString(QUrl::RemoveQuery), QString::number(options.maxBodyBytes));
    } else if (options.cancel && options.cancel->load() && !response.transportOk) {
        response.errorText = QStringLiteral("Cancelled");
    } else if ((reply->error() == QNetworkReply::OperationCanceledError ||
                reply->error() == QNetworkReply::TimeoutError) &&
               !response.transportOk) {
        // The transfer time-out aborts the request as a cancel would.
        response.unreachable = true;
        response.errorText = QStringLiteral("No answer from %1 within %2 ms")
                                 .arg(url.toDisplayString(QUrl::RemoveQuery), QString::number(options.timeoutMs));
    } else if (!response.transportOk) {
        response.unreachable = isUnreachableError(reply->error());
        response.errorText = reply->errorString();
    } else if (!response.ok()) {
        response.errorText = QStringLiteral("HTTP %1 %2")
                                 .arg(response.status)
                                 .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    }
    if (!response.errorText.isEmpty())
        qCDebug(lcPlatform).noquote() << url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)
                                      << response.errorText;
    delete reply;
    return response;
}
} // namespace

namespace HttpClient {

HttpResponse get(const QUrl& url, const HttpRequestOptions& options)
{
    return run(Verb::Get, url, {}, {}, options);
}

HttpResponse head(const QUrl& url, const HttpRequestOptions& options)
{
    return run(Verb::Head, url, {}, {}, options);
}

HttpResponse post(const QUrl& url, const QByteArray& body, const QByteArray& contentType,
                  const HttpRequestOptions& options)
{
    return run(Verb::Post, url, body, contentType, options);
}

void clearConnections()
{
    threadManager().clearConnectionCache();
}

} // namespace HttpClient
