#include "portal/services/PortalServices.h"

#include "portal/PortalLogging.h"
#include "portal/PortalServer.h"
#include "portal/services/FairPages.h"
#include "portal/services/WsdlWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSettings>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QLatin1String Soap11Ns("http://schemas.xmlsoap.org/soap/envelope/");
const QLatin1String Soap12Ns("http://www.w3.org/2003/05/soap-envelope");

QByteArray contentTypeOf(bool soap12)
{
    return soap12 ? QByteArrayLiteral("application/soap+xml; charset=utf-8")
                  : QByteArrayLiteral("text/xml; charset=utf-8");
}

// Writes an envelope around the body written by content().
template <typename Content> QByteArray envelope(bool soap12, Content content)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    const QString ns = soap12 ? QString(Soap12Ns) : QString(Soap11Ns);
    w.writeNamespace(ns, soap12 ? QStringLiteral("soap12") : QStringLiteral("soap"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    w.writeStartElement(ns, QStringLiteral("Envelope"));
    w.writeStartElement(ns, QStringLiteral("Body"));
    content(w, ns);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

PortalResponse fault(bool soap12, const QString& code, const QString& message)
{
    const QByteArray body = envelope(soap12, [&](QXmlStreamWriter& w, const QString& ns) {
        w.writeStartElement(ns, QStringLiteral("Fault"));
        if (soap12) {
            w.writeStartElement(ns, QStringLiteral("Code"));
            w.writeTextElement(ns, QStringLiteral("Value"), QStringLiteral("soap12:") + code);
            w.writeEndElement();
            w.writeStartElement(ns, QStringLiteral("Reason"));
            w.writeStartElement(ns, QStringLiteral("Text"));
            w.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("en"));
            w.writeCharacters(message);
            w.writeEndElement();
            w.writeEndElement();
        } else {
            // SOAP 1.1 names the codes Client/Server where 1.2 says Sender/Receiver.
            QString code11 = code;
            if (code == QLatin1String("Sender"))
                code11 = QStringLiteral("Client");
            else if (code == QLatin1String("Receiver"))
                code11 = QStringLiteral("Server");
            w.writeTextElement(QStringLiteral("faultcode"), QStringLiteral("soap:") + code11);
            w.writeTextElement(QStringLiteral("faultstring"), message);
        }
        w.writeEndElement();
    });
    return PortalResponse::make(500, contentTypeOf(soap12), body);
}

// The plain form: the rows straight inside the result element.
void writeRows(QXmlStreamWriter& w, const QVector<MarketRow>& rows)
{
    w.writeStartElement(QStringLiteral("NewDataSet"));
    w.writeDefaultNamespace(QString()); // the fragment is unqualified, as a dataset writes it
    for (const MarketRow& row : rows) {
        w.writeStartElement(QStringLiteral("Table"));
        for (const auto& [column, value] : row)
            w.writeTextElement(column, value);
        w.writeEndElement();
    }
    w.writeEndElement();
}

// A dataset as an ASP.NET web service writes it: an inline schema, then a
// diffgram around the rows, each row with its diffgram id and row order. An
// empty dataset is the schema and an empty diffgram.
void writeDataSet(QXmlStreamWriter& w, const QVector<MarketRow>& rows)
{
    const QString xs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
    const QString msdata = QStringLiteral("urn:schemas-microsoft-com:xml-msdata");
    const QString diffgr = QStringLiteral("urn:schemas-microsoft-com:xml-diffgram-v1");
    QStringList columns;
    for (const MarketRow& row : rows) {
        for (const auto& [column, value] : row) {
            if (!columns.contains(column))
                columns.append(column);
        }
    }

    // Closing the result's start tag first puts the declarations on the
    // schema element, where the web service writes them.
    w.writeCharacters(QString());
    w.writeNamespace(xs, QStringLiteral("xs"));
    w.writeNamespace(msdata, QStringLiteral("msdata"));
    w.writeStartElement(xs, QStringLiteral("schema"));
    w.writeDefaultNamespace(QString());
    w.writeAttribute(QStringLiteral("id"), QStringLiteral("NewDataSet"));
    w.writeStartElement(xs, QStringLiteral("element"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("NewDataSet"));
    w.writeAttribute(msdata, QStringLiteral("IsDataSet"), QStringLiteral("true"));
    w.writeAttribute(msdata, QStringLiteral("UseCurrentLocale"), QStringLiteral("true"));
    w.writeStartElement(xs, QStringLiteral("complexType"));
    w.writeStartElement(xs, QStringLiteral("choice"));
    w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
    w.writeStartElement(xs, QStringLiteral("element"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("Table"));
    w.writeStartElement(xs, QStringLiteral("complexType"));
    w.writeStartElement(xs, QStringLiteral("sequence"));
    for (const QString& column : std::as_const(columns)) {
        w.writeEmptyElement(xs, QStringLiteral("element"));
        w.writeAttribute(QStringLiteral("name"), column);
        w.writeAttribute(QStringLiteral("type"), QStringLiteral("xs:string"));
        w.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
    }
    for (int level = 0; level < 6; ++level) // sequence, complexType, element, choice, complexType, element
        w.writeEndElement();
    w.writeEndElement(); // schema

    w.writeNamespace(msdata, QStringLiteral("msdata"));
    w.writeNamespace(diffgr, QStringLiteral("diffgr"));
    w.writeStartElement(diffgr, QStringLiteral("diffgram"));
    if (!rows.isEmpty()) {
        w.writeStartElement(QStringLiteral("NewDataSet"));
        w.writeDefaultNamespace(QString());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            w.writeStartElement(QStringLiteral("Table"));
            w.writeAttribute(diffgr, QStringLiteral("id"), QStringLiteral("Table%1").arg(i + 1));
            w.writeAttribute(msdata, QStringLiteral("rowOrder"), QString::number(i));
            for (const auto& [column, value] : rows.at(i))
                w.writeTextElement(column, value);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement(); // diffgram
}

QString hostAddress(const ReceivedRequest& request)
{
    const QByteArray host = request.header("Host");
    return QStringLiteral("http://") + (host.isEmpty() ? QStringLiteral("127.0.0.1") : QString::fromLatin1(host)) +
           QLatin1Char('/');
}

} // namespace

QByteArray PortalServices::listAnswer(const QString& operation, const QString& namespaceUri, bool soap12,
                                      const QVector<MarketRow>* rows, bool plain)
{
    return envelope(soap12, [&](QXmlStreamWriter& w, const QString&) {
        w.writeStartElement(operation + QStringLiteral("Response"));
        w.writeDefaultNamespace(namespaceUri);
        if (plain || rows) {
            w.writeStartElement(operation + QStringLiteral("Result"));
            if (rows) {
                if (plain)
                    writeRows(w, *rows);
                else
                    writeDataSet(w, *rows);
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    });
}

PortalServicesSettings PortalServicesSettings::fromDataFolder(const QString& dataFolder)
{
    PortalServicesSettings settings;
    const QDir folder(dataFolder);
    const QString iniFile = folder.absoluteFilePath(QStringLiteral("services.ini"));
    if (QFileInfo::exists(iniFile)) {
        QSettings ini(iniFile, QSettings::IniFormat);
        settings.memberUserName = ini.value(QStringLiteral("Member/UserName"), settings.memberUserName).toString();
        settings.memberPassword = ini.value(QStringLiteral("Member/Password"), settings.memberPassword).toString();
        settings.memberEmail = ini.value(QStringLiteral("Member/Email"), settings.memberEmail).toString();
        settings.namespaceUri = ini.value(QStringLiteral("Services/NamespaceUri"), settings.namespaceUri).toString();
        settings.plainServices = ini.value(QStringLiteral("Services/PlainShape")).toStringList();
        const QString database = ini.value(QStringLiteral("Services/StoneDatabase")).toString();
        if (!database.isEmpty())
            settings.stoneDatabase = folder.absoluteFilePath(database);
    }
    if (settings.stoneDatabase.isEmpty()) {
        const QString local = folder.absoluteFilePath(QStringLiteral("Data/StoneData.db"));
        if (QFileInfo::exists(local))
            settings.stoneDatabase = local;
    }
    if (!settings.namespaceUri.endsWith(QLatin1Char('/')))
        settings.namespaceUri += QLatin1Char('/');
    return settings;
}

QString ReceivedMessage::field(const QString& name) const
{
    for (const auto& [key, value] : fields) {
        if (key == name)
            return value;
    }
    return {};
}

struct PortalServices::Call
{
    bool soap12 = true;
    const ServiceTable::Operation* operation = nullptr;
    QList<QPair<QString, QString>> arguments; // declared order; missing ones empty

    QString text(const char* name) const
    {
        for (const auto& [key, value] : arguments) {
            if (key == QLatin1String(name))
                return value;
        }
        return {};
    }
    int number(const char* name) const { return text(name).toInt(); }
};

PortalServices::PortalServices(const PortalServicesSettings& settings, const QDate& today)
    : m_settings(settings),
      m_market(DemoMarket::load(
          settings.stoneDatabase, today,
          DemoMarket::Member{settings.memberUserName, settings.memberPassword, QString(), settings.memberEmail},
          &m_source)),
      m_plainServices(settings.plainServices)
{
}

std::shared_ptr<PortalServices> PortalServices::install(PortalServer& server, const PortalServicesSettings& settings,
                                                        const QDate& today)
{
    auto services = std::make_shared<PortalServices>(settings, today);
    qCInfo(lcPortal).noquote() << "Services answer from the" << services->dataSource();
    for (const ServiceTable::Service& service : ServiceTable::services()) {
        const ServiceTable::Service* s = &service;
        server.registerHandler(service.path,
                               [services, s](const ReceivedRequest& request) { return services->answer(*s, request); });
    }
    server.registerHandler(QStringLiteral("__services/messages"),
                           [services](const ReceivedRequest& request) { return services->messagesAnswer(request); });
    FairPages::install(server, services);
    return services;
}

void PortalServices::setPlainShape(const QString& serviceName, bool plain)
{
    QMutexLocker lock(&m_mutex);
    m_plainServices.removeAll(serviceName);
    if (plain)
        m_plainServices.append(serviceName);
}

bool PortalServices::answersPlain(const QString& serviceName) const
{
    QMutexLocker lock(&m_mutex);
    return m_plainServices.contains(serviceName, Qt::CaseInsensitive);
}

QList<ReceivedMessage> PortalServices::messages() const
{
    QMutexLocker lock(&m_mutex);
    return m_messages;
}

void PortalServices::clearMessages()
{
    QMutexLocker lock(&m_mutex);
    m_messages.clear();
}

PortalResponse PortalServices::messagesAnswer(const ReceivedRequest& request)
{
    if (request.method == "DELETE") {
        clearMessages();
        return PortalResponse::text(200, "cleared\n");
    }
    QJsonArray list;
    for (const ReceivedMessage& m : messages()) {
        QJsonObject fields;
        for (const auto& [key, value] : m.fields)
            fields.insert(key, value);
        list.append(QJsonObject{{QStringLiteral("operation"), m.operation},
                                {QStringLiteral("received"), m.received.toString(Qt::ISODateWithMs)},
                                {QStringLiteral("accepted"), m.accepted},
                                {QStringLiteral("fields"), fields}});
    }
    return PortalResponse::make(200, "application/json",
                                QJsonDocument(QJsonObject{{QStringLiteral("messages"), list}}).toJson());
}

bool PortalServices::record(const Call& call, bool accepted)
{
    ReceivedMessage m;
    m.operation = call.operation->name;
    m.received = QDateTime::currentDateTime();
    m.fields = call.arguments;
    m.accepted = accepted;
    {
        QMutexLocker lock(&m_mutex);
        m_messages.append(m);
    }
    return accepted;
}

PortalResponse PortalServices::answer(const ServiceTable::Service& service, const ReceivedRequest& request)
{
    if (request.method == "GET" || request.method == "HEAD") {
        if (request.query.compare(QLatin1String("wsdl"), Qt::CaseInsensitive) == 0) {
            return PortalResponse::make(
                200, "text/xml; charset=utf-8",
                WsdlWriter::write(service, m_settings.namespaceUri, hostAddress(request) + service.path));
        }
        QString page = QStringLiteral("<html><body><h1>%1</h1><ul>").arg(service.name);
        for (const ServiceTable::Operation& op : service.operations)
            page += QStringLiteral("<li>%1</li>").arg(op.name);
        return PortalResponse::html(
            page + QStringLiteral("</ul><p><a href=\"?wsdl\">Service description</a></p></body></html>"));
    }
    if (request.method != "POST")
        return PortalResponse::forStatus(405);

    const QByteArray contentType = request.header("Content-Type").toLower();
    const bool soap12 = contentType.startsWith("application/soap+xml");
    if (!soap12 && !contentType.startsWith("text/xml"))
        return PortalResponse::text(415, "A SOAP request is text/xml (SOAP 1.1) or application/soap+xml (SOAP 1.2).\n");

    QXmlStreamReader reader(request.body);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("Envelope"))
        return fault(soap12, QStringLiteral("Sender"), QStringLiteral("The request is not a SOAP envelope."));
    const bool envelope12 = reader.namespaceUri() == Soap12Ns;
    if ((!envelope12 && reader.namespaceUri() != Soap11Ns) || envelope12 != soap12) {
        return fault(soap12, QStringLiteral("VersionMismatch"),
                     QStringLiteral("The envelope namespace does not match the content type."));
    }
    if (soap12 != service.soap12) {
        return fault(soap12, QStringLiteral("VersionMismatch"),
                     QStringLiteral("%1 is spoken to in SOAP %2.").arg(service.name, service.soap12 ? "1.2" : "1.1"));
    }

    Call call;
    call.soap12 = soap12;
    QString operationName;
    QString operationNs;
    QList<QPair<QString, QString>> received;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Body")) {
            reader.skipCurrentElement();
            continue;
        }
        if (reader.readNextStartElement()) {
            operationName = reader.name().toString();
            operationNs = reader.namespaceUri().toString();
            while (reader.readNextStartElement()) {
                if (reader.namespaceUri() != operationNs) {
                    return fault(soap12, QStringLiteral("Sender"),
                                 QStringLiteral("The parameter %1 is not in the namespace %2.")
                                     .arg(reader.name().toString(), operationNs));
                }
                const QString name = reader.name().toString();
                received.append({name, reader.readElementText()});
            }
        }
        break;
    }
    if (reader.hasError())
        return fault(soap12, QStringLiteral("Sender"), QStringLiteral("The request is not well-formed XML."));

    call.operation = service.operation(operationName);
    if (!call.operation || operationNs != m_settings.namespaceUri) {
        return fault(soap12, QStringLiteral("Sender"),
                     QStringLiteral("Unknown operation {%1}%2 of %3.").arg(operationNs, operationName, service.name));
    }
    const QString expectedAction = m_settings.namespaceUri + operationName;
    if (soap12) {
        const int at = contentType.indexOf("action=");
        if (at >= 0) {
            QByteArray action = request.header("Content-Type").mid(at + 7);
            action = action.left(action.indexOf(';') < 0 ? action.size() : action.indexOf(';')).trimmed();
            if (action.startsWith('"') && action.endsWith('"') && action.size() >= 2)
                action = action.mid(1, action.size() - 2);
            if (QString::fromUtf8(action) != expectedAction)
                return fault(
                    true, QStringLiteral("Sender"),
                    QStringLiteral("The action %1 does not name this operation.").arg(QString::fromUtf8(action)));
        }
    } else {
        QByteArray action = request.header("SOAPAction").trimmed();
        if (action.startsWith('"') && action.endsWith('"') && action.size() >= 2)
            action = action.mid(1, action.size() - 2);
        if (QString::fromUtf8(action) != expectedAction) {
            return fault(false, QStringLiteral("Client"),
                         QStringLiteral("Server did not recognize the value of HTTP Header SOAPAction: %1.")
                             .arg(QString::fromUtf8(action)));
        }
    }

    for (const QString& parameter : call.operation->parameters) {
        const bool isInt = parameter.endsWith(QLatin1String(":int"));
        const QString name = isInt ? parameter.left(parameter.size() - 4) : parameter;
        QString value;
        bool present = false;
        for (const auto& [key, text] : received) {
            if (key == name) {
                value = text;
                present = true;
            }
        }
        if (isInt) {
            bool ok = false;
            value.trimmed().toInt(&ok);
            if (!ok) {
                return fault(soap12, QStringLiteral("Sender"),
                             present ? QStringLiteral("The value of %1 is not an integer.").arg(name)
                                     : QStringLiteral("The parameter %1 is missing.").arg(name));
            }
        }
        call.arguments.append({name, value});
    }
    return dispatch(service, call);
}

PortalResponse PortalServices::dispatch(const ServiceTable::Service& service, const Call& call)
{
    const QString& op = call.operation->name;
    const QString ns = m_settings.namespaceUri;

    // withRows false = no dataset: a null result (left out) in the web service's
    // form, an empty result element in the plain one.
    const bool plain = answersPlain(service.name);
    auto table = [&](const QVector<MarketRow>& rows, bool withRows = true) {
        return PortalResponse::make(200, contentTypeOf(call.soap12),
                                    listAnswer(op, ns, call.soap12, withRows ? &rows : nullptr, plain));
    };
    auto scalar = [&](const QString& value) {
        return PortalResponse::make(200, contentTypeOf(call.soap12),
                                    envelope(call.soap12, [&](QXmlStreamWriter& w, const QString&) {
                                        w.writeStartElement(op + QStringLiteral("Response"));
                                        w.writeDefaultNamespace(ns);
                                        w.writeTextElement(op + QStringLiteral("Result"), value);
                                        w.writeEndElement();
                                    }));
    };
    auto boolean = [&](bool value) { return scalar(value ? QStringLiteral("true") : QStringLiteral("false")); };
    auto stoneRows = [&](QVector<MarketRow> (DemoMarket::*rows)(const DemoMarket::Stone&) const) {
        const DemoMarket::Stone* stone = m_market.findStone(call.text("filter"), call.text("countryID"));
        QVector<MarketRow> result = stone ? (m_market.*rows)(*stone) : QVector<MarketRow>();
        const int top = call.number("topNum");
        if (top >= 0 && result.size() > top)
            result.resize(top);
        return table(result);
    };
    const DemoMarket::Member& member = m_market.member();
    auto isMember = [&](const QString& name) {
        const QString n = name.trimmed();
        return !n.isEmpty() && (n.compare(member.userName, Qt::CaseInsensitive) == 0 ||
                                n.compare(member.email, Qt::CaseInsensitive) == 0);
    };

    if (op == QLatin1String("GetProductList"))
        return stoneRows(&DemoMarket::products);
    if (op == QLatin1String("GetPriceList"))
        return stoneRows(&DemoMarket::prices);
    if (op == QLatin1String("GetBuyLeadList"))
        return stoneRows(&DemoMarket::buyLeads);
    if (op == QLatin1String("MemberLogin")) {
        // A refused login answers an empty result: no record.
        const bool accepted = isMember(call.text("userName")) && call.text("PWD") == member.password;
        return table({m_market.memberRow()}, accepted);
    }
    if (op == QLatin1String("GetRecentStoneFair"))
        return table(m_market.recentFairs(call.number("stoneFairCount")));
    if (op == QLatin1String("GetHotStoneFair"))
        return table(m_market.hotFairs(call.number("stoneFairCount")));
    if (op == QLatin1String("GetStoneFairsGroupByCountry"))
        return table(m_market.fairsByCountry());
    if (op == QLatin1String("GetStoneFairs"))
        return table(m_market.allFairs());
    if (op == QLatin1String("GetCommendStoneFairs"))
        return table(m_market.commendedFairs(call.number("stoneFairCount")));
    if (op == QLatin1String("GetStoneFairsReports"))
        return table(m_market.fairReports(call.number("reportCount")));
    if (op == QLatin1String("GetNewMembers"))
        return table(m_market.newMembers(call.number("n")));
    if (op == QLatin1String("GetAdvertising"))
        return table(m_market.advertising());
    if (op == QLatin1String("OnlineCount"))
        return scalar(QString::number(100 + QDate::currentDate().dayOfYear() % 50));
    if (op == QLatin1String("GetNaturalStoneCount"))
        return scalar(QString::number(m_market.stones().size()));
    if (op == QLatin1String("ModifyPassword")) // checked, not changed: the password is a setting
        return boolean(isMember(call.text("userName")) && call.text("oldpwd") == member.password &&
                       !call.text("newpwd").isEmpty());
    if (op == QLatin1String("checkusernotexits"))
        return boolean(call.text("username").trimmed().compare(member.userName, Qt::CaseInsensitive) != 0);
    if (op == QLatin1String("checkemailnotexits"))
        return boolean(call.text("email").trimmed().compare(member.email, Qt::CaseInsensitive) != 0);
    if (op == QLatin1String("RegisterUser"))
        return boolean(!call.text("Username").trimmed().isEmpty() && !isMember(call.text("Username")));
    if (op == QLatin1String("GetComanyNewMessageCount")) {
        int count = 0;
        for (const ReceivedMessage& m : messages())
            count += m.field(QStringLiteral("s_companyid")) == call.text("companyId") ? 1 : 0;
        return scalar(QString::number(count));
    }
    if (op == QLatin1String("getcompany_name") || op == QLatin1String("getcompany_linkman") ||
        op == QLatin1String("getcompamy")) {
        const DemoMarket::Company* c = m_market.company(call.text("companyid"));
        if (!c)
            return scalar(QString());
        if (op == QLatin1String("getcompany_name"))
            return scalar(c->name);
        if (op == QLatin1String("getcompany_linkman"))
            return scalar(c->contact);
        return scalar(QStringLiteral("%1, %2").arg(c->name, c->countryName));
    }
    if (op == QLatin1String("Upatecompany_info"))
        return boolean(m_market.company(call.text("companyid")) != nullptr);
    // Every message is logged with the portal's answer to it.
    if (op == QLatin1String("ContactUs"))
        return boolean(record(call, !call.text("conect").trimmed().isEmpty())); // an empty message is refused
    if (op == QLatin1String("InsertEmail")) {
        const QString to = call.text("s_email").trimmed();
        return boolean(record(call, to.contains(QLatin1Char('@')) && !to.startsWith(QLatin1Char('@')) &&
                                        !to.endsWith(QLatin1Char('@'))));
    }
    if (op == QLatin1String("WeBuy"))
        return boolean(record(call, !call.text("s_content").trimmed().isEmpty()));
    if (op == QLatin1String("contact_vendor"))
        return boolean(record(call, m_market.company(call.text("s_companyid")) != nullptr));
    return fault(call.soap12, QStringLiteral("Receiver"), QStringLiteral("%1 is not answered here.").arg(op));
}
