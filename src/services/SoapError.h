#pragma once

#include "platform/Exception.h"
#include "platform/ProgramTexts.h"

// A failed service call, raised at the call on the caller's thread. The
// message is readable as it stands (windows show it); kind() lets callers and
// tests tell the causes apart.
class SoapError : public Exception
{
public:
    enum class Kind
    {
        Transport,  // no HTTP answer: refused, dropped, timed out, cancelled, too large
        HttpStatus, // an HTTP answer other than 2xx without a SOAP fault
        Fault,      // the service answered with a SOAP fault
        BadAnswer,  // not well-formed, not a SOAP envelope, or the result is missing
        BadRequest, // the call cannot be put into a message (configuration, parameters)
    };

    SoapError(Kind kind, QString message, bool unreachable = false)
        : Exception(std::move(message)), m_kind(kind), m_unreachable(unreachable)
    {
    }

    Kind kind() const noexcept { return m_kind; }
    // A Transport error because the portal could not be reached (refused, not
    // found, no network, no answer in time): the request did not get through,
    // or nothing says it did. Never true for an answer of any kind.
    bool unreachable() const noexcept { return m_unreachable; }

    // What the user is told, in the program's language: the cause in plain
    // words (a fault keeps the portal's own reason); the technical message
    // belongs in the log.
    QString plainText() const
    {
        switch (m_kind) {
        case Kind::Transport:
            return ProgramTexts::text(QStringLiteral("ServiceUnreachable"));
        case Kind::HttpStatus:
            return ProgramTexts::text(QStringLiteral("ServiceUnavailable"));
        case Kind::Fault:
            return ProgramTexts::text(QStringLiteral("ServiceRefused")).arg(message());
        case Kind::BadAnswer:
            return ProgramTexts::text(QStringLiteral("ServiceBadAnswer"));
        case Kind::BadRequest:
            break;
        }
        return ProgramTexts::text(QStringLiteral("ServiceBadRequest"));
    }

private:
    Kind m_kind;
    bool m_unreachable = false;
};

// The answer could not be turned into rows by its transformation file.
class TransformError : public Exception
{
public:
    using Exception::Exception;
};
