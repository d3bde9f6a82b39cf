#include "portal/PortalConnection.h"

#include "portal/PortalLogging.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// Limits that keep a broken or hostile client from growing the buffer without end.
constexpr int MaxHeadSize = 64 * 1024;
constexpr qint64 MaxBodySize = 256 * 1024 * 1024;

} // namespace

PortalConnection::PortalConnection(QTcpSocket* socket, Callback callback, QObject* parent)
    : QObject(parent), m_socket(socket), m_callback(std::move(callback))
{
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &PortalConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        deleteLater(); // closed before we got to it: no disconnected() will come
    else if (m_socket->bytesAvailable() > 0)
        onReadyRead();
}

PortalConnection::~PortalConnection() = default;

void PortalConnection::onReadyRead()
{
    m_buffer += m_socket->readAll();
    processBuffer();
}

void PortalConnection::processBuffer()
{
    // respond() may run inside the callback: the loop below then goes on with
    // the next buffered request instead of recursing.
    if (m_processing)
        return;
    m_processing = true;
    while (!m_awaitingAnswer && m_socket->state() == QAbstractSocket::ConnectedState) {
        if (!m_haveHead) {
            int headEnd = m_buffer.indexOf("\r\n\r\n");
            if (headEnd < 0) {
                if (m_buffer.size() > MaxHeadSize)
                    fail(431);
                break;
            }
            if (!parseHead(headEnd))
                break;
        }
        const bool complete = m_chunked ? takeChunkedBody() : takeBody();
        if (!complete)
            break;
        m_haveHead = false;
        m_awaitingAnswer = true;
        m_answeringHead = m_request.method == "HEAD";
        const ReceivedRequest request = std::move(m_request);
        m_request = ReceivedRequest();
        m_callback(request, this);
    }
    m_processing = false;
}

bool PortalConnection::parseHead(int headEnd)
{
    const QByteArray head = m_buffer.left(headEnd);
    m_buffer.remove(0, headEnd + 4);
    const QList<QByteArray> lines = head.split('\n');

    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
        fail(400);
        return false;
    }
    m_request = ReceivedRequest();
    m_request.method = requestLine[0];

    // The target stays as sent: a leading "//" is not an authority here.
    QByteArray target = requestLine[1];
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const int pathStart = target.indexOf('/', target.indexOf("//") + 2);
        target = pathStart < 0 ? QByteArray("/") : target.mid(pathStart);
    }
    const int question = target.indexOf('?');
    m_request.path = QUrl::fromPercentEncoding(question < 0 ? target : target.left(question));
    m_request.query = question < 0 ? QString() : QString::fromLatin1(target.mid(question + 1));

    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0) {
            fail(400);
            return false;
        }
        m_request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }

    const QByteArray connection = m_request.header("Connection").toLower();
    const bool http10 = requestLine[2] == "HTTP/1.0";
    m_closeAfterAnswer = connection.contains("close") || (http10 && !connection.contains("keep-alive"));

    m_chunked = m_request.header("Transfer-Encoding").toLower().contains("chunked");
    m_contentLength = 0;
    if (!m_chunked && !m_request.header("Content-Length").isEmpty()) {
        bool ok = false;
        m_contentLength = m_request.header("Content-Length").toLongLong(&ok);
        if (!ok || m_contentLength < 0 || m_contentLength > MaxBodySize) {
            fail(ok ? 413 : 400);
            return false;
        }
    }
    m_sentContinue = false;
    m_haveHead = true;
    return true;
}

bool PortalConnection::takeBody()
{
    if (m_buffer.size() < m_contentLength) {
        if (!m_sentContinue && m_request.header("Expect").toLower() == "100-continue") {
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            m_sentContinue = true;
        }
        return false;
    }
    m_request.body = m_buffer.left(m_contentLength);
    m_buffer.remove(0, m_contentLength);
    return true;
}

