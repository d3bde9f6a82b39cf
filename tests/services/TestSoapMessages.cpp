// The messages of the three services as the substitute portal receives
// them: request element, namespace, parameters in declared order, SOAP
// version, SOAPAction; and the proxies' addresses (endpoint or WSDL).

#include "ServicePortal.h"
#include "services/CorvantaServiceSoap.h"
#include "services/SoapError.h"
#include "services/SoapProxy.h"
#include "services/StoneFairSoap.h"
#include "services/WebInfoSoap.h"

#include <QTest>
#include <QXmlStreamReader>

#include <functional>

namespace {
using Call = std::function<void(ServicePortal&)>;

const QString Ns = QStringLiteral("http://www.corvanta-stone.com/");

struct WireRequest
{
    QString envelopeNs;
    QString operation;
    QString operationNs;
    QStringList children; // "name=value" in document order
    bool childrenInNs = true;
};

WireRequest readRequest(const QByteArray& body)
{
    WireRequest r;
    QXmlStreamReader reader(body);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("Envelope"))
        return r;
    r.envelopeNs = reader.namespaceUri().toString();
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Body")) {
            reader.skipCurrentElement();
            continue;
        }
        if (reader.readNextStartElement()) {
            r.operation = reader.name().toString();
            r.operationNs = reader.namespaceUri().toString();
            while (reader.readNextStartElement()) {
                r.childrenInNs = r.childrenInNs && reader.namespaceUri() == r.operationNs;
                const QString name = reader.name().toString();
                r.children << name + QLatin1Char('=') + reader.readElementText();
            }
        }
        break;
    }
    return r;
}
} // namespace

Q_DECLARE_METATYPE(Call)

class TestSoapMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestOnTheWire_data();
    void requestOnTheWire();
    void factoryWithoutWsdlPostsStraightToEndpoint();
    void factoryWithWsdlTakesTheAddressFromIt();
    void soap12ToTheStoneFairEndpointIsRefused();
    void webInfoFailsWhenItsWsdlCannotBeFetched();
    void contactUsFalseIsARefusalNotAnError();
    void scalarResults();
    void unsendableTextRaisesBeforeSending();
};

