#pragma once

#include "services/ResultTypes.h"
#include "services/SoapInterface.h"

#include <QString>

#include <memory>

// The product and member service (SOAP 1.2): supplier, price and buying-lead
// lists of a stone, and the member login. List answers are captured through
// the proxy's after-execute handler; the returned wrappers carry nothing.
class CorvantaServiceSoap final : public SoapInterface
{
public:
    explicit CorvantaServiceSoap(std::shared_ptr<SoapProxy> proxy);

    GetProductListResult GetProductList(int topNum, const QString& filter, const QString& countryID) const;
    GetPriceListResult GetPriceList(int topNum, const QString& filter) const;
    GetBuyLeadListResult GetBuyLeadList(int topNum, const QString& filter) const;
    MemberLoginResult MemberLogin(const QString& userName, const QString& PWD) const;
};

// Prepares a proxy for the product and member service and returns the
// interface on it. An empty Addr becomes the service's WSDL address (UseWSDL)
// or its endpoint under the portal's base URL. HTTPRIO null = a new proxy,
// owned by the interface. Raises when the interface is not registered.
std::unique_ptr<CorvantaServiceSoap> GetCorvantaServiceSoap(bool UseWSDL = false, const QString& Addr = QString(),
                                                            std::shared_ptr<SoapProxy> HTTPRIO = nullptr);
