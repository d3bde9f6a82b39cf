#include "services/CorvantaServiceSoap.h"

#include "platform/PortalConfig.h"
#include "services/RegisterServices.h"

CorvantaServiceSoap::CorvantaServiceSoap(std::shared_ptr<SoapProxy> proxy)
    : SoapInterface(ServiceNames::CorvantaServiceSoap, std::move(proxy))
{
}

GetProductListResult CorvantaServiceSoap::GetProductList(int topNum, const QString& filter,
                                                         const QString& countryID) const
{
    callTable("GetProductList", {topNum, filter, countryID});
    return {};
}

GetPriceListResult CorvantaServiceSoap::GetPriceList(int topNum, const QString& filter) const
{
    callTable("GetPriceList", {topNum, filter});
    return {};
}

GetBuyLeadListResult CorvantaServiceSoap::GetBuyLeadList(int topNum, const QString& filter) const
{
    callTable("GetBuyLeadList", {topNum, filter});
    return {};
}

MemberLoginResult CorvantaServiceSoap::MemberLogin(const QString& userName, const QString& PWD) const
{
    callTable("MemberLogin", {userName, PWD});
    return {};
}

std::unique_ptr<CorvantaServiceSoap> GetCorvantaServiceSoap(bool UseWSDL, const QString& Addr,
                                                            std::shared_ptr<SoapProxy> HTTPRIO)
{
    const QString endpoint = PortalConfig::baseUrl() + QLatin1String(ServiceNames::CorvantaEndpoint);
    const QString address = !Addr.isEmpty() ? Addr : UseWSDL ? endpoint + QStringLiteral("?wsdl") : endpoint;
    // A proxy created here is released with the interface, or at once when none could be obtained.
    std::shared_ptr<SoapProxy> rio = HTTPRIO ? std::move(HTTPRIO) : std::make_shared<SoapProxy>();
    auto service = std::make_unique<CorvantaServiceSoap>(rio);
    if (UseWSDL) {
        rio->setWSDLLocation(address);
        rio->setService(QStringLiteral("CorvantaService"));
        rio->setPort(QStringLiteral("CorvantaServiceSoap12"));
    } else {
        rio->setURL(address);
    }
    return service;
}
