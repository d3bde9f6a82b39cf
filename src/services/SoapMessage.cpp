#include "services/SoapMessage.h"

#include "services/SoapError.h"

#include <QXmlStreamReader>

namespace {

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Escapes a text for element content; carriage returns are written as a
// character reference so that the server reads them back unchanged.
void appendEscaped(QString& out, const QString& text, const QString& parameter)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += ch;
            out += text.at(++i);
            continue;
        }
        if (ch.isSurrogate() || !isXmlChar(ch.unicode())) {
            throw SoapError(SoapError::Kind::BadRequest,
                            QStringLiteral("The value of '%1' holds a character that cannot be sent (U+%2)")
                                .arg(parameter)
                                .arg(ch.unicode(), 4, 16, QLatin1Char('0')));
        }
        switch (ch.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '\r':
            out += QLatin1String("&#13;");
            break;
        default:
            out += ch;
        }
    }
}

QString valueText(const SoapParameter& parameter, const QVariant& value)
{
    switch (parameter.type) {
    case SoapType::Int: {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (!ok || n < INT32_MIN || n > INT32_MAX)
            throw SoapError(
                SoapError::Kind::BadRequest,
                QStringLiteral("The value of '%1' is not a 32-bit integer: %2").arg(parameter.name, value.toString()));
        return QString::number(n);
    }
    case SoapType::Boolean:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case SoapType::String:
    case SoapType::None:
        break;
    }
    return value.toString();
}

QString envelopePrefix(SoapVersion version)
{
    return version == SoapVersion::Soap11 ? QStringLiteral("soap") : QStringLiteral("soap12");
}

bool isEnvelopeNs(QStringView ns)
{
    return ns == QLatin1String(SoapMessage::Soap11EnvelopeNs) || ns == QLatin1String(SoapMessage::Soap12EnvelopeNs);
}

[[noreturn]] void badAnswer(const QString& operation, const QString& why)
{
    throw SoapError(SoapError::Kind::BadAnswer,
                    QStringLiteral("The answer to %1 is not usable: %2").arg(operation, why));
}