void TestSoapMessages::requestOnTheWire_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("soap12");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("children");

    auto corvanta = [](ServicePortal&) {
        return GetCorvantaServiceSoap(false, QString(), std::make_shared<SoapProxy>());
    };
    auto fair = [](ServicePortal&) { return GetStoneFairSoap(false, QString(), std::make_shared<SoapProxy>()); };
    auto web = [](ServicePortal&) { return GetWebInfoSoap(NewWebInfoProxy()); };
    const QString corvantaPath = QStringLiteral("/WebService/CorvantaService.asmx");
    const QString fairPath = QStringLiteral("/webservice/stonefair.asmx");
    const QString webPath = QStringLiteral("/WebService/WebInfo.asmx");

    QTest::newRow("GetProductList") << Call([=](ServicePortal& p) {
        corvanta(p)->GetProductList(20, "Carrara White", "100");
    }) << corvantaPath << true << "GetProductList"
                                    << QStringList{"topNum=20", "filter=Carrara White", "countryID=100"};
    QTest::newRow("GetPriceList") << Call([=](ServicePortal& p) { corvanta(p)->GetPriceList(20, "Nero Marquina"); })
                                  << corvantaPath << true << "GetPriceList"
                                  << QStringList{"topNum=20", "filter=Nero Marquina"};
    QTest::newRow("GetBuyLeadList") << Call([=](ServicePortal& p) { corvanta(p)->GetBuyLeadList(20, "G603"); })
                                    << corvantaPath << true << "GetBuyLeadList"
                                    << QStringList{"topNum=20", "filter=G603"};
    QTest::newRow("MemberLogin") << Call([=](ServicePortal& p) { corvanta(p)->MemberLogin("demo", "s3cret&<pw>"); })
                                 << corvantaPath << true << "MemberLogin"
                                 << QStringList{"userName=demo", "PWD=s3cret&<pw>"};
    QTest::newRow("GetStoneFairs") << Call([=](ServicePortal& p) { fair(p)->GetStoneFairs(); }) << fairPath << false
                                   << "GetStoneFairs" << QStringList{};
    QTest::newRow("GetCommendStoneFairs")
        << Call([=](ServicePortal& p) { fair(p)->GetCommendStoneFairs(10); }) << fairPath << false
        << "GetCommendStoneFairs" << QStringList{"stoneFairCount=10"};
    QTest::newRow("GetStoneFairsReports")
        << Call([=](ServicePortal& p) { fair(p)->GetStoneFairsReports(3); }) << fairPath << false
        << "GetStoneFairsReports" << QStringList{"reportCount=3"};
    QTest::newRow("GetRecentStoneFair") << Call([=](ServicePortal& p) { fair(p)->GetRecentStoneFair(6); }) << fairPath
                                        << false << "GetRecentStoneFair" << QStringList{"stoneFairCount=6"};
    QTest::newRow("GetHotStoneFair") << Call([=](ServicePortal& p) { fair(p)->GetHotStoneFair(-6); }) << fairPath
                                     << false << "GetHotStoneFair" << QStringList{"stoneFairCount=-6"};
    QTest::newRow("GetStoneFairsGroupByCountry")
        << Call([=](ServicePortal& p) { fair(p)->GetStoneFairsGroupByCountry(); }) << fairPath << false
        << "GetStoneFairsGroupByCountry" << QStringList{};
    QTest::newRow("ContactUs") << Call([=](ServicePortal& p) {
        web(p)->ContactUs("C1001", "Chipped <edge> & \"cracks\"\r\nline 2");
    }) << webPath << true << "ContactUs"
                               << QStringList{"companyid=C1001", "conect=Chipped <edge> & \"cracks\"\r\nline 2"};
    QTest::newRow("InsertEmail") << Call([=](ServicePortal& p) {
        web(p)->InsertEmail("{1A2B}", "a@b.test", "Look", "Nice stone", "1");
    }) << webPath << true << "InsertEmail"
                                 << QStringList{"s_Materialid={1A2B}", "s_email=a@b.test", "s_subject=Look",
                                                "s_Content=Nice stone", "flg=1"};
    QTest::newRow("OnlineCount") << Call([=](ServicePortal& p) { web(p)->OnlineCount(); }) << webPath << true
                                 << "OnlineCount" << QStringList{};
    QTest::newRow("RegisterUser") << Call([=](ServicePortal& p) {
        web(p)->RegisterUser("Co", "Buyer", "Ann", "ann@x.test", "1", "2", "Street 1", "100", 41, "China", "Fujian",
                             "Xiamen", "ann", "pw");
    }) << webPath << true << "RegisterUser"
                                  << QStringList{"CompanyName=Co",     "CompanyType=Buyer", "S_Name=Ann",
                                                 "Email=ann@x.test",   "Phone=1",           "Fax=2",
                                                 "Address=Street 1",   "PostalCode=100",    "Countryid=41",
                                                 "country_name=China", "state_name=Fujian", "City_name=Xiamen",
                                                 "Username=ann",       "Password=pw"};
    QTest::newRow("contact_vendor") << Call([=](ServicePortal& p) {
        web(p)->contact_vendor("C1002", "C1001", "demo", "Offer", "Price?", 2, "P1-1");
    }) << webPath << true << "contact_vendor"
                                    << QStringList{"s_companyid=C1002", "s_sendcompanyid=C1001", "s_senduserid=demo",
                                                   "s_title=Offer",     "s_content=Price?",      "s_sourcetype=2",
                                                   "s_sourceid=P1-1"};
    QStringList companyFields{"companyid",   "cpname",       "countryid",    "countryname", "state_name",
                              "city_name",   "adress",       "telephone",    "fax",         "s_type",
                              "businesskey", "mainproducts", "introduction", "number",      "postcode",
                              "MSN",         "skype",        "website",      "annual",      "fullname",
                              "email",       "phone",        "datetime",     "book",        "note"};
    QStringList companyExpected;
    QVariantList companyValues;
    for (const QString& f : companyFields) {
        const QString value = f == QLatin1String("countryid") ? QStringLiteral("7") : QStringLiteral("v_") + f;
        companyValues << (f == QLatin1String("countryid") ? QVariant(7) : QVariant(value));
        companyExpected << f + QLatin1Char('=') + value;
    }
    QTest::newRow("Upatecompany_info") << Call([=](ServicePortal& p) { web(p)->Upatecompany_info(companyValues); })
                                       << webPath << true << "Upatecompany_info" << companyExpected;
}

