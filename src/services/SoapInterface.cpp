#include "services/SoapInterface.h"

#include "services/SoapError.h"

SoapInterface::SoapInterface(const char* interfaceName, std::shared_ptr<SoapProxy> proxy)
    : m_proxy(std::move(proxy)), m_contract(InvRegistry::lookup(QString::fromLatin1(interfaceName)))
{
    if (!m_contract)
        throw SoapError(SoapError::Kind::BadRequest,
                        QStringLiteral("The interface %1 is not registered").arg(QLatin1String(interfaceName)));
    if (!m_proxy)
        throw SoapError(SoapError::Kind::BadRequest,
                        QStringLiteral("No proxy for %1").arg(QLatin1String(interfaceName)));
}

SoapMessage::Answer SoapInterface::call(const QString& operation, const QVariantList& arguments) const
{
    return m_proxy->invoke(*m_contract, operation, arguments);
}

int SoapInterface::callInt(const char* operation, const QVariantList& arguments) const
{
    const QString text = call(QString::fromLatin1(operation), arguments).resultText.trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw SoapError(
            SoapError::Kind::BadAnswer,
            QStringLiteral("The answer to %1 is not an integer: %2").arg(QLatin1String(operation), text.left(40)));
    return value;
}

bool SoapInterface::callBool(const char* operation, const QVariantList& arguments) const
{
    const QString text = call(QString::fromLatin1(operation), arguments).resultText.trimmed();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    throw SoapError(
        SoapError::Kind::BadAnswer,
        QStringLiteral("The answer to %1 is not a boolean: %2").arg(QLatin1String(operation), text.left(40)));
}

QString SoapInterface::callString(const char* operation, const QVariantList& arguments) const
{
    return call(QString::fromLatin1(operation), arguments).resultText;
}

void SoapInterface::callTable(const char* operation, const QVariantList& arguments) const
{
    call(QString::fromLatin1(operation), arguments);
}
