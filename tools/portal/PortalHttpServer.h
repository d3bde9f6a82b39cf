#pragma once

#include <QAbstractHttpServer>

#include <functional>

class QHttpServerRequest;
class QTcpSocket;

// The HTTP protocol side of the portal: parses requests and hands each one,
// with its connection, to one callback that answers on the socket itself
// (now or later). Destroying it closes every connection.
class PortalHttpServer final : public QAbstractHttpServer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PortalHttpServer)

public:
    using Callback = std::function<void(const QHttpServerRequest& request, QTcpSocket* socket)>;

    explicit PortalHttpServer(Callback callback, QObject* parent = nullptr);
    ~PortalHttpServer() override;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Callback m_callback;
};
