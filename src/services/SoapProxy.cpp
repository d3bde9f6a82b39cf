#include "services/SoapProxy.h"

#include "platform/HttpClient.h"
#include "services/ServicesLog.h"
#include "services/SoapError.h"

#include <QElapsedTimer>
#include <QUrl>
#include <QXmlStreamReader>

namespace {
std::atomic<int> g_defaultTimeoutMs{30000};

QString shortAddress(const QString& url)
{
    return QUrl(url).toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

// The address of a port in a WSDL document, or empty.
QString wsdlAddress(const QByteArray& wsdl, const QString& service, const QString& port, QString* error)
{
    QXmlStreamReader reader(wsdl);
    bool inService = false;
    bool inPort = false;
    bool foundService = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = reader.name();
            const auto attrName = reader.attributes().value(QLatin1String("name"));
            if (name == QLatin1String("service") && attrName == service) {
                inService = foundService = true;
            } else if (inService && name == QLatin1String("port") && attrName == port) {
                inPort = true;
            } else if (inPort && name == QLatin1String("address")) {
                const QString location = reader.attributes().value(QLatin1String("location")).toString();
                if (!location.isEmpty())
                    return location;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (reader.name() == QLatin1String("service"))
                inService = false;
            else if (reader.name() == QLatin1String("port"))
                inPort = false;
        }
    }
    if (reader.hasError())
        *error = QStringLiteral("the WSDL is not well-formed XML (%1)").arg(reader.errorString());
    else if (!foundService)
        *error = QStringLiteral("the WSDL has no service %1").arg(service);
    else
        *error = QStringLiteral("the WSDL has no address for port %1 of service %2").arg(port, service);
    return {};
}
} // namespace

SoapProxy::SoapProxy() : m_timeoutMs(g_defaultTimeoutMs.load()) {}

void SoapProxy::setDefaultTimeoutMs(int ms)
{
    g_defaultTimeoutMs = ms;
}

int SoapProxy::defaultTimeoutMs()
{
    return g_defaultTimeoutMs.load();
}

void SoapProxy::setURL(const QString& url)
{
    m_url = url;
    m_wsdlLocation.clear();
    m_wsdlEndpoint.clear();
}

void SoapProxy::setWSDLLocation(const QString& location)
{
    m_wsdlLocation = location;
    m_wsdlEndpoint.clear();
}

void SoapProxy::setService(const QString& service)
{
    m_service = service;
    m_wsdlEndpoint.clear();
}

void SoapProxy::setPort(const QString& port)
{
    m_port = port;
    m_wsdlEndpoint.clear();
}

QString SoapProxy::endpoint()
{
    if (m_wsdlLocation.isEmpty())
        return m_url;
    if (m_wsdlEndpoint.isEmpty())
        m_wsdlEndpoint = resolveFromWsdl();
    return m_wsdlEndpoint;
}

QString SoapProxy::resolveFromWsdl()
{
    HttpRequestOptions options;
    options.timeoutMs = m_timeoutMs;
    options.maxBodyBytes = m_maxAnswerBytes;
    options.cancel = m_cancel;
    ++m_wsdlFetches;
    const HttpResponse response = HttpClient::get(QUrl(m_wsdlLocation), options);
    if (!response.ok()) {
        throw SoapError(response.transportOk ? SoapError::Kind::HttpStatus : SoapError::Kind::Transport,
                        QStringLiteral("Cannot read the service description %1: %2")
                            .arg(shortAddress(m_wsdlLocation), response.errorText),
                        response.unreachable);
    }
    QString error;
    const QString address = wsdlAddress(response.body, m_service, m_port, &error);
    if (address.isEmpty()) {
        throw SoapError(
            SoapError::Kind::BadAnswer,
            QStringLiteral("Cannot use the service description %1: %2").arg(shortAddress(m_wsdlLocation), error));
    }
    return address;
}

SoapMessage::Answer SoapProxy::invoke(const SoapContract& contract, const QString& operationName,
                                      const QVariantList& arguments)
{
    const SoapOperation* operation = contract.operation(operationName);
    if (!operation) {
        throw SoapError(SoapError::Kind::BadRequest,
                        QStringLiteral("%1 has no operation %2").arg(contract.interfaceName, operationName));
    }
    const QByteArray body = SoapMessage::request(contract, *operation, arguments);
    const QString address = endpoint();
    if (address.isEmpty())
        throw SoapError(SoapError::Kind::BadRequest,
                        QStringLiteral("No address is set for %1").arg(contract.interfaceName));

    HttpRequestOptions options;
    options.timeoutMs = m_timeoutMs;
    options.maxBodyBytes = m_maxAnswerBytes;
    options.cancel = m_cancel;
    const QByteArray action = SoapMessage::soapActionHeader(contract, operationName);
    if (!action.isEmpty())
        options.headers.append({QByteArrayLiteral("SOAPAction"), action});

    QElapsedTimer timer;
    timer.start();
    const HttpResponse response =
        HttpClient::post(QUrl(address), body, SoapMessage::contentType(contract, operationName), options);
    qCInfo(lcServices).noquote() << operationName << shortAddress(address) << "status" << response.status
                                 << response.body.size() << "bytes" << timer.elapsed() << "ms";

    if (!response.transportOk) {
        throw SoapError(SoapError::Kind::Transport,
                        QStringLiteral("%1 failed: %2").arg(operationName, response.errorText), response.unreachable);
    }
    if (!response.ok()) {
        if (const auto fault = SoapMessage::faultMessage(response.body))
            throw SoapError(SoapError::Kind::Fault, *fault);
        throw SoapError(SoapError::Kind::HttpStatus,
                        QStringLiteral("%1 failed: the portal answered %2 (%3)")
                            .arg(operationName, response.errorText, shortAddress(address)));
    }
    if (response.body.isEmpty()) {
        // An accepted request without an answer: nothing to capture or convert.
        if (operation->resultType != SoapType::None)
            throw SoapError(SoapError::Kind::BadAnswer, QStringLiteral("The answer to %1 is empty").arg(operationName));
        return {};
    }
    // A fault may come with status 200 as well: its reason goes to the caller,
    // never into a conversion that would call it a list that does not fit.
    if (const auto fault = SoapMessage::faultMessage(response.body))
        throw SoapError(SoapError::Kind::Fault, *fault);
    if (m_afterExecute)
        m_afterExecute(operationName, response.body);
    SoapMessage::Answer answer = SoapMessage::parse(response.body, contract, *operation);
    if (operation->resultType != SoapType::None && !answer.hasResult) {
        throw SoapError(
            SoapError::Kind::BadAnswer,
            QStringLiteral("The answer to %1 has no %2 element").arg(operationName, operation->resultElement()));
    }
    return answer;
}
