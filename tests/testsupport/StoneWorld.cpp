#include "StoneWorld.h"

#include "StoneFixture.h"
#include "dovra/Dovra.h"

#include <QDir>
#include <QFile>

StoneWorld::StoneWorld()
{
    const QString stones = portalCatalogue();
    StoneFixture::write(stones);
    PortalServicesSettings settings;
    settings.stoneDatabase = stones;
    m_portal = std::make_unique<ServicePortal>(settings);
    m_portal->folder().copyDeliveredData();
    QDir().mkpath(m_portal->folder().file(QStringLiteral("Data")));
    m_started = m_portal->started() && QFile::copy(stones, Dovra::databasePath(0));
}

StoneWorld::~StoneWorld()
{
    // No database of the folder stays open once the folder is gone.
    Dovra::closeDatabases();
}
