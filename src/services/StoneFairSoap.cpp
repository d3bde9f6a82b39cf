#include "services/StoneFairSoap.h"

#include "platform/PortalConfig.h"
#include "services/RegisterServices.h"
#include "services/ServicesLog.h"

StoneFairSoap::StoneFairSoap(std::shared_ptr<SoapProxy> proxy)
    : SoapInterface(ServiceNames::StoneFairSoap, std::move(proxy))
{
}

GetRecentStoneFairResult StoneFairSoap::GetRecentStoneFair(int stoneFairCount) const
{
    callTable("GetRecentStoneFair", {stoneFairCount});
    return {};
}

GetHotStoneFairResult StoneFairSoap::GetHotStoneFair(int stoneFairCount) const
{
    callTable("GetHotStoneFair", {stoneFairCount});
    return {};
}

GetStoneFairsGroupByCountryResult StoneFairSoap::GetStoneFairsGroupByCountry() const
{
    callTable("GetStoneFairsGroupByCountry", {});
    return {};
}

GetStoneFairsResult StoneFairSoap::GetStoneFairs() const
{
    callTable("GetStoneFairs", {});
    return {};
}

GetCommendStoneFairsResult StoneFairSoap::GetCommendStoneFairs(int stoneFairCount) const
{
    callTable("GetCommendStoneFairs", {stoneFairCount});
    return {};
}

GetStoneFairsReportsResult StoneFairSoap::GetStoneFairsReports(int reportCount) const
{
    callTable("GetStoneFairsReports", {reportCount});
    return {};
}

std::unique_ptr<StoneFairSoap> GetStoneFairSoap(bool UseWSDL, const QString& Addr, std::shared_ptr<SoapProxy> HTTPRIO)
{
    try {
        const QString endpoint = PortalConfig::baseUrl() + QLatin1String(ServiceNames::StoneFairEndpoint);
        const QString address = !Addr.isEmpty() ? Addr : UseWSDL ? endpoint + QStringLiteral("?wsdl") : endpoint;
        std::shared_ptr<SoapProxy> rio = HTTPRIO ? std::move(HTTPRIO) : std::make_shared<SoapProxy>();
        auto service = std::make_unique<StoneFairSoap>(rio);
        if (UseWSDL) {
            rio->setWSDLLocation(address);
            rio->setService(QStringLiteral("StoneFair"));
            rio->setPort(QStringLiteral("StoneFairSoap"));
        } else {
            rio->setURL(address);
        }
        return service;
    } catch (const std::exception& e) {
        qCWarning(lcServices) << "GetStoneFairSoap:" << e.what();
        return nullptr;
    }
}
