#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

enum class SoapVersion
{
    Soap11,
    Soap12,
};

// XML schema types the contracts use.
enum class SoapType
{
    String,  // xs:string
    Int,     // xs:int, 32-bit signed
    Boolean, // xs:boolean
    None,    // a result wrapper: the answer is captured raw, not read into a value
};

struct SoapParameter
{
    QString name; // element name on the wire, letter for letter
    SoapType type = SoapType::String;
};

struct SoapOperation
{
    QString name;                      // request element; the answer wraps name + "Response" / name + "Result"
    QVector<SoapParameter> parameters; // in declared order
    SoapType resultType = SoapType::None;
    QString resultTypeName; // the wrapper type's registered name for SoapType::None results

    QString responseElement() const { return name + QStringLiteral("Response"); }
    QString resultElement() const { return name + QStringLiteral("Result"); }
};

// One service interface as it is registered at start-up: how its messages
// are formed and where it lives below the portal's base URL.
struct SoapContract
{
    QString interfaceName; // "CorvantaServiceSoap"
    QString namespaceUri;  // target namespace, ends in '/'
    QString encoding = QStringLiteral("utf-8");
    QString soapActionPattern = QStringLiteral("%operationName%"); // appended to the namespace
    SoapVersion version = SoapVersion::Soap12;
    bool documentStyle = true;         // document/literal
    QString serviceName;               // WSDL service, e.g. "CorvantaService"
    QString portName;                  // WSDL port, e.g. "CorvantaServiceSoap12"
    QString endpointPath;              // below the base URL, e.g. "WebService/CorvantaService.asmx"
    QVector<SoapOperation> operations; // in declared order

    const SoapOperation* operation(const QString& name) const; // exact name; null if none
    QString soapAction(const QString& operationName) const;
};

// The registry of service interfaces. RegisterServices() fills it once at
// start-up (again to pick up a changed namespace); proxies look contracts up
// by interface name. Registering replaces an earlier registration of the same
// interface; contracts handed out before stay valid.
namespace InvRegistry {

void registerInterface(const SoapContract& contract);
std::shared_ptr<const SoapContract> lookup(const QString& interfaceName); // null if not registered
QStringList interfaces();
// The contract that declares an operation, and the operation; null if none.
std::shared_ptr<const SoapContract> findOperation(const QString& operationName, const SoapOperation** operation);
void clear(); // tests

} // namespace InvRegistry
