/*
 * Sets up a program folder, starts the local portal on it, installs the portal's services and
 * points the program's namespace, service registration and SOAP timeout at them; destruction
 * resets the namespace and timeout.
 */
#include "ServicePortal.h"

#include "FileBytes.h"
#include "platform/PortalConfig.h"
#include "services/RegisterServices.h"
#include "services/SoapProxy.h"

#include <QDir>

// m_folder is declared first, so the folder exists before the portal writes its portal.ini there.
ServicePortal::ServicePortal(const PortalServicesSettings& settings) : m_portal(m_folder)
{
    // The delivered transformation files, straight from the source tree.
    const QDir xml(QStringLiteral(VARNELLE_SOURCE_XML_DIR));
    // Copies every file of the source XML folder into the program folder's XML subfolder.
    for (const QString& name : xml.entryList(QDir::Files))
        m_folder.write(QStringLiteral("XML/") + name, FileBytes::read(xml.filePath(name)));
    // Services are installed only on a started server; otherwise m_services stays null.
    if (m_portal.started())
        m_services = PortalServices::install(*m_portal.server(), settings);
    PortalConfig::setNamespaceUri(settings.namespaceUri);
    RegisterServices();
    SoapProxy::setDefaultTimeoutMs(10000);
}

ServicePortal::~ServicePortal()
{
    PortalConfig::setNamespaceUri(QString());
    SoapProxy::setDefaultTimeoutMs(30000);
}

void ServicePortal::setBehaviour(const QString& path, const PortalBehaviour& behaviour) const
{
    m_portal.setBehaviour(path, behaviour);
}
