#pragma once

#include "services/SoapContract.h"
#include "services/SoapMessage.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <functional>

// The remote-interface proxy: one configured connection to a service, through
// which a contract's operations are invoked. Either the endpoint URL is set,
// or a WSDL location with service and port, in which case the endpoint is the
// address the WSDL gives for that port (fetched on the first call, and again
// when the location, service or port change).
//
// A call is synchronous on the calling thread and goes through HttpClient
// (time-out, no redirects, certificates verified). The after-execute handler
// receives the operation name and the raw answer of every successful (2xx,
// non-empty) exchange that is not a SOAP fault, inside the call and before
// the answer is read; what it raises fails the call. Transport failures, HTTP
// error statuses and SOAP faults (whatever the status: 200, 400 or 500) raise
// SoapError with a readable message, a fault's being its reason text.
//
// A proxy is used by one thread at a time; it may be handed from the thread
// that configured it to a worker.
class SoapProxy
{
public:
    using AfterExecute = std::function<void(const QString& methodName, const QByteArray& response)>;

    SoapProxy();

    void setURL(const QString& url);
    QString URL() const { return m_url; }
    void setWSDLLocation(const QString& location);
    QString WSDLLocation() const { return m_wsdlLocation; }
    void setService(const QString& service);
    QString Service() const { return m_service; }
    void setPort(const QString& port);
    QString Port() const { return m_port; }

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }
    void setMaxAnswerBytes(qint64 bytes) { m_maxAnswerBytes = bytes; }
    qint64 maxAnswerBytes() const { return m_maxAnswerBytes; }
    // Set to true from another thread to abort a running call (a worker's stop request).
    void setCancelFlag(const std::atomic_bool* cancel) { m_cancel = cancel; }

    // Replaces any handler installed before; an empty function removes it.
    void setOnAfterExecute(AfterExecute handler) { m_afterExecute = std::move(handler); }
    bool hasOnAfterExecute() const { return bool(m_afterExecute); }

    SoapMessage::Answer invoke(const SoapContract& contract, const QString& operationName,
                               const QVariantList& arguments);

    // The address requests go to: the URL, or the WSDL's address for the port.
    QString endpoint();
    // True once this proxy has fetched its WSDL (tests: no WSDL before the first call without one).
    int wsdlFetches() const { return m_wsdlFetches; }

    // Time-out and answer size limit of proxies created afterwards.
    static void setDefaultTimeoutMs(int ms);
    static int defaultTimeoutMs();
    static constexpr qint64 DefaultMaxAnswerBytes = 4 * 1024 * 1024;

private:
    QString resolveFromWsdl();

    QString m_url;
    QString m_wsdlLocation;
    QString m_service;
    QString m_port;
    QString m_wsdlEndpoint; // resolved address; empty = not fetched yet
    int m_wsdlFetches = 0;
    int m_timeoutMs;
    qint64 m_maxAnswerBytes = DefaultMaxAnswerBytes;
    const std::atomic_bool* m_cancel = nullptr;
    AfterExecute m_afterExecute;
};
