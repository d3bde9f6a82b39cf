/*
 * Sets up one test's environment and undoes it: the constructor copies the transformation files
 * into the program folder, starts the portal, installs the services only if it started, points the
 * portal configuration at it, registers the services and shortens the SOAP timeout; the destructor
 * clears that configuration and sets the timeout to 30000 ms.
 */
#include "ServicePortal.h"

#include "platform/PortalConfig.h"
#include "services/RegisterServices.h"
#include "services/SoapProxy.h"

#include <QDir>
#include <QFile>

// m_data is declared before m_portal, so the temporary directory exists before its path is used.
ServicePortal::ServicePortal(const PortalServicesSettings& settings) : m_portal(m_data.path())
{
    // The delivered transformation files, straight from the source tree.
    const QDir xml(QStringLiteral(VARNELLE_SOURCE_XML_DIR));
    for (const QString& name : xml.entryList(QDir::Files)) {
        QFile file(xml.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            m_folder.write(QStringLiteral("XML/") + name, file.readAll());
    }
    m_started = m_portal.start();
    // If the start fails, m_services stays null, so services() must not be called.
    if (m_started)
        m_services = PortalServices::install(*m_portal.server(), settings);
    PortalConfig::setBaseUrl(m_portal.baseUrl());
    PortalConfig::setNamespaceUri(settings.namespaceUri);
    RegisterServices();
    SoapProxy::setDefaultTimeoutMs(10000);
}

ServicePortal::~ServicePortal()
{
    PortalConfig::setBaseUrl(QString());
    PortalConfig::setNamespaceUri(QString());
    SoapProxy::setDefaultTimeoutMs(30000);
}

void ServicePortal::setBehaviour(const QString& path, const PortalBehaviour& behaviour) const
{
    server()->setBehaviour(path, behaviour);
}

QList<ReceivedRequest> ServicePortal::posts() const
{
    QList<ReceivedRequest> result;
    for (const ReceivedRequest& r : server()->requests()) {
        // Keeps the server's order, so the oldest request comes first.
        if (r.method == "POST")
            result.append(r);
    }
    return result;
}

QByteArray ServicePortal::fixture(const QString& name)
{
    QFile file(QStringLiteral(VARNELLE_SERVICES_FIXTURES) + QLatin1Char('/') + name);
    // A missing or unreadable fixture yields an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
