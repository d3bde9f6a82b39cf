#pragma once

#include "LocalPortal.h"
#include "TempProgramFolder.h"
#include "portal/PortalBehaviour.h"
#include "portal/services/PortalServices.h"

#include <QList>

#include <memory>

// One test's world for the web services: its own program folder holding the
// delivered transformation files, the substitute portal (LocalPortal)
// answering the services from the built-in catalogue or the one the settings
// name, the namespace pointed at it, and the services registered.
class ServicePortal
{
public:
    explicit ServicePortal(const PortalServicesSettings& settings = PortalServicesSettings());
    ~ServicePortal();

    bool started() const { return m_portal.started(); }
    PortalServer* server() const { return m_portal.server(); }
    PortalServices& services() const { return *m_services; }
    QString baseUrl() const { return m_portal.baseUrl(); }
    quint16 port() const { return m_portal.port(); }
    const TempProgramFolder& folder() const { return m_folder; }

    void setBehaviour(const QString& path, const PortalBehaviour& behaviour) const;
    // The POST requests the portal received, oldest first.
    QList<ReceivedRequest> posts() const { return m_portal.posts(); }

private:
    TempProgramFolder m_folder;
    LocalPortal m_portal; // after the folder: its portal.ini is put back before the folder goes
    std::shared_ptr<PortalServices> m_services;
};
