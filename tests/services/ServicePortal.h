#pragma once

#include "TempProgramFolder.h"
#include "portal/PortalBehaviour.h"
#include "portal/PortalServer.h"
#include "portal/PortalThread.h"
#include "portal/services/PortalServices.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QTemporaryDir>

#include <memory>

// One test's world: its own program folder holding the delivered
// transformation files, the substitute portal on 127.0.0.1 (own thread, any
// free port) answering the three services from the built-in catalogue, the
// portal configuration pointed at it, and the services registered.
class ServicePortal
{
public:
    explicit ServicePortal(const PortalServicesSettings& settings = PortalServicesSettings());
    ~ServicePortal();

    bool started() const { return m_started; }
    PortalServer* server() const { return m_portal.server(); }
    PortalServices& services() const { return *m_services; }
    QString baseUrl() const { return m_portal.baseUrl(); }
    quint16 port() const { return m_portal.port(); }
    const TempProgramFolder& folder() const { return m_folder; }

    void setBehaviour(const QString& path, const PortalBehaviour& behaviour) const;
    // The POST requests the portal received, oldest first.
    QList<ReceivedRequest> posts() const;

    static QByteArray fixture(const QString& name); // tests/services/data/<name>

private:
    TempProgramFolder m_folder;
    QTemporaryDir m_data;
    PortalThread m_portal;
    std::shared_ptr<PortalServices> m_services;
    bool m_started = false;
};
