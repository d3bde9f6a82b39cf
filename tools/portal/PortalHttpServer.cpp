#include "portal/PortalHttpServer.h"

#include <QHttpServerRequest>
#include <QTcpSocket>

PortalHttpServer::PortalHttpServer(Callback callback, QObject* parent)
    : QAbstractHttpServer(parent), m_callback(std::move(callback))
{
}

PortalHttpServer::~PortalHttpServer() = default;

bool PortalHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    m_callback(request, socket);
    return true;
}

void PortalHttpServer::missingHandler(const QHttpServerRequest&, QTcpSocket*)
{
    // handleRequest answers every request
}
