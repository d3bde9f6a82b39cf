#pragma once

#include <QString>
#include <QThread>

class PortalServer;

// A PortalServer on a thread of its own, for clients that block the thread
// they run on (a test calling a blocking service on the main thread):
//
//     PortalThread portal(dataDir.path());
//     QVERIFY(portal.start());
//     portal.server()->setBehaviour("Images/", PortalBehaviour::dropConnection());
//     ... call the client against portal.baseUrl() ...
//
// The destructor stops the server and joins the thread. server()'s
// thread-safe functions may be called from any thread; its handlers run on
// the portal's thread.
class PortalThread final
{
    Q_DISABLE_COPY_MOVE(PortalThread)

public:
    explicit PortalThread(const QString& dataFolder);
    ~PortalThread();

    bool start(quint16 port = 0); // returns once the server listens (or failed to)
    void stop();                  // stops serving; start() may be called again

    PortalServer* server() const { return m_server; }
    quint16 port() const;
    QString baseUrl() const;

private:
    QThread m_thread;
    PortalServer* m_server; // lives in m_thread, deleted there when it finishes
};
