#pragma once

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// The substitute portal of a soak run: its own process (so that the
// program's memory and descriptors are measured alone), started on
// 127.0.0.1 with a port chosen by the system, stopped and started again on
// the same port to refuse connections for a while, and told to misbehave
// through its control path. It keeps every message the portal recorded
// (complaints, recommendations) across restarts: the portal forgets them when
// it stops, so they are collected before each stop.
//
// Everything after start() is asynchronous: the main thread never waits on it.
class SoakPortal final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SoakPortal)

public:
    SoakPortal(QString executable, QString dataFolder, QObject* parent = nullptr);
    ~SoakPortal() override;

    // Starts the portal and waits (up to 20 s) for its address: before the main window only.
    bool start();
    QString baseUrl() const { return m_baseUrl; }
    bool isUp() const { return m_up; }

    // Collects the messages, then stops the portal; it is started again on the
    // same port after downMs.
    void goAway(int downMs);
    // Sets or removes one behaviour (a JSON object with its "path").
    void setBehaviour(const QJsonObject& behaviour);
    void removeBehaviour(const QString& path);
    // Reads the portal's message log into the kept messages; done(ok) follows.
    void collectMessages(const std::function<void(bool ok)>& done = {});

    // Every message the portal recorded, each as its operation and fields'
    // values joined, as often as it was recorded.
    QStringList messages() const { return m_earlier + m_now; }
    int restarts() const { return m_restarts; }
    int controlFailures() const { return m_controlFailures; }

private:
    void launch(quint16 port);
    void readOutput();
    void post(const QString& command, const QJsonObject& json);

    QString m_executable;
    QString m_dataFolder;
    QProcess* m_process = nullptr;
    QNetworkAccessManager m_network;
    QString m_baseUrl;
    quint16 m_port = 0;
    bool m_up = false;
    QByteArray m_output;
    QStringList m_earlier; // recorded by the portal's earlier lives
    QStringList m_now;     // by the running portal, as last read
    int m_restarts = 0;
    int m_controlFailures = 0;
};