void TestSoapMessages::requestOnTheWire()
{
    QFETCH(Call, call);
    QFETCH(QString, path);
    QFETCH(bool, soap12);
    QFETCH(QString, operation);
    QFETCH(QStringList, children);

    ServicePortal portal;
    QVERIFY(portal.started());
    call(portal); // the portal checks the message too: a mismatch would come back as a fault

    const QList<ReceivedRequest> posts = portal.posts();
    QCOMPARE(posts.size(), 1);
    const ReceivedRequest& request = posts.first();
    QCOMPARE(request.path, path);
    const QString action = Ns + operation;
    if (soap12) {
        QCOMPARE(request.header("Content-Type"),
                 QByteArray("application/soap+xml; charset=utf-8; action=\"" + action.toUtf8() + '"'));
        QVERIFY(request.header("SOAPAction").isEmpty());
    } else {
        QCOMPARE(request.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
        QCOMPARE(request.header("SOAPAction"), QByteArray('"' + action.toUtf8() + '"'));
    }
    QVERIFY(request.body.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));

    const WireRequest wire = readRequest(request.body);
    QCOMPARE(wire.envelopeNs, soap12 ? QStringLiteral("http://www.w3.org/2003/05/soap-envelope")
                                     : QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
    QCOMPARE(wire.operation, operation);
    QCOMPARE(wire.operationNs, Ns);
    QCOMPARE(wire.children, children);
    QVERIFY(wire.childrenInNs);
}

void TestSoapMessages::factoryWithoutWsdlPostsStraightToEndpoint()
{
    ServicePortal portal;
    auto rio = std::make_shared<SoapProxy>();
    const auto service = GetCorvantaServiceSoap(false, QString(), rio);
    QVERIFY(service);
    QCOMPARE(rio->URL(), portal.baseUrl() + QStringLiteral("WebService/CorvantaService.asmx"));
    service->GetPriceList(20, QStringLiteral("G603"));
    QCOMPARE(rio->wsdlFetches(), 0);
    const QList<ReceivedRequest> all = portal.server()->requests();
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().method, QByteArray("POST"));
}

void TestSoapMessages::factoryWithWsdlTakesTheAddressFromIt()
{
    ServicePortal portal;
    auto rio = std::make_shared<SoapProxy>();
    const auto service = GetStoneFairSoap(true, QString(), rio);
    QVERIFY(service);
    QCOMPARE(rio->WSDLLocation(), portal.baseUrl() + QStringLiteral("webservice/stonefair.asmx?wsdl"));
    QCOMPARE(rio->Service(), QStringLiteral("StoneFair"));
    QCOMPARE(rio->Port(), QStringLiteral("StoneFairSoap"));
    service->GetStoneFairs();
    service->GetStoneFairsReports(3);
    QCOMPARE(rio->wsdlFetches(), 1); // once per proxy
    const QList<ReceivedRequest> all = portal.server()->requests();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.at(0).method, QByteArray("GET"));
    QCOMPARE(all.at(0).query, QStringLiteral("wsdl"));
    QCOMPARE(all.at(1).method, QByteArray("POST"));
    QCOMPARE(all.at(1).path, QStringLiteral("/webservice/stonefair.asmx"));
}

