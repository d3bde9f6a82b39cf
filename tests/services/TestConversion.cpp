// Answer capture and conversion: each delivered transformation file against
// the portal's answers, broken answers from fixtures, the hook's rules (one
// hook per call, none without a dataset), and the answer copies.

#include "FileBytes.h"
#include "PortalAnswers.h"
#include "ServicePortal.h"
#include "platform/ClientDataSet.h"
#include "services/CorvantaServiceSoap.h"
#include "services/SoapError.h"
#include "services/SoapProxy.h"
#include "services/StoneFairSoap.h"
#include "services/TWebServerDone.h"
#include "services/TransformationFile.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>

namespace {
using Call = std::function<int(ServicePortal&, ClientDataSet&)>; // makes the call, returns the expected row count

// A stone of the built-in catalogue with more than one supplier, price list and buying lead.
const DemoMarket::Stone& richStone(const DemoMarket& market)
{
    for (const DemoMarket::Stone& s : market.stones()) {
        if (market.products(s).size() > 1 && market.prices(s).size() > 1 && market.buyLeads(s).size() > 1)
            return s;
    }
    return market.stones().first();
}
} // namespace

Q_DECLARE_METATYPE(Call)

class TestConversion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transformationFile_data();
    void transformationFile();
    void fixtures_data();
    void fixtures();
    void fieldNamesMatchInAnotherCase();
    void portalAnswersInEitherShape_data();
    void portalAnswersInEitherShape();
    void badValueKeepsTheRowsBeforeIt();
    void brokenTransformationFile();
    void twoCallsOnOneProxyFillTwoDatasets();
    void attachWithoutDatasetInstallsNothing();
    void answerCopyHoldsTheRawAnswer();
    void unwritableCopyDoesNotFailTheCall();
    void missingXmlFolderFailsTheConversion();
};

void TestConversion::transformationFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("fields"); // read by the windows; must be there and filled in the first row

    auto corvanta = [](SoapProxy& rio) {
        return GetCorvantaServiceSoap(false, QString(), std::shared_ptr<SoapProxy>(&rio, [](SoapProxy*) {}));
    };
    auto fair = [](SoapProxy& rio) {
        return GetStoneFairSoap(false, QString(), std::shared_ptr<SoapProxy>(&rio, [](SoapProxy*) {}));
    };
    auto hooked = [](ClientDataSet& ds, const char* file) {
        auto rio = std::make_shared<SoapProxy>();
        AttachResponseHook(*rio, &ds, QLatin1String(file));
        return rio;
    };

    QTest::newRow("User") << "User" << Call([=](ServicePortal&, ClientDataSet& ds) {
        auto rio = hooked(ds, "User");
        corvanta(*rio)->MemberLogin("demo", "stone2026");
        return 1;
    }) << QStringList{"companyid", "email"};
    QTest::newRow("fair") << "fair" << Call([=](ServicePortal& p, ClientDataSet& ds) {
        auto rio = hooked(ds, "fair");
        fair(*rio)->GetStoneFairs();
        return int(p.services().market().allFairs().size());
    }) << QStringList{"StoneFairName", "StoneFairID"};
    QTest::newRow("CommendStoneFairs") << "CommendStoneFairs" << Call([=](ServicePortal&, ClientDataSet& ds) {
        auto rio = hooked(ds, "CommendStoneFairs");
        fair(*rio)->GetCommendStoneFairs(10);
        return 10;
    }) << QStringList{"StoneFairName", "StoneFairID"};
    QTest::newRow("FairsReports") << "FairsReports" << Call([=](ServicePortal&, ClientDataSet& ds) {
        auto rio = hooked(ds, "FairsReports");
        fair(*rio)->GetStoneFairsReports(3);
        return 3;
    }) << QStringList{"RetrospectTitle", "ShowID", "Menu"};
    QTest::newRow("RecentStoneFair") << "RecentStoneFair" << Call([=](ServicePortal&, ClientDataSet& ds) {
        auto rio = hooked(ds, "RecentStoneFair");
        fair(*rio)->GetRecentStoneFair(6);
        return 6;
    }) << QStringList{"Title", "BeginDate", "EndDate", "Content", "TradeShowUrl", "CountryID"};
    QTest::newRow("HotStoneFair") << "HotStoneFair" << Call([=](ServicePortal&, ClientDataSet& ds) {
        auto rio = hooked(ds, "HotStoneFair");
        fair(*rio)->GetHotStoneFair(6);
        return 6;
    }) << QStringList{"Title", "BeginDate", "EndDate", "CountryID", "PictureUrl", "TradeShowUrl"};
    QTest::newRow("Supplier") << "Supplier" << Call([=](ServicePortal& p, ClientDataSet& ds) {
        const auto& stone = richStone(p.services().market());
        auto rio = hooked(ds, "Supplier");
        corvanta(*rio)->GetProductList(20, stone.name, QString::number(stone.countryId));
        return int(p.services().market().products(stone).size());
    }) << QStringList{"productname", "name",      "Country",   "CountryName", "productUrl",  "Picture",
                      "companyid",   "Productid", "CompanyID", "ProductID",   "ProductName", "companyurl"};
    QTest::newRow("Price") << "Price" << Call([=](ServicePortal& p, ClientDataSet& ds) {
        const auto& stone = richStone(p.services().market());
        auto rio = hooked(ds, "Price");
        corvanta(*rio)->GetPriceList(20, stone.name);
        return int(p.services().market().prices(stone).size());
    }) << QStringList{"Title",        "UpdateTime1", "CountryName", "Name",
                      "PricelistUrl", "PictureUrl",  "Country",     "UpdateTime"};
    QTest::newRow("Buyer") << "Buyer" << Call([=](ServicePortal& p, ClientDataSet& ds) {
        const auto& stone = richStone(p.services().market());
        auto rio = hooked(ds, "Buyer");
        corvanta(*rio)->GetBuyLeadList(20, stone.name);
        return int(p.services().market().buyLeads(stone).size());
    }) << QStringList{"theme", "CountryName", "UpdateTime", "OfferUrl", "PictureUrl", "Country", "updatetime"};
}

