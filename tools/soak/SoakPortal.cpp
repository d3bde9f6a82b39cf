#include "SoakPortal.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {
// Control requests are the driver's own: a portal that hangs them must not pile them up.
constexpr int ControlTimeoutMs = 5000;
} // namespace

SoakPortal::SoakPortal(QString executable, QString dataFolder, QObject* parent)
    : QObject(parent), m_executable(std::move(executable)), m_dataFolder(std::move(dataFolder))
{
}

SoakPortal::~SoakPortal()
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->terminate();
        if (!m_process->waitForFinished(3000))
            m_process->kill();
        m_process->waitForFinished(1000);
    }
}

bool SoakPortal::start()
{
    launch(0);
    QDeadlineTimer deadline(20000);
    while (!m_up && !deadline.hasExpired() && m_process && m_process->state() != QProcess::NotRunning) {
        m_process->waitForReadyRead(200);
        readOutput();
    }
    return m_up;
}

void SoakPortal::launch(quint16 port)
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->deleteLater();
    }
    m_output.clear();
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setStandardErrorFile(QProcess::nullDevice());
    connect(m_process, &QProcess::readyReadStandardOutput, this, &SoakPortal::readOutput);
    connect(m_process, &QProcess::finished, this, [this] { m_up = false; });
    m_process->start(m_executable,
                     {QStringLiteral("--data"), m_dataFolder, QStringLiteral("--port"), QString::number(port)});
}

void SoakPortal::readOutput()
{
    if (!m_process)
        return;
    m_output += m_process->readAllStandardOutput();
    const int at = m_output.indexOf("Listening on ");
    const int end = at < 0 ? -1 : m_output.indexOf('\n', at);
    if (m_up || end < 0)
        return;
    m_baseUrl = QString::fromUtf8(m_output.mid(at + 13, end - at - 13)).trimmed();
    m_port = quint16(QUrl(m_baseUrl).port());
    m_up = true;
}

void SoakPortal::goAway(int downMs)
{
    if (!m_up)
        return;
    collectMessages([this, downMs](bool) {
        if (!m_process)
            return;
        // The next life of the portal starts with an empty log.
        m_earlier += m_now;
        m_now.clear();
        m_up = false;
        m_process->terminate();
        QTimer::singleShot(downMs, this, [this] {
            ++m_restarts;
            launch(m_port);
        });
    });
}

void SoakPortal::post(const QString& command, const QJsonObject& json)
{
    if (!m_up)
        return; // a stopped portal has no behaviours; it starts again without any
    QNetworkRequest request(QUrl(m_baseUrl + QStringLiteral("__control/") + command));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    request.setTransferTimeout(ControlTimeoutMs);
    QNetworkReply* reply = m_network.post(request, QJsonDocument(json).toJson(QJsonDocument::Compact));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply->error() != QNetworkReply::NoError)
            ++m_controlFailures;
        reply->deleteLater();
    });
}

void SoakPortal::setBehaviour(const QJsonObject& behaviour)
{
    post(QStringLiteral("behaviour"), behaviour);
}

void SoakPortal::removeBehaviour(const QString& path)
{
    post(QStringLiteral("behaviour"), QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("remove"), true}});
}

void SoakPortal::collectMessages(const std::function<void(bool ok)>& done)
{
    if (!m_up) {
        if (done)
            done(false);
        return;
    }
    QNetworkRequest request(QUrl(m_baseUrl + QStringLiteral("__services/messages")));
    request.setTransferTimeout(ControlTimeoutMs);
    QNetworkReply* reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, done] {
        reply->deleteLater();
        const bool ok = reply->error() == QNetworkReply::NoError;
        if (ok) {
            const QJsonDocument answer = QJsonDocument::fromJson(reply->readAll());
            const QJsonArray list =
                answer.isArray() ? answer.array() : answer.object().value(QStringLiteral("messages")).toArray();
            m_now.clear(); // the portal's log holds all of its life
            for (const QJsonValue& message : list) {
                const QJsonObject fields = message.toObject().value(QStringLiteral("fields")).toObject();
                QStringList values;
                for (auto it = fields.begin(); it != fields.end(); ++it)
                    values << it.value().toString();
                m_now.append(message.toObject().value(QStringLiteral("operation")).toString() + QLatin1Char(' ') +
                             values.join(QLatin1Char('|')));
            }
        } else {
            ++m_controlFailures;
        }
        if (done)
            done(ok);
    });
}
