/*
 * Runs one blocking GET that writes the body to a device as it arrives, using its own network
 * access manager and a local event loop. Lambdas share the result, the status flags and the
 * failure text by reference. begin reads the status once; drain copies buffered bytes while
 * keeping under maxBytes; three timers call fail, which keeps the first reason and aborts the
 * reply. After the loop, any remaining error is turned into a single reason.
 */
#include "updatecore/StreamingDownload.h"

#include "platform/HttpClient.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace StreamingDownload {

Result get(const QUrl& url, QIODevice& out, const Options& options)
{
    Result result;
    // Only http and https addresses are fetched; anything else fails without a request.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        result.error = QStringLiteral("Invalid address: %1").arg(url.toString());
        return result;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // A redirect is not followed: its 3xx status reaches begin and fails as not 200.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(options.timeoutMs);
    request.setRawHeader("User-Agent", HttpClient::UserAgent);
    request.setRawHeader("Accept", HttpClient::Accept);
    request.setRawHeader("Cache-Control", "no-cache");

    QNetworkReply* reply = manager.get(request);
    // Keeps what the reply holds in memory small: the socket is read as we write.
    reply->setReadBufferSize(512 * 1024);

    QEventLoop loop;
    bool begun = false;
    bool statusOk = false;
    QString failure;
    // Only the first reason is kept, so a later time-out or cancel cannot hide a write error.
    auto fail = [&](const QString& why) {
        if (failure.isEmpty())
            failure = why;
        reply->abort();
    };
    const QString where = url.toDisplayString(QUrl::RemoveQuery);
    auto tooLarge = [&] {
        result.tooLarge = true;
        fail(QStringLiteral("The file at %1 is larger than %2 bytes").arg(where).arg(options.maxBytes));
    };
    auto begin = [&] {
        // Until a status exists it returns without setting begun, so a later metaDataChanged or
        // readyRead tries again.
        if (begun)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        begun = true;
        result.status = status.toInt();
        statusOk = result.status == 200;
        if (!statusOk) {
            fail(QStringLiteral("HTTP %1 %2")
                     .arg(result.status)
                     .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
            return;
        }
        // Without a Content-Length header this reads as 0, so only a stated length fails here;
        // drain still counts against maxBytes.
        const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (total > options.maxBytes) {
            tooLarge();
            return;
        }
        if (options.workBegin)
            options.workBegin(total > 0 ? total : 0);
    };
    auto drain = [&] {
        begin();
        if (!statusOk)
            return;
        while (reply->bytesAvailable() > 0) {
            const QByteArray piece = reply->read(256 * 1024);
            // Checked before writing: with maxBytes 1000 and 900 written, a 200-byte piece fails
            // and none of it reaches the device.
            if (result.bytes + piece.size() > options.maxBytes) {
                tooLarge();
                return;
            }
            if (out.write(piece) != piece.size()) {
                fail(QStringLiteral("The download could not be written: %1").arg(out.errorString()));
                return;
            }
            result.bytes += piece.size();
        }
        if (options.work)
            options.work(result.bytes);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, begin);
    QObject::connect(reply, &QIODevice::readyRead, &loop, drain);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer cancelPoll;
    if (options.cancel) {
        QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
            if (options.cancel->load())
                fail(QStringLiteral("Cancelled"));
        });
        cancelPoll.start(50);
    }
    // The transfer time-out only sees silence; these count what arrives.
    QTimer rateCheck;
    qint64 atWindowStart = 0;
    if (options.minBytesPerSecond > 0 && options.rateWindowMs > 0) {
        QObject::connect(&rateCheck, &QTimer::timeout, &loop, [&] {
            // At 1024 bytes per second and 30000 ms, each window needs 30720 new bytes; the count
            // restarts at every tick.
            const qint64 needed = options.minBytesPerSecond * options.rateWindowMs / 1000;
            if (result.bytes - atWindowStart < needed)
                fail(QStringLiteral("The download from %1 was too slow: %2 bytes in %3 ms, less than %4 bytes per "
                                    "second")
                         .arg(where)
                         .arg(result.bytes - atWindowStart)
                         .arg(options.rateWindowMs)
                         .arg(options.minBytesPerSecond));
            atWindowStart = result.bytes;
        });
        rateCheck.start(options.rateWindowMs);
    }
    QTimer totalTime;
    if (options.totalTimeMs > 0) {
        totalTime.setSingleShot(true);
        QObject::connect(&totalTime, &QTimer::timeout, &loop, [&] {
            fail(QStringLiteral("The download from %1 took longer than %2 seconds")
                     .arg(where)
                     .arg(options.totalTimeMs / 1000.0));
        });
        totalTime.start(options.totalTimeMs);
    }
    // A reply that finished before the connections were made would signal nothing more, so the
    // loop is skipped.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    cancelPoll.stop();
    rateCheck.stop();
    totalTime.stop();
    // Writes bytes still buffered when the reply finished, which no readyRead delivered.
    if (failure.isEmpty() && reply->error() == QNetworkReply::NoError)
        drain(); // what arrived with the end

    if (failure.isEmpty() && reply->error() != QNetworkReply::NoError) {
        // An error answer still gets its status and HTTP reason recorded, even if no signal ran
        // begin.
        if (!begun)
            begin();
        if (failure.isEmpty()) {
            // Qt reports a transfer time-out as OperationCanceledError; aborts from fail never get
            // here, since fail set a reason first.
            failure =
                reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError
                    ? QStringLiteral("No answer from %1 within %2 ms")
                          .arg(url.toDisplayString(QUrl::RemoveQuery))
                          .arg(options.timeoutMs)
                    : reply->errorString();
        }
    }
    if (failure.isEmpty() && !statusOk)
        failure = QStringLiteral("No answer from %1").arg(url.toDisplayString(QUrl::RemoveQuery));
    if (failure.isEmpty()) {
        const qint64 expected = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // A body shorter than its stated length, say 700 of 1000 bytes, fails; without a stated
        // length, any size up to maxBytes passes.
        if (expected > 0 && expected != result.bytes)
            failure = QStringLiteral("The download from %1 ended after %2 of %3 bytes")
                          .arg(url.toDisplayString(QUrl::RemoveQuery))
                          .arg(result.bytes)
                          .arg(expected);
    }
    // workEnd follows every 200 answer, also when the download failed after the status.
    if (begun && statusOk && options.workEnd)
        options.workEnd();
    delete reply;
    result.ok = failure.isEmpty();
    result.error = failure;
    return result;
}

} // namespace StreamingDownload