void TestConversion::transformationFile()
{
    QFETCH(QString, file);
    QFETCH(Call, call);
    QFETCH(QStringList, fields);

    ServicePortal portal;
    ClientDataSet ds;
    const int expectedRows = call(portal, ds);
    QVERIFY(expectedRows > 0);
    QVERIFY(ds.isActive());
    QCOMPARE(ds.recordCount(), expectedRows);
    ds.first();
    for (const QString& field : fields) {
        QVERIFY2(ds.hasField(field), qPrintable(file + QStringLiteral(": no field ") + field));
        QVERIFY2(!ds.text(field).isEmpty(), qPrintable(file + QStringLiteral(": empty ") + field));
    }
}

void TestConversion::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("rows");        // -1 = the conversion fails
    QTest::addColumn<QString>("message"); // part of the failure, or "field=value" of the first row

    QTest::newRow("refused login: no row") << "User"
                                           << "login-refused.xml" << 0 << "";
    QTest::newRow("two members") << "User"
                                 << "login-two-rows.xml" << 2 << "companyid=C1001";
    QTest::newRow("SOAP 1.1 envelope") << "User"
                                       << "login-one-row-soap11.xml" << 1 << "email=seven@x.test";
    QTest::newRow("not well-formed") << "User"
                                     << "malformed.xml" << -1 << "not well-formed";
    QTest::newRow("answer of another operation") << "User"
                                                 << "wrong-shape.xml" << -1 << "does not fit";
    QTest::newRow("a fault is no list") << "Supplier"
                                        << "fault12.xml" << -1 << "does not fit";
    QTest::newRow("unknown and missing children") << "Supplier"
                                                  << "supplier-partial.xml" << 2 << "Name=Alpha & Sons";
    QTest::newRow("empty answer") << "fair"
                                  << "no-such-fixture.xml" << -1 << "not well-formed";
    // Recorded in the form the portal's web services write: schema, then a diffgram around the rows.
    QTest::newRow("dataset: login") << "User"
                                    << "aspnet-login.xml" << 1 << "companyid=C20417";
    QTest::newRow("dataset: login, e-mail in another case")
        << "User"
        << "aspnet-login.xml" << 1 << "email=sales@marmi-apuani.test";
    QTest::newRow("dataset: refused login, null result") << "User"
                                                         << "aspnet-login-null.xml" << 0 << "";
    QTest::newRow("dataset: list with rows") << "Supplier"
                                             << "aspnet-products.xml" << 3 << "Name=Marmi Apuani S.r.l.";
    QTest::newRow("dataset: empty list") << "Supplier"
                                         << "aspnet-products-empty.xml" << 0 << "";
    QTest::newRow("dataset: null list") << "Supplier"
                                        << "aspnet-products-null.xml" << 0 << "";
    QTest::newRow("dataset: rows of another table") << "Supplier"
                                                    << "aspnet-products-other-table.xml" << -1 << "does not fit";
    QTest::newRow("dataset: originals of changed rows") << "Supplier"
                                                        << "aspnet-products-changed.xml" << 1 << "ProductID=5101";
    QTest::newRow("plain: rows of another table") << "Supplier"
                                                  << "plain-products-other-table.xml" << -1 << "does not fit";
    QTest::newRow("text where rows belong") << "Supplier"
                                            << "products-text-result.xml" << -1 << "does not fit";
}

