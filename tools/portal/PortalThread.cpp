#include "portal/PortalThread.h"

#include "portal/PortalServer.h"

#include <QMetaObject>

PortalThread::PortalThread(const QString& dataFolder) : m_server(new PortalServer(dataFolder))
{
    m_thread.setObjectName(QStringLiteral("PortalThread"));
    m_server->moveToThread(&m_thread);
    // Deferred deletions run as the thread finishes, so the server and its
    // connections are destroyed on their own thread.
    QObject::connect(&m_thread, &QThread::finished, m_server, &QObject::deleteLater);
}

PortalThread::~PortalThread()
{
    if (!m_thread.isRunning()) {
        delete m_server; // never started: nothing of it ran on the thread
        return;
    }
    stop();
    m_thread.quit();
    m_thread.wait();
}

bool PortalThread::start(quint16 port)
{
    if (!m_thread.isRunning())
        m_thread.start();
    bool listening = false;
    QMetaObject::invokeMethod(
        m_server, [this, port, &listening] { listening = m_server->start(port); }, Qt::BlockingQueuedConnection);
    return listening;
}

void PortalThread::stop()
{
    if (m_thread.isRunning())
        QMetaObject::invokeMethod(
            m_server, [this] { m_server->stop(); }, Qt::BlockingQueuedConnection);
}

quint16 PortalThread::port() const
{
    return m_server->port();
}

QString PortalThread::baseUrl() const
{
    return m_server->baseUrl();
}
