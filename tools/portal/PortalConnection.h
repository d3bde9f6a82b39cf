#pragma once

#include "portal/PortalResponse.h"
#include "portal/ReceivedRequest.h"

#include <QByteArray>
#include <QObject>

#include <functional>

class QTcpSocket;

// One client connection of the portal: reads HTTP/1.1 requests (keep-alive,
// Content-Length or chunked bodies, "Expect: 100-continue") one at a time and
// hands each to a callback, which answers now or later with respond(), or
// drop()s the connection. Requests that arrive before the previous one is
// answered wait in the buffer, so answers keep their order. The request target
// is kept exactly as sent ("//WinLogin.aspx" stays a path). The connection
// deletes itself when the socket closes; hold it in a QPointer.
class PortalConnection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PortalConnection)

public:
    using Callback = std::function<void(const ReceivedRequest& request, PortalConnection* connection)>;

    // Takes ownership of the socket.
    PortalConnection(QTcpSocket* socket, Callback callback, QObject* parent = nullptr);
    ~PortalConnection() override;

    void respond(const PortalResponse& response);
    // The same answer, its body sent `bytes` at a time, one piece every intervalMs.
    void respondDripping(const PortalResponse& response, int bytes, int intervalMs);
    // Announces the whole body, sends its first bytes, then resets the connection.
    void respondAndReset(const PortalResponse& response, int bytes);
    void drop(); // close at once, without an answer

private:
    void onReadyRead();
    void processBuffer();
    bool parseHead(int headEnd);
    bool takeBody();
    bool takeChunkedBody();
    void fail(int status); // answer a malformed request and close
    QByteArray headFor(const PortalResponse& response) const;
    void answered();

    QTcpSocket* m_socket;
    Callback m_callback;
    QByteArray m_buffer;

    // the request being read or answered
    bool m_haveHead = false;
    bool m_awaitingAnswer = false;
    bool m_answeringHead = false; // the request being answered is a HEAD: no body
    bool m_processing = false;
    bool m_closeAfterAnswer = false;
    bool m_sentContinue = false;
    qint64 m_contentLength = 0;
    bool m_chunked = false;
    ReceivedRequest m_request;
};