void TestConversion::fixtures()
{
    QFETCH(QString, file);
    QFETCH(QString, answer);
    QFETCH(int, rows);
    QFETCH(QString, message);

    ServicePortal portal;
    ClientDataSet ds;
    const QByteArray bytes = PortalAnswers::recorded(answer);
    if (rows < 0) {
        try {
            ConvertAnswer(bytes, file, ds);
            QFAIL("the conversion did not fail");
        } catch (const TransformError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QVERIFY(!ds.isActive()); // nothing was converted
        return;
    }
    ConvertAnswer(bytes, file, ds);
    QVERIFY(ds.isActive());
    QCOMPARE(ds.recordCount(), rows);
    if (!message.isEmpty()) {
        ds.first();
        const QString field = message.section(QLatin1Char('='), 0, 0);
        QCOMPARE(ds.text(field), message.section(QLatin1Char('='), 1));
    }
    if (answer == QLatin1String("aspnet-products.xml")) {
        ds.last(); // every row, every column, entities decoded; the schema gave no row of its own
        QCOMPARE(ds.text(QStringLiteral("ProductID")), QStringLiteral("5103"));
        QCOMPARE(ds.text(QStringLiteral("companyurl")), QStringLiteral("company/C40021.html"));
        ds.prior();
        QCOMPARE(ds.text(QStringLiteral("Name")), QStringLiteral("Xiamen Stone & Co."));
    }
    if (answer == QLatin1String("supplier-partial.xml")) {
        QVERIFY(ds.isNull(QStringLiteral("ProductName"))); // missing in the first row
        ds.next();
        QCOMPARE(ds.text(QStringLiteral("ProductName")), QStringLiteral("Tiles 60x60")); // nested text kept
        QVERIFY(ds.isNull(QStringLiteral("Selected")));
    }
}

void TestConversion::fieldNamesMatchInAnotherCase()
{
    const TransformationFile t = TransformationFile::parse(
        "<Transformation><Rows container=\"R\" record=\"NewDataSet/Table\"/>"
        "<Field name=\"Name\"/><Field name=\"CountryID\" type=\"integer\"/><Field name=\"Id\" source=\"@id\"/>"
        "<Field name=\"Missing\"/></Transformation>",
        QStringLiteral("inline"));
    // An exact name wins over one in another case, whichever comes first.
    const DataPacket packet = t.apply("<R><NewDataSet><Table ID=\"7\"><name>lower</name><Name>exact</Name>"
                                      "<COUNTRYID>41</COUNTRYID></Table>"
                                      "<Table><NAME>upper only</NAME></Table></NewDataSet></R>");
    ClientDataSet ds;
    ds.setData(packet);
    QCOMPARE(ds.recordCount(), 2);
    ds.first();
    QCOMPARE(ds.text(QStringLiteral("Name")), QStringLiteral("exact"));
    QCOMPARE(ds.value(QStringLiteral("CountryID")).toInt(), 41);
    QCOMPARE(ds.text(QStringLiteral("Id")), QStringLiteral("7"));
    QVERIFY(ds.isNull(QStringLiteral("Missing")));
    ds.next();
    QCOMPARE(ds.text(QStringLiteral("Name")), QStringLiteral("upper only"));
    QVERIFY(ds.isNull(QStringLiteral("CountryID")));
}

void TestConversion::portalAnswersInEitherShape_data()
{
    QTest::addColumn<bool>("plain");
    QTest::newRow("web service's dataset (default)") << false;
    QTest::newRow("plain rows") << true;
}

void TestConversion::portalAnswersInEitherShape()
{
    QFETCH(bool, plain);
    ServicePortal portal;
    if (plain)
        portal.services().setPlainShape(QStringLiteral("CorvantaService"), true);
    const DemoMarket& market = portal.services().market();
    const DemoMarket::Stone& stone = richStone(market);
    auto rio = std::make_shared<SoapProxy>();
    const auto service = GetCorvantaServiceSoap(false, QString(), rio);
    QByteArray raw;
    ClientDataSet suppliers;
    rio->setOnAfterExecute([&](const QString&, const QByteArray& answer) {
        raw = answer;
        ConvertAnswer(answer, QStringLiteral("Supplier"), suppliers);
    });
    service->GetProductList(20, stone.name, QString());
    QCOMPARE(raw.contains("diffgr:diffgram"), !plain);
    QCOMPARE(raw.contains("<xs:schema"), !plain);
    QCOMPARE(raw.contains("msdata:rowOrder=\"0\""), !plain);
    QCOMPARE(suppliers.recordCount(), int(market.products(stone).size()));

    // A stone nobody offers: an empty list, in the dataset form the schema and an empty diffgram.
    service->GetProductList(20, QStringLiteral("No such stone at all"), QString());
    QCOMPARE(suppliers.recordCount(), 0);
    QVERIFY(suppliers.isActive());
    QCOMPARE(raw.contains("diffgr:diffgram"), !plain);

    // A refused login: in the dataset form the result is left out.
    ClientDataSet login;
    AttachResponseHook(*rio, &login, QStringLiteral("User"));
    service->MemberLogin(QStringLiteral("demo"), QStringLiteral("wrong"));
    QVERIFY(login.isActive());
    QCOMPARE(login.recordCount(), 0);
    const QByteArray copy = FileBytes::read(portal.folder().file(QStringLiteral("XML/MemberLogin.xml")));
    QVERIFY(copy.contains("MemberLoginResponse"));
    QCOMPARE(copy.contains("MemberLoginResult"), plain);
    service->MemberLogin(QStringLiteral("demo"), QStringLiteral("stone2026"));
    QCOMPARE(login.recordCount(), 1);
    login.first();
    QVERIFY(!login.text(QStringLiteral("companyid")).isEmpty());
}

void TestConversion::badValueKeepsTheRowsBeforeIt()
{
    const TransformationFile typed =
        TransformationFile::load(QStringLiteral(VARNELLE_SERVICES_DATA) + QStringLiteral("/Typed"));
    ClientDataSet ds;
    try {
        typed.fill(PortalAnswers::recorded(QStringLiteral("typed-bad-integer.xml")), ds);
        QFAIL("'many' was taken for an integer");
    } catch (const TransformError& e) {
        QVERIFY2(e.message().contains(QLatin1String("Typed")), qPrintable(e.message()));
    }
    QVERIFY(ds.isActive());
    QCOMPARE(ds.recordCount(), 2);
    ds.last();
    QCOMPARE(ds.value(QStringLiteral("Count")).toInt(), 2);
    QCOMPARE(ds.text(QStringLiteral("Id")), QStringLiteral("b")); // from the record's attribute
}

void TestConversion::brokenTransformationFile()
{
    QVERIFY_THROWS_EXCEPTION(
        TransformError, TransformationFile::load(QStringLiteral(VARNELLE_SERVICES_DATA) + QStringLiteral("/NoRows")));
    QVERIFY_THROWS_EXCEPTION(TransformError,
                             TransformationFile::parse("<Transformation><Rows container=\"a\" record=\"b\"/>"
                                                       "<Field name=\"x\" type=\"money\"/></Transformation>",
                                                       QStringLiteral("inline")));
}

void TestConversion::twoCallsOnOneProxyFillTwoDatasets()
{
    ServicePortal portal;
    const DemoMarket& market = portal.services().market();
    const DemoMarket::Stone& stone = richStone(market);
    auto rio = std::make_shared<SoapProxy>();
    const auto service = GetCorvantaServiceSoap(false, QString(), rio);
    ClientDataSet suppliers;
    ClientDataSet prices;

    AttachResponseHook(*rio, &suppliers, QStringLiteral("Supplier"));
    service->GetProductList(20, stone.name, QString());
    AttachResponseHook(*rio, &prices, QStringLiteral("Price"));
    service->GetPriceList(20, stone.name);

    QCOMPARE(suppliers.recordCount(), int(market.products(stone).size()));
    QCOMPARE(prices.recordCount(), int(market.prices(stone).size()));
    QVERIFY(suppliers.hasField(QStringLiteral("productUrl")));
    QVERIFY(!suppliers.hasField(QStringLiteral("PricelistUrl")));
    QVERIFY(prices.hasField(QStringLiteral("PricelistUrl")));
    suppliers.first();
    QCOMPARE(suppliers.text(QStringLiteral("ProductID")), market.products(stone).first().first().second);
}

void TestConversion::attachWithoutDatasetInstallsNothing()
{
    ServicePortal portal;
    auto rio = std::make_shared<SoapProxy>();
    AttachResponseHook(*rio, nullptr, QStringLiteral("User"));
    QVERIFY(!rio->hasOnAfterExecute());
    GetCorvantaServiceSoap(false, QString(), rio)->MemberLogin(QStringLiteral("demo"), QStringLiteral("stone2026"));
    QVERIFY(!QFile::exists(portal.folder().file(QStringLiteral("XML/MemberLogin.xml"))));
}

void TestConversion::answerCopyHoldsTheRawAnswer()
{
    ServicePortal portal;
    auto rio = std::make_shared<SoapProxy>();
    ClientDataSet ds;
    TWebServerDone hook(&ds, QStringLiteral("User"));
    QByteArray raw;
    rio->setOnAfterExecute([&](const QString& op, const QByteArray& answer) {
        raw = answer;
        hook.OnAfterExecute(op, answer);
    });
    GetCorvantaServiceSoap(false, QString(), rio)->MemberLogin(QStringLiteral("demo"), QStringLiteral("stone2026"));

    const QByteArray copy = FileBytes::read(portal.folder().file(QStringLiteral("XML/MemberLogin.xml")));
    QVERIFY(!raw.isEmpty());
    QCOMPARE(copy, raw); // byte for byte, envelope included
    QVERIFY(copy.contains("Envelope"));
    QVERIFY(!copy.contains("stone2026")); // the answer, never the request
    QCOMPARE(ds.recordCount(), 1);

    // A later answer of the same operation replaces the copy.
    GetCorvantaServiceSoap(false, QString(), rio)->MemberLogin(QStringLiteral("demo"), QStringLiteral("wrong"));
    QCOMPARE(FileBytes::read(portal.folder().file(QStringLiteral("XML/MemberLogin.xml"))), raw);
    QCOMPARE(ds.recordCount(), 0);
}

void TestConversion::unwritableCopyDoesNotFailTheCall()
{
    ServicePortal portal;
    // A folder where the copy would go: the file cannot be written.
    QVERIFY(QDir().mkpath(portal.folder().file(QStringLiteral("XML/MemberLogin.xml"))));
    auto rio = std::make_shared<SoapProxy>();
    ClientDataSet ds;
    AttachResponseHook(*rio, &ds, QStringLiteral("User"));
    GetCorvantaServiceSoap(false, QString(), rio)->MemberLogin(QStringLiteral("demo"), QStringLiteral("stone2026"));
    QCOMPARE(ds.recordCount(), 1);
}

void TestConversion::missingXmlFolderFailsTheConversion()
{
    ServicePortal portal;
    QVERIFY(QDir(portal.folder().file(QStringLiteral("XML"))).removeRecursively());
    auto rio = std::make_shared<SoapProxy>();
    ClientDataSet ds;
    AttachResponseHook(*rio, &ds, QStringLiteral("User"));
    try {
        GetCorvantaServiceSoap(false, QString(), rio)->MemberLogin(QStringLiteral("demo"), QStringLiteral("stone2026"));
        QFAIL("converted without a transformation file");
    } catch (const TransformError& e) {
        QVERIFY2(e.message().contains(QLatin1String("missing")), qPrintable(e.message()));
    }
    QVERIFY(!ds.isActive());
    QVERIFY(!QFile::exists(portal.folder().file(QStringLiteral("XML")))); // no folder was made for the copy
}

QTEST_GUILESS_MAIN(TestConversion)
#include "TestConversion.moc"
