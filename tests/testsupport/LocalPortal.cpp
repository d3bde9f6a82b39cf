/*
 * Runs a local portal for a test and, given a program folder, points that folder's portal.ini at
 * it. Construction starts the server thread on the temporary data folder, then writes the
 * configuration only if the start succeeded; destruction stops the server, clears any base URL
 * override, restores or removes the written file and reloads the configuration.
 */
#include "LocalPortal.h"

#include "FileBytes.h"
#include "TempProgramFolder.h"
#include "platform/PortalConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// m_data is declared before m_thread, so the temporary folder exists when the thread is given its
// path.
LocalPortal::LocalPortal() : m_thread(m_data.path())
{
    m_started = m_thread.start(); // port 0: any free port
}

LocalPortal::LocalPortal(const TempProgramFolder& programFolder) : LocalPortal(programFolder.path()) {}

LocalPortal::LocalPortal(const QString& programFolder) : LocalPortal()
{
    // The short-circuit writes no portal.ini when the server failed to start, leaving m_configFile
    // empty, so the destructor then touches no file.
    m_started = m_started && writeConfiguration(programFolder);
}

LocalPortal::~LocalPortal()
{
    m_thread.stop();
    PortalConfig::setBaseUrl(QString());
    if (m_configFile.isEmpty())
        return;
    // The program folder may be gone already; then there is nothing to put back.
    if (QDir(QFileInfo(m_configFile).absolutePath()).exists()) {
        if (m_previousConfig)
            FileBytes::write(m_configFile, *m_previousConfig);
        else
            QFile::remove(m_configFile);
    }
    PortalConfig::reload();
}

bool LocalPortal::writeConfiguration(const QString& programFolder)
{
    // The optional tells a missing file from an empty one, so the destructor knows whether to
    // rewrite or remove.
    m_configFile = QDir(programFolder).filePath(QString::fromLatin1(PortalConfig::ConfigFileName));
    if (QFile::exists(m_configFile))
        m_previousConfig = FileBytes::read(m_configFile);
    const bool written = FileBytes::write(m_configFile, "[Portal]\r\nBaseUrl=" + baseUrl().toUtf8() + "\r\n");
    // Reloaded at once so the program reads the new address without restarting.
    PortalConfig::reload();
    return written;
}

bool LocalPortal::publish(const QString& relative, const QByteArray& content) const
{
    return FileBytes::write(dataFile(relative), content);
}

void LocalPortal::setBehaviour(const QString& path, const PortalBehaviour& behaviour) const
{
    server()->setBehaviour(path, behaviour);
}

QList<ReceivedRequest> LocalPortal::posts() const
{
    QList<ReceivedRequest> result;
    // Filters the server's log by exact method "POST", keeping its order.
    for (const ReceivedRequest& r : server()->requests()) {
        if (r.method == "POST")
            result.append(r);
    }
    return result;
}
