#include "portal/services/WsdlWriter.h"

#include <QXmlStreamWriter>

namespace {
const QString Wsdl = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString Xsd = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString Soap11Binding = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");
const QString Soap12Binding = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap12/");

QString xsdType(ServiceTable::Kind kind)
{
    switch (kind) {
    case ServiceTable::Kind::Int:
        return QStringLiteral("s:int");
    case ServiceTable::Kind::Boolean:
        return QStringLiteral("s:boolean");
    case ServiceTable::Kind::String:
    case ServiceTable::Kind::Table:
        break;
    }
    return QStringLiteral("s:string");
}
} // namespace

namespace WsdlWriter {

QByteArray write(const ServiceTable::Service& service, const QString& namespaceUri, const QString& address)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeNamespace(Wsdl, QStringLiteral("wsdl"));
    w.writeNamespace(Xsd, QStringLiteral("s"));
    w.writeNamespace(service.soap12 ? Soap12Binding : Soap11Binding,
                     service.soap12 ? QStringLiteral("soap12") : QStringLiteral("soap"));
    w.writeNamespace(namespaceUri, QStringLiteral("tns"));
    w.writeStartElement(Wsdl, QStringLiteral("definitions"));
    w.writeAttribute(QStringLiteral("targetNamespace"), namespaceUri);

    // Types: one request and one answer element per operation.
    w.writeStartElement(Wsdl, QStringLiteral("types"));
    w.writeStartElement(Xsd, QStringLiteral("schema"));
    w.writeAttribute(QStringLiteral("elementFormDefault"), QStringLiteral("qualified"));
    w.writeAttribute(QStringLiteral("targetNamespace"), namespaceUri);
    for (const ServiceTable::Operation& op : service.operations) {
        w.writeStartElement(Xsd, QStringLiteral("element"));
        w.writeAttribute(QStringLiteral("name"), op.name);
        w.writeStartElement(Xsd, QStringLiteral("complexType"));
        w.writeStartElement(Xsd, QStringLiteral("sequence"));
        for (const QString& parameter : op.parameters) {
            const bool isInt = parameter.endsWith(QLatin1String(":int"));
            const QString name = isInt ? parameter.left(parameter.size() - 4) : parameter;
            w.writeEmptyElement(Xsd, QStringLiteral("element"));
            w.writeAttribute(QStringLiteral("minOccurs"), isInt ? QStringLiteral("1") : QStringLiteral("0"));
            w.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("1"));
            w.writeAttribute(QStringLiteral("name"), name);
            w.writeAttribute(QStringLiteral("type"), isInt ? QStringLiteral("s:int") : QStringLiteral("s:string"));
        }
        w.writeEndElement(); // sequence
        w.writeEndElement(); // complexType
        w.writeEndElement(); // element

