#pragma once

#include "services/SoapContract.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <optional>

// The messages of the document/literal services: the request envelope of one
// operation, the HTTP headers that go with it, and the reading of an answer.
//
// A request is one element named after the operation, in the target
// namespace, whose children are the parameters in declared order under their
// wire names:
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <soap12:Envelope xmlns:xsi=".." xmlns:xsd=".." xmlns:soap12="http://www.w3.org/2003/05/soap-envelope">
//     <soap12:Body><MemberLogin xmlns="NS"><userName>..</userName><PWD>..</PWD></MemberLogin></soap12:Body>
//   </soap12:Envelope>
//
// SOAP 1.1 uses the prefix "soap", its own envelope namespace, the content
// type "text/xml; charset=utf-8" and a SOAPAction header; SOAP 1.2 puts the
// action into the content type "application/soap+xml; charset=utf-8; action=".
namespace SoapMessage {

inline constexpr const char* Soap11EnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* Soap12EnvelopeNs = "http://www.w3.org/2003/05/soap-envelope";

// Raises SoapError(BadRequest) for a wrong number of arguments, a value that
// does not fit its type, or a text with characters XML cannot carry.
QByteArray request(const SoapContract& contract, const SoapOperation& operation, const QVariantList& arguments);
QByteArray contentType(const SoapContract& contract, const QString& operationName);
// The SOAPAction header value (quoted) for SOAP 1.1; empty for SOAP 1.2.
QByteArray soapActionHeader(const SoapContract& contract, const QString& operationName);

// What a 2xx answer says. Raises SoapError(Fault) for a SOAP fault and
// SoapError(BadAnswer) for anything that is not a well-formed answer of the
// operation. A result element may be missing (a wrapper of nothing).
struct Answer
{
    bool hasResult = false;
    QString resultText; // the text of the "...Result" element of a scalar result
};
Answer parse(const QByteArray& body, const SoapContract& contract, const SoapOperation& operation);

// The fault's message when body is a SOAP envelope with a fault (of either
// version), whatever the HTTP status it came with.
std::optional<QString> faultMessage(const QByteArray& body);

} // namespace SoapMessage
