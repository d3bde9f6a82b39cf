#pragma once

#include "services/SoapContract.h"
#include "services/SoapMessage.h"
#include "services/SoapProxy.h"

#include <QVariantList>

#include <memory>

// Base of the service interfaces: a registered contract bound to a proxy.
// The interface shares the proxy with its creator, so either may outlive the other.
class SoapInterface
{
public:
    SoapProxy& proxy() const { return *m_proxy; }
    std::shared_ptr<SoapProxy> sharedProxy() const { return m_proxy; }
    const SoapContract& contract() const { return *m_contract; }

    // Any operation of the contract by name, arguments in declared order.
    SoapMessage::Answer call(const QString& operation, const QVariantList& arguments) const;

protected:
    // Raises Exception when the interface has not been registered.
    SoapInterface(const char* interfaceName, std::shared_ptr<SoapProxy> proxy);

    int callInt(const char* operation, const QVariantList& arguments) const;
    bool callBool(const char* operation, const QVariantList& arguments) const;
    QString callString(const char* operation, const QVariantList& arguments) const;
    void callTable(const char* operation, const QVariantList& arguments) const;

private:
    std::shared_ptr<SoapProxy> m_proxy;
    std::shared_ptr<const SoapContract> m_contract;
};
