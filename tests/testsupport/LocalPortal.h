#pragma once

#include "portal/PortalBehaviour.h"
#include "portal/PortalServer.h"
#include "portal/PortalThread.h"
#include "portal/ReceivedRequest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <optional>

class TempProgramFolder;

// The substitute portal for one test or benchmark: started on 127.0.0.1 with
// a free port on a thread of its own, publishing a temporary data folder.
// Given a program folder, it writes that folder's "portal.ini" so that the
// program reaches this portal, and puts the file back as it was when it stops.
// Stopped, it also drops any address a test set with PortalConfig::setBaseUrl
// (a closed port, say) while it ran.
//
//     TempProgramFolder folder;
//     LocalPortal portal(folder);
//     QVERIFY(portal.started());
//     QVERIFY(portal.publish(QStringLiteral("Images/Country/1.jpg"), picture));
class LocalPortal
{
    Q_DISABLE_COPY_MOVE(LocalPortal)

public:
    LocalPortal(); // no program folder names it
    explicit LocalPortal(const TempProgramFolder& programFolder);
    explicit LocalPortal(const QString& programFolder); // a folder path, as benchmarks have it
    ~LocalPortal();

    // Listening, and named in the program folder's portal.ini when one was given.
    bool started() const { return m_started; }
    PortalServer* server() const { return m_thread.server(); }
    QString baseUrl() const { return m_thread.baseUrl(); } // "http://127.0.0.1:PORT/"
    quint16 port() const { return m_thread.port(); }

    // The folder the portal publishes (URL path "/X" is the file <folder>/X).
    QString dataFolder() const { return m_data.path(); }
    QString dataFile(const QString& relative) const { return m_data.filePath(relative); }
    // Writes a file below the data folder, creating its folders.
    bool publish(const QString& relative, const QByteArray& content) const;

    void setBehaviour(const QString& path, const PortalBehaviour& behaviour) const;
    // The POST requests the portal received, oldest first.
    QList<ReceivedRequest> posts() const;

private:
    bool writeConfiguration(const QString& programFolder);

    QTemporaryDir m_data;
    PortalThread m_thread;
    bool m_started = false;
    QString m_configFile;                       // the portal.ini written, if any
    std::optional<QByteArray> m_previousConfig; // its content before, if it existed
};
