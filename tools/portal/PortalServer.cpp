#include "portal/PortalServer.h"

#include "portal/PortalConnection.h"
#include "portal/PortalLogging.h"
#include "portal/PortalPages.h"
#include "portal/PortalPath.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {
constexpr int MaxLoggedRequests = 10000;

const QString ControlFolder = QStringLiteral("__control");

PortalResponse jsonAnswer(int status, const QJsonObject& json)
{
    return PortalResponse::make(status, "application/json", QJsonDocument(json).toJson(QJsonDocument::Compact));
}

PortalResponse jsonError(int status, const QString& message)
{
    return jsonAnswer(status, QJsonObject{{QStringLiteral("error"), message}});
}

// For the log: passwords never appear in it.
QString maskedQuery(QString query)
{
    static const QRegularExpression secret(QStringLiteral("((?:^|&)(?:pwd|psw|password|pass)=)[^&]*"),
                                           QRegularExpression::CaseInsensitiveOption);
    return query.replace(secret, QStringLiteral("\\1***"));
}

QString handlerKey(const QString& path)
{
    return PortalPath::normalized(path).toLower();
}

} // namespace

PortalServer::PortalServer(const QString& dataFolder, QObject* parent) : QObject(parent), m_data(dataFolder) {}

PortalServer::~PortalServer()
{
    stop();
}

bool PortalServer::start(quint16 port)
{
    stop();
    if (!m_data.exists())
        qCWarning(lcPortal) << "data folder does not exist:" << m_data.path();
    m_listener = std::make_unique<QTcpServer>();
    connect(m_listener.get(), &QTcpServer::newConnection, this, &PortalServer::onNewConnections);
    if (!m_listener->listen(QHostAddress::LocalHost, port)) {
        qCWarning(lcPortal) << "cannot listen on 127.0.0.1 port" << port << m_listener->errorString();
        m_listener.reset();
        return false;
    }
    m_port = m_listener->serverPort();
    m_connections = 0;
    qCDebug(lcPortal).noquote() << "serving" << m_data.path() << "at" << baseUrl();
    return true;
}

void PortalServer::stop()
{
    if (!m_listener)
        return;
    // Destroying the listener destroys the connections, its children, which
    // closes them; with it as the timers' context, delayed answers are cancelled.
    m_listener.reset();
    m_port = 0;
    qCDebug(lcPortal) << "stopped";
}

QString PortalServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port());
}

void PortalServer::setBehaviour(const QString& pathPrefixOrExactPath, const PortalBehaviour& behaviour)
{
    const QMutexLocker lock(&m_mutex);
    m_behaviours.set(pathPrefixOrExactPath, behaviour);
}

bool PortalServer::removeBehaviour(const QString& pathPrefixOrExactPath)
{
    const QMutexLocker lock(&m_mutex);
    return m_behaviours.remove(pathPrefixOrExactPath);
}

void PortalServer::clearBehaviours()
{
    const QMutexLocker lock(&m_mutex);
    m_behaviours.clear();
}

QList<ReceivedRequest> PortalServer::requests() const
{
    const QMutexLocker lock(&m_mutex);
    return m_requests;
}

