#pragma once

#include "portal/PortalResponse.h"
#include "portal/ReceivedRequest.h"
#include "portal/services/DemoMarket.h"
#include "portal/services/ServiceTable.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class PortalServer;

// Settings of the portal's services. fromDataFolder() reads "services.ini"
// in the portal's data folder when it exists:
//
//   [Member]
//   UserName=demo
//   Password=stone2026
//   Email=demo@varnelle-demo.test
//   [Services]
//   NamespaceUri=http://www.corvanta-stone.com/
//   StoneDatabase=../program/Data/StoneData.db   ; relative to the data folder
//   PlainShape=StoneFair                         ; services that answer lists in the plain shape
//
// Without StoneDatabase the data folder's "Data/StoneData.db" is used when it
// exists; otherwise the built-in catalogue.
struct PortalServicesSettings
{
    QString memberUserName = QStringLiteral("demo");
    QString memberPassword = QStringLiteral("stone2026");
    QString memberEmail = QStringLiteral("demo@varnelle-demo.test");
    QString namespaceUri = QStringLiteral("http://www.corvanta-stone.com/");
    QString stoneDatabase; // empty = the built-in catalogue
    // Services (by WSDL name: "CorvantaService", "StoneFair", "WebInfo") whose
    // list answers carry the bare rows; the others answer as the real portal does.
    QStringList plainServices;

    static PortalServicesSettings fromDataFolder(const QString& dataFolder);
};

// A message the portal received through ContactUs, InsertEmail, WeBuy or
// contact_vendor, as it arrived, and whether the portal accepted it (a
// refused one is logged too, marked so).
struct ReceivedMessage
{
    QString operation;
    QDateTime received;
    QList<QPair<QString, QString>> fields; // parameter name and value, in declared order
    bool accepted = false;                 // the portal answered true

    QString field(const QString& name) const;
};

// The portal's side of the three SOAP services, answered from the demo
// market: CorvantaService (SOAP 1.2), StoneFair (SOAP 1.1), WebInfo
// (SOAP 1.2). List answers are datasets as an ASP.NET web service writes
// them (inline schema, then a diffgram around the rows; a refused login is a
// null result, left out), or, for the services set to the plain shape, just
// the rows inside the result element (a refused login: an empty result).
// Each endpoint answers POSTed requests and "?wsdl"; a request
// in the wrong SOAP version, with the wrong SOAPAction or namespace, or with
// a parameter that does not fit its type gets a SOAP fault, as a strict
// server would answer.
//
// Received messages can be read through messages() or as JSON from
// GET /__services/messages (DELETE clears them).
class PortalServices final
{
    Q_DISABLE_COPY_MOVE(PortalServices)

public:
    PortalServices(const PortalServicesSettings& settings, const QDate& today);

    // Registers the endpoints on the server; the handlers keep the services alive.
    static std::shared_ptr<PortalServices> install(PortalServer& server, const PortalServicesSettings& settings,
                                                   const QDate& today = QDate::currentDate());

    const DemoMarket& market() const { return m_market; }
    QString dataSource() const { return m_source; }
    const PortalServicesSettings& settings() const { return m_settings; }

    // Switches a service (by WSDL name) between the plain and the web service's shape.
    void setPlainShape(const QString& serviceName, bool plain);
    bool answersPlain(const QString& serviceName) const;

    QList<ReceivedMessage> messages() const;
    void clearMessages();

    PortalResponse answer(const ServiceTable::Service& service, const ReceivedRequest& request);

    // The envelope of a list operation's answer: the rows as a dataset in the
    // web service's form, or plain; rows null = no dataset (a null result in
    // the web service's form, an empty result element in the plain one).
    static QByteArray listAnswer(const QString& operation, const QString& namespaceUri, bool soap12,
                                 const QVector<MarketRow>* rows, bool plain = false);

private:
    struct Call;
    PortalResponse dispatch(const ServiceTable::Service& service, const Call& call);
    PortalResponse messagesAnswer(const ReceivedRequest& request);
    // Logs a message with the portal's answer to it, and gives the answer back.
    bool record(const Call& call, bool accepted);

    const PortalServicesSettings m_settings;
    QString m_source;
    const DemoMarket m_market;
    mutable QMutex m_mutex; // guards the members below
    QStringList m_plainServices;
    QList<ReceivedMessage> m_messages;
};