        w.writeStartElement(Xsd, QStringLiteral("element"));
        w.writeAttribute(QStringLiteral("name"), op.name + QStringLiteral("Response"));
        w.writeStartElement(Xsd, QStringLiteral("complexType"));
        w.writeStartElement(Xsd, QStringLiteral("sequence"));
        if (op.result == ServiceTable::Kind::Table) {
            // The tabular fragment: any content, read by the client's transformation files.
            w.writeStartElement(Xsd, QStringLiteral("element"));
            w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
            w.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("1"));
            w.writeAttribute(QStringLiteral("name"), op.name + QStringLiteral("Result"));
            w.writeStartElement(Xsd, QStringLiteral("complexType"));
            w.writeStartElement(Xsd, QStringLiteral("sequence"));
            w.writeEmptyElement(Xsd, QStringLiteral("any"));
            w.writeAttribute(QStringLiteral("processContents"), QStringLiteral("lax"));
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
        } else {
            w.writeEmptyElement(Xsd, QStringLiteral("element"));
            w.writeAttribute(QStringLiteral("minOccurs"),
                             op.result == ServiceTable::Kind::String ? QStringLiteral("0") : QStringLiteral("1"));
            w.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("1"));
            w.writeAttribute(QStringLiteral("name"), op.name + QStringLiteral("Result"));
            w.writeAttribute(QStringLiteral("type"), xsdType(op.result));
        }
        w.writeEndElement(); // sequence
        w.writeEndElement(); // complexType
        w.writeEndElement(); // element
    }
    w.writeEndElement(); // schema
    w.writeEndElement(); // types

    for (const ServiceTable::Operation& op : service.operations) {
        for (const char* suffix : {"SoapIn", "SoapOut"}) {
            const bool in = QLatin1String(suffix) == QLatin1String("SoapIn");
            w.writeStartElement(Wsdl, QStringLiteral("message"));
            w.writeAttribute(QStringLiteral("name"), op.name + QLatin1String(suffix));
            w.writeEmptyElement(Wsdl, QStringLiteral("part"));
            w.writeAttribute(QStringLiteral("name"), QStringLiteral("parameters"));
            w.writeAttribute(QStringLiteral("element"),
                             QStringLiteral("tns:") + op.name + (in ? QString() : QStringLiteral("Response")));
            w.writeEndElement();
        }
    }

    const QString portType = service.name + QStringLiteral("Soap");
    w.writeStartElement(Wsdl, QStringLiteral("portType"));
    w.writeAttribute(QStringLiteral("name"), portType);
    for (const ServiceTable::Operation& op : service.operations) {
        w.writeStartElement(Wsdl, QStringLiteral("operation"));
        w.writeAttribute(QStringLiteral("name"), op.name);
        w.writeEmptyElement(Wsdl, QStringLiteral("input"));
        w.writeAttribute(QStringLiteral("message"), QStringLiteral("tns:") + op.name + QStringLiteral("SoapIn"));
        w.writeEmptyElement(Wsdl, QStringLiteral("output"));
        w.writeAttribute(QStringLiteral("message"), QStringLiteral("tns:") + op.name + QStringLiteral("SoapOut"));
        w.writeEndElement();
    }
    w.writeEndElement(); // portType

    const QString bindingNs = service.soap12 ? Soap12Binding : Soap11Binding;
    w.writeStartElement(Wsdl, QStringLiteral("binding"));
    w.writeAttribute(QStringLiteral("name"), service.portName);
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("tns:") + portType);
    w.writeEmptyElement(bindingNs, QStringLiteral("binding"));
    w.writeAttribute(QStringLiteral("transport"), QStringLiteral("http://schemas.xmlsoap.org/soap/http"));
    for (const ServiceTable::Operation& op : service.operations) {
        w.writeStartElement(Wsdl, QStringLiteral("operation"));
        w.writeAttribute(QStringLiteral("name"), op.name);
        w.writeEmptyElement(bindingNs, QStringLiteral("operation"));
        w.writeAttribute(QStringLiteral("soapAction"), namespaceUri + op.name);
        w.writeAttribute(QStringLiteral("style"), QStringLiteral("document"));
        for (const char* direction : {"input", "output"}) {
            w.writeStartElement(Wsdl, QLatin1String(direction));
            w.writeEmptyElement(bindingNs, QStringLiteral("body"));
            w.writeAttribute(QStringLiteral("use"), QStringLiteral("literal"));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement(); // binding

    w.writeStartElement(Wsdl, QStringLiteral("service"));
    w.writeAttribute(QStringLiteral("name"), service.name);
    w.writeStartElement(Wsdl, QStringLiteral("port"));
    w.writeAttribute(QStringLiteral("name"), service.portName);
    w.writeAttribute(QStringLiteral("binding"), QStringLiteral("tns:") + service.portName);
    w.writeEmptyElement(bindingNs, QStringLiteral("address"));
    w.writeAttribute(QStringLiteral("location"), address);
    w.writeEndElement(); // port
    w.writeEndElement(); // service

    w.writeEndElement(); // definitions
    w.writeEndDocument();
    return out;
}

} // namespace WsdlWriter