void PortalServer::clearRequests()
{
    const QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

void PortalServer::registerHandler(const QString& path, Handler handler)
{
    const QMutexLocker lock(&m_mutex);
    m_handlers.insert(handlerKey(path), std::move(handler));
}

void PortalServer::unregisterHandler(const QString& path)
{
    const QMutexLocker lock(&m_mutex);
    m_handlers.remove(handlerKey(path));
}

void PortalServer::onNewConnections()
{
    while (QTcpSocket* socket = m_listener->nextPendingConnection()) {
        ++m_connections;
        new PortalConnection(
            socket,
            [this](const ReceivedRequest& request, PortalConnection* connection) { onRequest(request, connection); },
            m_listener.get());
    }
}

void PortalServer::onRequest(const ReceivedRequest& request, PortalConnection* connection)
{
    qCDebug(lcPortal).noquote() << request.method << request.path << maskedQuery(request.query);

    const QStringList parts = PortalPath::components(request.path);
    if (!parts.isEmpty() && parts.first() == ControlFolder) {
        connection->respond(controlAnswer(request, parts.mid(1).join(QLatin1Char('/'))));
        return;
    }

    std::optional<PortalBehaviour> behaviour;
    {
        const QMutexLocker lock(&m_mutex);
        // A long demo run must not grow without end: the oldest requests go first.
        if (m_requests.size() >= MaxLoggedRequests)
            m_requests.removeFirst();
        m_requests.append(request);
        behaviour = m_behaviours.take(request.path);
    }

    const QPointer<PortalConnection> guarded(connection);
    if (behaviour && behaviour->delayMs > 0) {
        // A timer, not a sleep: other connections are served meanwhile.
        QTimer::singleShot(behaviour->delayMs, Qt::PreciseTimer, m_listener.get(),
                           [this, request, guarded, behaviour] { finish(request, guarded, behaviour); });
        return;
    }
    finish(request, guarded, behaviour);
}

void PortalServer::finish(const ReceivedRequest& request, const QPointer<PortalConnection>& connection,
                          const std::optional<PortalBehaviour>& behaviour)
{
    if (!connection)
        return; // the client gave up
    if (behaviour && behaviour->hang)
        return; // the connection stays open and unanswered until the server stops
    if (behaviour && behaviour->drop) {
        connection->drop();
        return;
    }
    PortalResponse response;
    if (behaviour && behaviour->replacesAnswer()) {
        response = PortalResponse::forStatus(behaviour->status != 0 ? behaviour->status : 200);
        if (behaviour->body) {
            response.body = *behaviour->body;
            if (!behaviour->contentType.isEmpty())
                response.contentType = behaviour->contentType;
        }
    } else {
        response = normalAnswer(request);
    }
    qCDebug(lcPortal).noquote() << request.method << request.path << "->" << response.status;
    if (behaviour && behaviour->truncateBytes > 0)
        response.body.truncate(behaviour->truncateBytes);
    if (behaviour && behaviour->resetAfterBytes > 0)
        connection->respondAndReset(response, behaviour->resetAfterBytes);
    else if (behaviour && behaviour->dripBytes > 0)
        connection->respondDripping(response, behaviour->dripBytes, behaviour->dripMs);
    else
        connection->respond(response);
}

PortalResponse PortalServer::normalAnswer(const ReceivedRequest& request)
{
    Handler handler;
    {
        const QMutexLocker lock(&m_mutex);
        handler = m_handlers.value(handlerKey(request.path));
    }
    if (handler)
        return handler(request);

    if (PortalPath::hasDotComponent(request.path))
        return PortalResponse::forStatus(404);

    const bool readOnly = request.method == "GET" || request.method == "HEAD";
    const QString fileName = m_data.resolve(request.path);
    if (!fileName.isEmpty()) {
        if (!readOnly)
            return PortalResponse::forStatus(405);
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcPortal) << "cannot read" << fileName << file.errorString();
            return PortalResponse::forStatus(500);
        }
        return PortalResponse::make(200, DataFolder::contentTypeFor(fileName), file.readAll());
    }

    if (std::optional<PortalResponse> page = PortalPages::answer(request.path, request.query, baseUrl())) {
        if (!readOnly)
            return PortalResponse::forStatus(405);
        return *page;
    }
    return PortalResponse::forStatus(404);
}

PortalResponse PortalServer::controlAnswer(const ReceivedRequest& request, const QString& command)
{
    const QString cmd = command.toLower();
    if (cmd == QLatin1String("reset")) {
        const QMutexLocker lock(&m_mutex);
        m_behaviours.clear();
        m_requests.clear();
        m_connections = 0;
        return jsonAnswer(200, QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (cmd == QLatin1String("connections")) {
        // Counts the connection this request came on too.
        const int count = connectionsAccepted();
        if (request.method == "DELETE")
            resetConnectionCount();
        return jsonAnswer(200, QJsonObject{{QStringLiteral("connections"), count}});
    }
    if (cmd == QLatin1String("requests")) {
        if (request.method == "DELETE") {
            clearRequests();
            return jsonAnswer(200, QJsonObject{{QStringLiteral("ok"), true}});
        }
        QJsonArray list;
        const QList<ReceivedRequest> received = requests();
        for (const ReceivedRequest& r : received) {
            QJsonObject headers;
            for (const auto& h : r.headers)
                headers.insert(QString::fromLatin1(h.first), QString::fromLatin1(h.second));
            list.append(QJsonObject{{QStringLiteral("method"), QString::fromLatin1(r.method)},
                                    {QStringLiteral("path"), r.path},
                                    {QStringLiteral("query"), r.query},
                                    {QStringLiteral("headers"), headers},
                                    {QStringLiteral("body"), QString::fromUtf8(r.body)}});
        }
        return jsonAnswer(200, QJsonObject{{QStringLiteral("requests"), list}});
    }
    if (cmd == QLatin1String("behaviour")) {
        if (request.method != "POST")
            return jsonError(405, QStringLiteral("POST a JSON object"));
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
        if (!doc.isObject())
            return jsonError(400, QStringLiteral("body is not a JSON object: %1").arg(parseError.errorString()));
        QJsonObject json = doc.object();
        const QJsonValue path = json.take(QLatin1String("path"));
        if (!path.isString())
            return jsonError(400, QStringLiteral("\"path\" (a string) is required"));
        if (json.contains(QLatin1String("remove"))) {
            const bool removed = json.value(QLatin1String("remove")).toBool() && removeBehaviour(path.toString());
            return jsonAnswer(200, QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("removed"), removed}});
        }
        QString error;
        const std::optional<PortalBehaviour> behaviour = PortalBehaviour::fromJson(json, &error);
        if (!behaviour)
            return jsonError(400, error);
        setBehaviour(path.toString(), *behaviour);
        return jsonAnswer(200, QJsonObject{{QStringLiteral("ok"), true}});
    }
    return jsonError(404, QStringLiteral("unknown control path: %1").arg(command));
}