// Reads a Fault element (the reader stands on its start) of either version
// into a readable message: the reason text, else the code.
QString readFault(QXmlStreamReader& reader)
{
    QString code;
    QString reason;
    int depth = 1;
    while (depth > 0 && !reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView name = reader.name();
            if (name == QLatin1String("faultstring") || name == QLatin1String("Text")) {
                if (reason.isEmpty())
                    reason = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                else
                    reader.skipCurrentElement();
                --depth;
            } else if (name == QLatin1String("faultcode") || name == QLatin1String("Value")) {
                if (code.isEmpty())
                    code = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                else
                    reader.skipCurrentElement();
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (!reason.isEmpty())
        return reason;
    if (!code.isEmpty())
        return QStringLiteral("SOAP fault %1").arg(code);
    return QStringLiteral("SOAP fault without a message");
}

} // namespace

namespace SoapMessage {

QByteArray request(const SoapContract& contract, const SoapOperation& operation, const QVariantList& arguments)
{
    if (arguments.size() != operation.parameters.size()) {
        throw SoapError(SoapError::Kind::BadRequest, QStringLiteral("%1 takes %2 parameters, %3 given")
                                                         .arg(operation.name)
                                                         .arg(operation.parameters.size())
                                                         .arg(arguments.size()));
    }
    const QString p = envelopePrefix(contract.version);
    const QLatin1String envNs(contract.version == SoapVersion::Soap11 ? Soap11EnvelopeNs : Soap12EnvelopeNs);

    QString xml;
    xml.reserve(512);
    xml += QLatin1String("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    xml += QLatin1Char('<') + p +
           QLatin1String(":Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:") +
           p + QLatin1String("=\"") + envNs + QLatin1String("\">");
    xml += QLatin1Char('<') + p + QLatin1String(":Body>");
    xml += QLatin1Char('<') + operation.name + QLatin1String(" xmlns=\"");
    appendEscaped(xml, contract.namespaceUri, QStringLiteral("namespace"));
    if (operation.parameters.isEmpty()) {
        xml += QLatin1String("\" />");
    } else {
        xml += QLatin1String("\">");
        for (qsizetype i = 0; i < operation.parameters.size(); ++i) {
            const SoapParameter& parameter = operation.parameters.at(i);
            xml += QLatin1Char('<') + parameter.name + QLatin1Char('>');
            appendEscaped(xml, valueText(parameter, arguments.at(i)), parameter.name);
            xml += QLatin1String("</") + parameter.name + QLatin1Char('>');
        }
        xml += QLatin1String("</") + operation.name + QLatin1Char('>');
    }
    xml += QLatin1String("</") + p + QLatin1String(":Body></") + p + QLatin1String(":Envelope>");
    return xml.toUtf8();
}

QByteArray contentType(const SoapContract& contract, const QString& operationName)
{
    if (contract.version == SoapVersion::Soap11)
        return QByteArrayLiteral("text/xml; charset=utf-8");
    return QByteArrayLiteral("application/soap+xml; charset=utf-8; action=\"") +
           contract.soapAction(operationName).toUtf8() + '"';
}

QByteArray soapActionHeader(const SoapContract& contract, const QString& operationName)
{
    if (contract.version != SoapVersion::Soap11)
        return {};
    return '"' + contract.soapAction(operationName).toUtf8() + '"';
}

Answer parse(const QByteArray& body, const SoapContract& contract, const SoapOperation& operation)
{
    const QString& op = operation.name;
    QXmlStreamReader reader(body);
    if (!reader.readNextStartElement()) {
        if (reader.hasError())
            badAnswer(op, QStringLiteral("not well-formed XML (%1)").arg(reader.errorString()));
        badAnswer(op, QStringLiteral("empty document"));
    }
    if (reader.name() != QLatin1String("Envelope") || !isEnvelopeNs(reader.namespaceUri()))
        badAnswer(op, QStringLiteral("not a SOAP envelope"));
    const QLatin1String expectedNs(contract.version == SoapVersion::Soap11 ? Soap11EnvelopeNs : Soap12EnvelopeNs);
    const bool versionMatches = reader.namespaceUri() == expectedNs;

    Answer answer;
    bool sawBody = false;
    bool sawResponse = false;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Body")) {
            reader.skipCurrentElement(); // Header
            continue;
        }
        sawBody = true;
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("Fault") && isEnvelopeNs(reader.namespaceUri()))
                throw SoapError(SoapError::Kind::Fault, readFault(reader));
            if (reader.name() != operation.responseElement() || reader.namespaceUri() != contract.namespaceUri) {
                reader.skipCurrentElement();
                continue;
            }
            sawResponse = true;
            while (reader.readNextStartElement()) {
                if (reader.name() == operation.resultElement() && !answer.hasResult) {
                    answer.hasResult = true;
                    if (operation.resultType == SoapType::None)
                        reader.skipCurrentElement();
                    else
                        answer.resultText = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                } else {
                    reader.skipCurrentElement();
                }
            }
        }
    }
    if (reader.hasError())
        badAnswer(
            op, QStringLiteral("not well-formed XML (%1, line %2)").arg(reader.errorString()).arg(reader.lineNumber()));
    if (!versionMatches)
        badAnswer(op, QStringLiteral("the envelope is of the other SOAP version"));
    if (!sawBody)
        badAnswer(op, QStringLiteral("the envelope has no body"));
    if (!sawResponse)
        badAnswer(op, QStringLiteral("no %1 element in the body").arg(operation.responseElement()));
    return answer;
}

std::optional<QString> faultMessage(const QByteArray& body)
{
    QXmlStreamReader reader(body);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("Envelope") ||
        !isEnvelopeNs(reader.namespaceUri()))
        return std::nullopt;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Body")) {
            reader.skipCurrentElement();
            continue;
        }
        // A fault is the body's only entry: the first one decides, so that an
        // answer is not read twice just to learn it is none.
        if (reader.readNextStartElement() && reader.name() == QLatin1String("Fault") &&
            isEnvelopeNs(reader.namespaceUri()))
            return readFault(reader);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace SoapMessage
