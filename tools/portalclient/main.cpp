// varnelle-portal-client: calls one operation of the portal's services the
// way the program does, and prints what came back. The support tool for
// "why does the client show nothing?".
//
//   varnelle-portal-client [--base-url URL] [--namespace URI] [--timeout MS] [--wsdl]
//                          [--rows [--transform NAME] [--xml-dir DIR]] OPERATION [name=value ...]
//   varnelle-portal-client --list
//
// Parameters are given by their wire names; missing ones are sent empty (0
// for integers). Without --rows the raw answer is printed as it came; with
// --rows it is converted through the operation's transformation file (or
// NAME) from the program's XML folder (or DIR) and printed as tab-separated
// rows under a header line. Exit codes: 0 done, 1 the call or the conversion
// failed (the message goes to stderr), 2 bad usage.

#include "platform/ClientDataSet.h"
#include "platform/PortalConfig.h"
#include "services/RegisterServices.h"
#include "services/SoapContract.h"
#include "services/SoapProxy.h"
#include "services/TWebServerDone.h"
#include "services/TransformationFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

void print(FILE* out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
}

QString typeName(SoapType type)
{
    switch (type) {
    case SoapType::Int:
        return QStringLiteral("int");
    case SoapType::Boolean:
        return QStringLiteral("boolean");
    case SoapType::String:
        return QStringLiteral("string");
    case SoapType::None:
        break;
    }
    return QStringLiteral("table");
}

void listOperations()
{
    for (const QString& name : InvRegistry::interfaces()) {
        const auto contract = InvRegistry::lookup(name);
        print(stdout,
              QStringLiteral("%1 (SOAP %2, %3)\n")
                  .arg(name, contract->version == SoapVersion::Soap11 ? QStringLiteral("1.1") : QStringLiteral("1.2"),
                       contract->endpointPath));
        for (const SoapOperation& op : contract->operations) {
            QStringList parameters;
            for (const SoapParameter& p : op.parameters)
                parameters << p.name + (p.type == SoapType::Int ? QStringLiteral(":int") : QString());
            const QString file = TransformationFileFor(op.name);
            print(stdout, QStringLiteral("  %1(%2) -> %3%4\n")
                              .arg(op.name, parameters.join(QStringLiteral(", ")), typeName(op.resultType),
                                   file.isEmpty() ? QString() : QStringLiteral(" [XML/") + file + QLatin1Char(']')));
        }
    }
}

