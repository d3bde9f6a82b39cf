#pragma once

#include "portal/services/ServiceTable.h"

#include <QByteArray>
#include <QString>

// The WSDL of one service: document/literal, its operations' request and
// answer elements in the target namespace, one binding in the service's SOAP
// version with SOAPAction = namespace + operation, and one port at address.
namespace WsdlWriter {

QByteArray write(const ServiceTable::Service& service, const QString& namespaceUri, const QString& address);

} // namespace WsdlWriter
