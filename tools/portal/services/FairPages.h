#pragma once

#include "portal/PortalResponse.h"
#include "portal/ReceivedRequest.h"

#include <QString>
#include <QStringList>

#include <memory>

class DemoMarket;
class PortalServer;
class PortalServices;

// The portal's pages of fairs by country, "fairs/<Country>-stone.htm", which
// the stone fairs window opens (through the login link). Each answers with a
// page naming the country and every parameter it received, and listing the
// market's fairs in that country, so tests see the link as the portal read it.
namespace FairPages {

// The countries that have such a page: the fair countries of the window and
// of the market, in the portal's English spelling.
QStringList countries(const DemoMarket& market);

// The handlers keep the services (and their market) alive.
void install(PortalServer& server, const std::shared_ptr<PortalServices>& services);

PortalResponse countryPage(const QString& country, const ReceivedRequest& request, const DemoMarket& market);

} // namespace FairPages
