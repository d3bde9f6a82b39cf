#pragma once

#include "portal/BehaviourTable.h"
#include "portal/DataFolder.h"
#include "portal/PortalBehaviour.h"
#include "portal/PortalResponse.h"
#include "portal/ReceivedRequest.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class PortalConnection;
class QTcpServer;

// The substitute portal: an HTTP server on 127.0.0.1 that publishes the files
// of a data folder, answers the pages the client opens, and misbehaves on
// request so that tests can prove the client's fault handling.
//
// Every request is answered, in this order, by: the control paths under
// "/__control/"; a behaviour set for its path; a handler registered for its
// path (later services plug in here); a file of the data folder; a built-in
// page; otherwise 404.
//
// start() and stop() run on the thread the server lives in, and so do the
// handlers. Everything else is thread-safe. A client that blocks its thread
// needs the server on another one: see PortalThread.
class PortalServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PortalServer)

public:
    // Runs on the server's thread; must not block.
    using Handler = std::function<PortalResponse(const ReceivedRequest& request)>;

    explicit PortalServer(const QString& dataFolder, QObject* parent = nullptr);
    ~PortalServer() override;

    bool start(quint16 port = 0); // 0 = any free port
    void stop();                  // closes every connection; unanswered requests stay unanswered
    bool isListening() const { return port() != 0; }

    quint16 port() const { return m_port.load(); }
    QString baseUrl() const; // "http://127.0.0.1:PORT/"
    QString dataFolder() const { return m_data.path(); }

    // Key rules: see BehaviourTable.
    void setBehaviour(const QString& pathPrefixOrExactPath, const PortalBehaviour& behaviour);
    bool removeBehaviour(const QString& pathPrefixOrExactPath);
    void clearBehaviours();

    // Every request except those to the control paths, oldest first.
    QList<ReceivedRequest> requests() const; // the latest 10,000
    void clearRequests();

    // How many client connections the server accepted since it started or
    // since the last reset (keep-alive clients reuse theirs).
    int connectionsAccepted() const { return m_connections.load(); }
    void resetConnectionCount() { m_connections = 0; }

    // One handler per path; the path compares without regard to letter case
    // and to leading or doubled slashes, the query is not part of it. The
    // handler receives every method.
    void registerHandler(const QString& path, Handler handler);
    void unregisterHandler(const QString& path);

private:
    void onNewConnections();
    void onRequest(const ReceivedRequest& request, PortalConnection* connection);
    void finish(const ReceivedRequest& request, const QPointer<PortalConnection>& connection,
                const std::optional<PortalBehaviour>& behaviour);
    PortalResponse normalAnswer(const ReceivedRequest& request);
    PortalResponse controlAnswer(const ReceivedRequest& request, const QString& command);

    const DataFolder m_data;
    std::unique_ptr<QTcpServer> m_listener; // parent of the connections
    std::atomic<quint16> m_port{0};
    std::atomic<int> m_connections{0};

    mutable QMutex m_mutex; // guards the members below
    BehaviourTable m_behaviours;
    QList<ReceivedRequest> m_requests;
    QHash<QString, Handler> m_handlers; // by normalised, lower-case path
};
