#pragma once

#include "ServicePortal.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The world a window opens in: a program folder with the delivered files and
// the small stone catalogue of StoneFixture as its stone database, and the
// substitute portal answering the web services from the same catalogue.
class StoneWorld
{
public:
    StoneWorld();
    ~StoneWorld();

    // The portal listens and the program folder holds the catalogue.
    bool started() const { return m_started; }
    ServicePortal& portal() const { return *m_portal; }
    const TempProgramFolder& folder() const { return m_portal->folder(); }
    // The portal's copy of the catalogue (the program folder holds another).
    QString portalCatalogue() const { return m_stoneData.filePath(QStringLiteral("StoneData.db")); }

private:
    QTemporaryDir m_stoneData; // the portal's copy of the catalogue
    std::unique_ptr<ServicePortal> m_portal;
    bool m_started = false;
};