QString cell(const ClientDataSet& rows, int row, int field)
{
    QString text = rows.textAt(row, field);
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("varnelle-portal-client"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Calls an operation of the portal's services and prints the raw answer or the converted rows."));
    parser.addHelpOption();
    const QCommandLineOption baseUrl(QStringLiteral("base-url"), QStringLiteral("The portal's web root."),
                                     QStringLiteral("URL"));
    const QCommandLineOption ns(QStringLiteral("namespace"), QStringLiteral("The services' namespace URI."),
                                QStringLiteral("URI"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QStringLiteral("Time-out per request."),
                                     QStringLiteral("MS"), QStringLiteral("30000"));
    const QCommandLineOption wsdl(QStringLiteral("wsdl"),
                                  QStringLiteral("Take the endpoint from the service's WSDL (always for WebInfo)."));
    const QCommandLineOption rows(QStringLiteral("rows"),
                                  QStringLiteral("Print the converted rows, not the raw answer."));
    const QCommandLineOption transform(QStringLiteral("transform"),
                                       QStringLiteral("Transformation file for --rows (default: the operation's)."),
                                       QStringLiteral("NAME"));
    const QCommandLineOption xmlDir(
        QStringLiteral("xml-dir"),
        QStringLiteral("Folder of the transformation files (default: XML beside the program)."), QStringLiteral("DIR"));
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("List the services and operations."));
    parser.addOptions({baseUrl, ns, timeout, wsdl, rows, transform, xmlDir, list});
    parser.addPositionalArgument(QStringLiteral("operation"), QStringLiteral("The operation, e.g. GetProductList."));
    parser.addPositionalArgument(QStringLiteral("name=value"), QStringLiteral("Parameters by wire name."),
                                 QStringLiteral("[name=value ...]"));
    parser.process(app);

    if (parser.isSet(baseUrl))
        PortalConfig::setBaseUrl(parser.value(baseUrl));
    if (parser.isSet(ns))
        PortalConfig::setNamespaceUri(parser.value(ns));
    RegisterServices();

    if (parser.isSet(list)) {
        listOperations();
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        print(stderr, parser.helpText());
        return 2;
    }
    const SoapOperation* operation = nullptr;
    const auto contract = InvRegistry::findOperation(positional.first(), &operation);
    if (!contract) {
        print(stderr, QStringLiteral("Unknown operation %1 (see --list)\n").arg(positional.first()));
        return 2;
    }
    QVariantList arguments;
    for (const SoapParameter& p : operation->parameters)
        arguments.append(p.type == SoapType::Int ? QVariant(0) : QVariant(QString()));
    for (const QString& pair : positional.mid(1)) {
        const int eq = pair.indexOf(QLatin1Char('='));
        int index = -1;
        for (int i = 0; eq > 0 && i < operation->parameters.size(); ++i) {
            if (operation->parameters[i].name == pair.left(eq))
                index = i;
        }
        if (index < 0) {
            print(
                stderr,
                QStringLiteral("%1 has no parameter %2\n").arg(operation->name, pair.left(eq < 0 ? pair.size() : eq)));
            return 2;
        }
        arguments[index] = pair.mid(eq + 1);
    }

    bool timeoutOk = false;
    const int timeoutMs = parser.value(timeout).toInt(&timeoutOk);
    if (!timeoutOk || timeoutMs <= 0) {
        print(stderr, QStringLiteral("bad time-out: %1\n").arg(parser.value(timeout)));
        return 2;
    }

    SoapProxy proxy;
    proxy.setTimeoutMs(timeoutMs);
    const QString endpoint = PortalConfig::baseUrl() + contract->endpointPath;
    if (parser.isSet(wsdl) || contract->interfaceName == QLatin1String(ServiceNames::WebInfoSoap)) {
        proxy.setWSDLLocation(endpoint + QStringLiteral("?wsdl"));
        proxy.setService(contract->serviceName);
        proxy.setPort(contract->portName);
    } else {
        proxy.setURL(endpoint);
    }
    QByteArray raw;
    proxy.setOnAfterExecute([&raw](const QString&, const QByteArray& response) { raw = response; });

    try {
        const SoapMessage::Answer answer = proxy.invoke(*contract, operation->name, arguments);
        if (!parser.isSet(rows)) {
            std::fwrite(raw.constData(), 1, size_t(raw.size()), stdout);
            if (!raw.endsWith('\n'))
                std::fputc('\n', stdout);
            return 0;
        }
        if (operation->resultType != SoapType::None) {
            print(stdout, answer.resultText + QLatin1Char('\n'));
            return 0;
        }
        const QString file = parser.isSet(transform) ? parser.value(transform) : TransformationFileFor(operation->name);
        if (file.isEmpty()) {
            print(stderr,
                  QStringLiteral("%1 has no transformation file; give one with --transform\n").arg(operation->name));
            return 2;
        }
        const QString folder = parser.isSet(xmlDir) ? QDir(parser.value(xmlDir)).absolutePath() + QLatin1Char('/')
                                                    : QCoreApplication::applicationDirPath() + QStringLiteral("/XML/");
        ClientDataSet dataSet;
        TransformationFile::load(folder + file).fill(raw, dataSet);
        QStringList header;
        for (const FieldDef& f : dataSet.fieldDefs())
            header << f.name;
        print(stdout, header.join(QLatin1Char('\t')) + QLatin1Char('\n'));
        for (int r = 0; r < dataSet.recordCount(); ++r) {
            QStringList line;
            for (int f = 0; f < dataSet.fieldCount(); ++f)
                line << cell(dataSet, r, f);
            print(stdout, line.join(QLatin1Char('\t')) + QLatin1Char('\n'));
        }
        print(stderr, QStringLiteral("%1 rows through XML/%2\n").arg(dataSet.recordCount()).arg(file));
        return 0;
    } catch (const std::exception& e) {
        print(stderr, QString::fromUtf8(e.what()) + QLatin1Char('\n'));
        return 1;
    }
}