bool PortalConnection::takeChunkedBody()
{
    // Decode from the start of the buffer each time; the buffer is only
    // consumed once the whole body (with its trailer) is there.
    QByteArray body;
    int pos = 0;
    for (;;) {
        const int lineEnd = m_buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return false;
        QByteArray sizeText = m_buffer.mid(pos, lineEnd - pos);
        const int semicolon = sizeText.indexOf(';');
        if (semicolon >= 0)
            sizeText.truncate(semicolon);
        bool ok = false;
        const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0 || body.size() + size > MaxBodySize) {
            fail(400);
            return false;
        }
        pos = lineEnd + 2;
        if (size == 0) {
            const int trailerEnd = m_buffer.indexOf("\r\n", pos);
            if (trailerEnd < 0)
                return false;
            if (trailerEnd != pos) { // trailer fields: skip up to the empty line
                const int end = m_buffer.indexOf("\r\n\r\n", pos);
                if (end < 0)
                    return false;
                pos = end + 4;
            } else {
                pos = trailerEnd + 2;
            }
            break;
        }
        if (m_buffer.size() < pos + size + 2)
            return false;
        body += m_buffer.mid(pos, size);
        pos += int(size) + 2;
    }
    m_request.body = body;
    m_buffer.remove(0, pos);
    return true;
}

QByteArray PortalConnection::headFor(const PortalResponse& response) const
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      PortalResponse::reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        head += "Content-Type: " + response.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto& h : response.headers)
        head += h.first + ": " + h.second + "\r\n";
    head += m_closeAfterAnswer ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    return head;
}

void PortalConnection::respond(const PortalResponse& response)
{
    if (!m_awaitingAnswer || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->write(headFor(response));
    if (!m_answeringHead && !response.body.isEmpty())
        m_socket->write(response.body);
    answered();
}

void PortalConnection::respondDripping(const PortalResponse& response, int bytes, int intervalMs)
{
    if (!m_awaitingAnswer || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->write(headFor(response));
    if (m_answeringHead || response.body.isEmpty() || bytes <= 0) {
        if (!m_answeringHead)
            m_socket->write(response.body);
        answered();
        return;
    }
    // The timer is a child: it ends with the connection when the client goes away.
    auto* timer = new QTimer(this);
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, this, [this, timer, sent, body = response.body, bytes] {
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            timer->deleteLater();
            return;
        }
        const QByteArray piece = body.mid(*sent, bytes);
        m_socket->write(piece);
        *sent += piece.size();
        if (*sent >= body.size()) {
            timer->deleteLater();
            answered();
        }
    });
    timer->start(intervalMs);
}

void PortalConnection::respondAndReset(const PortalResponse& response, int bytes)
{
    if (!m_awaitingAnswer || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_awaitingAnswer = false;
    m_buffer.clear();
    m_socket->write(headFor(response));
    if (!m_answeringHead)
        m_socket->write(response.body.left(bytes));
    // abort() throws away what is still buffered: reset only once the piece has left.
    const auto resetWhenWritten = [this] {
        if (m_socket->bytesToWrite() == 0)
            m_socket->abort();
    };
    connect(m_socket, &QTcpSocket::bytesWritten, this, resetWhenWritten);
    m_socket->flush();
    resetWhenWritten();
}

void PortalConnection::answered()
{
    m_awaitingAnswer = false;
    if (m_closeAfterAnswer) {
        m_socket->disconnectFromHost(); // after the answer is written
        return;
    }
    processBuffer();
}

void PortalConnection::drop()
{
    m_awaitingAnswer = false;
    m_buffer.clear();
    m_socket->abort();
}

void PortalConnection::fail(int status)
{
    qCDebug(lcPortal) << "malformed request, answering" << status;
    m_awaitingAnswer = true;
    m_closeAfterAnswer = true;
    m_answeringHead = false;
    respond(PortalResponse::forStatus(status));
    m_buffer.clear();
}