void TestSoapMessages::soap12ToTheStoneFairEndpointIsRefused()
{
    ServicePortal portal;
    SoapContract wrong = *InvRegistry::lookup(QStringLiteral("StoneFairSoap"));
    wrong.version = SoapVersion::Soap12;
    SoapProxy rio;
    rio.setURL(portal.baseUrl() + wrong.endpointPath);
    try {
        rio.invoke(wrong, QStringLiteral("GetStoneFairs"), {});
        QFAIL("a SOAP 1.2 request to the stone fair service was accepted");
    } catch (const SoapError& e) {
        QCOMPARE(e.kind(), SoapError::Kind::Fault);
        QVERIFY2(e.message().contains(QLatin1String("SOAP 1.1")), qPrintable(e.message()));
    }
}

void TestSoapMessages::webInfoFailsWhenItsWsdlCannotBeFetched()
{
    ServicePortal portal;
    portal.setBehaviour(QStringLiteral("WebService/WebInfo.asmx"), PortalBehaviour::httpStatus(404));
    try {
        GetWebInfoSoap(NewWebInfoProxy())->ContactUs(QStringLiteral("C1001"), QStringLiteral("hello"));
        QFAIL("the call went through without its WSDL");
    } catch (const SoapError& e) {
        QVERIFY2(e.message().contains(QLatin1String("service description")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QLatin1String("404")), qPrintable(e.message()));
    }
    QVERIFY(portal.posts().isEmpty());
    QVERIFY(portal.services().messages().isEmpty());
}

void TestSoapMessages::contactUsFalseIsARefusalNotAnError()
{
    ServicePortal portal;
    const auto web = GetWebInfoSoap(NewWebInfoProxy());
    QCOMPARE(web->ContactUs(QStringLiteral("C1001"), QStringLiteral("   ")), false);
    QCOMPARE(web->ContactUs(QStringLiteral("C1001"), QStringLiteral("Slab 12 arrived broken")), true);
    const QList<ReceivedMessage> messages = portal.services().messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(1).operation, QStringLiteral("ContactUs"));
    QCOMPARE(messages.at(1).field(QStringLiteral("companyid")), QStringLiteral("C1001"));
    QCOMPARE(messages.at(1).field(QStringLiteral("conect")), QStringLiteral("Slab 12 arrived broken"));
}

void TestSoapMessages::scalarResults()
{
    ServicePortal portal;
    const auto web = GetWebInfoSoap(NewWebInfoProxy());
    QCOMPARE(web->GetNaturalStoneCount(), int(portal.services().market().stones().size()));
    QVERIFY(web->OnlineCount() >= 100);
    QCOMPARE(web->checkusernotexits(QStringLiteral("demo")), false);
    QCOMPARE(web->checkusernotexits(QStringLiteral("somebody-else")), true);
    QCOMPARE(web->getcompany_name(QStringLiteral("C1001")), portal.services().market().companies().first().name);
    QCOMPARE(web->getcompany_name(QStringLiteral("nobody")), QString());
    QCOMPARE(web->InsertEmail(QStringLiteral("7"), QStringLiteral("not-an-address"), QStringLiteral("s"),
                              QStringLiteral("c"), QStringLiteral("1")),
             false);
}

void TestSoapMessages::unsendableTextRaisesBeforeSending()
{
    ServicePortal portal;
    const auto service = GetCorvantaServiceSoap(false, QString(), std::make_shared<SoapProxy>());
    try {
        service->GetProductList(20, QStringLiteral("Bad\x01name"), QString());
        QFAIL("a control character was sent");
    } catch (const SoapError& e) {
        QCOMPARE(e.kind(), SoapError::Kind::BadRequest);
    }
    QVERIFY(portal.server()->requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestSoapMessages)
#include "TestSoapMessages.moc"
