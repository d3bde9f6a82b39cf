// The portal's side of the services: the market derived from the stone
// database or the built-in catalogue, dates relative to today, the demo
// member from the settings, the recorded messages, and the command-line
// client against it.

#include "ServicePortal.h"
#include "platform/ClientDataSet.h"
#include "platform/HttpClient.h"
#include "services/CorvantaServiceSoap.h"
#include "services/SoapProxy.h"
#include "services/StoneFairSoap.h"
#include "services/TWebServerDone.h"
#include "services/WebInfoSoap.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

// A stone database with the tables and columns the demo-data tool writes.
bool writeStoneDatabase(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    const char* sql = R"(
        create table Sys_Country (CountryID INTEGER PRIMARY KEY, countryname VARCHAR(50), countryname_en VARCHAR(50));
        insert into Sys_Country values (41, '中国', 'China'), (100, '意大利', 'Italy'), (225, '美国', 'United States'),
                                       (75, '德国', 'Germany');
        create table StoneInfo_View (MaterialID INTEGER PRIMARY KEY, MaterialName VARCHAR(100),
            MaterialName_CN VARCHAR(100), CountryID INTEGER, CountryName VARCHAR(50), CountryName_en VARCHAR(50),
            Pic VARCHAR(255));
        insert into StoneInfo_View values
            (501, 'Bianco Test', '测试白', 100, '意大利', 'Italy', 'Picture/Stone/bianco-test-501B.jpg'),
            (502, 'Rosso Test', '测试红', 41, '中国', 'China', 'Picture/Stone/rosso-test-502B.jpg'),
            (503, 'Rosso Test', '测试红', 100, '意大利', 'Italy', 'Picture/Stone/rosso-test-503B.jpg');
    )";
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace

class TestPortalServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void marketFromTheStoneDatabase();
    void builtInCatalogueWhenTheDatabaseIsMissing();
    void listsWithNoneAndWithMoreThanAPage();
    void sameDaySameAnswers();
    void fairDatesFollowToday();
    void memberFromTheSettings();
    void messagesAreRecorded();
    void portalClient_data();
    void portalClient();
};

void TestPortalServices::marketFromTheStoneDatabase()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("StoneData.db"));
    QVERIFY(writeStoneDatabase(path));
    PortalServicesSettings settings;
    settings.stoneDatabase = path;
    const PortalServices services(settings, QDate(2030, 1, 15));
    QVERIFY(services.market().fromDatabase());
    QCOMPARE(services.market().stones().size(), 3);
    QVERIFY(services.dataSource().contains(path));
    // A name held by two stones: the country id picks one.
    QCOMPARE(services.market().findStone(QStringLiteral(" rosso test "), QStringLiteral("100"))->id, 503);
    QCOMPARE(services.market().findStone(QStringLiteral("Rosso Test"), QString())->id, 502);
    QCOMPARE(services.market().findStone(QStringLiteral("Nero Test"), QString()), nullptr);
    // Fairs take their country numbers from the database's country table.
    bool italy = false;
    for (const MarketRow& row : services.market().allFairs())
        italy = italy || row.at(2) == qMakePair(QStringLiteral("CountryID"), QStringLiteral("100"));
    QVERIFY(italy);
}

void TestPortalServices::builtInCatalogueWhenTheDatabaseIsMissing()
{
    PortalServicesSettings settings;
    settings.stoneDatabase = QStringLiteral("/nonexistent/StoneData.db");
    const PortalServices services(settings, QDate(2030, 1, 15));
    QVERIFY(!services.market().fromDatabase());
    QVERIFY(services.market().stones().size() >= 10);
    QVERIFY2(services.dataSource().startsWith(QLatin1String("built-in")), qPrintable(services.dataSource()));
}

void TestPortalServices::listsWithNoneAndWithMoreThanAPage()
{
    const PortalServices services(PortalServicesSettings(), QDate(2030, 1, 15));
    const DemoMarket& market = services.market();
    int none = 0;
    int morePages = 0;
    for (const DemoMarket::Stone& stone : market.stones()) {
        none += market.products(stone).isEmpty() ? 1 : 0;
        morePages += market.products(stone).size() > 4 ? 1 : 0;
    }
    QVERIFY(none > 0);
    QVERIFY(morePages > 0);
}

void TestPortalServices::sameDaySameAnswers()
{
    const PortalServices a(PortalServicesSettings(), QDate(2030, 1, 15));
    const PortalServices b(PortalServicesSettings(), QDate(2030, 1, 15));
    for (int i = 0; i < a.market().stones().size(); ++i) {
        QCOMPARE(a.market().products(a.market().stones()[i]), b.market().products(b.market().stones()[i]));
        QCOMPARE(a.market().prices(a.market().stones()[i]), b.market().prices(b.market().stones()[i]));
    }
    QCOMPARE(a.market().recentFairs(6), b.market().recentFairs(6));
}

void TestPortalServices::fairDatesFollowToday()
{
    for (const QDate today : {QDate(2030, 1, 15), QDate(2031, 7, 1)}) {
        const PortalServices services(PortalServicesSettings(), today);
        const QVector<MarketRow> recent = services.market().recentFairs(6);
        QCOMPARE(recent.size(), 6);
        // The first recent fair began yesterday; none has ended.
        QCOMPARE(recent.first().at(2).second, DemoMarket::serviceDateTime(today.addDays(-1)));
        for (const MarketRow& row : recent)
            QVERIFY(QDate::fromString(row.at(3).second.left(10), Qt::ISODate) >= today);
        for (const MarketRow& row : services.market().hotFairs(6))
            QVERIFY(QDate::fromString(row.at(3).second.left(10), Qt::ISODate) >= today);
        // Reports are of fairs that have ended.
        QCOMPARE(services.market().fairReports(10).size(), 6);
    }
}

void TestPortalServices::memberFromTheSettings()
{
    QTemporaryDir data;
    QFile ini(data.filePath(QStringLiteral("services.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Member]\nUserName=alice\nPassword=granite-9\nEmail=alice@x.test\n[Services]\nPlainShape=StoneFair\n");
    ini.close();
    const PortalServicesSettings settings = PortalServicesSettings::fromDataFolder(data.path());
    QCOMPARE(settings.memberUserName, QStringLiteral("alice"));
    QCOMPARE(settings.memberPassword, QStringLiteral("granite-9"));
    QCOMPARE(settings.plainServices, QStringList{QStringLiteral("StoneFair")});

    ServicePortal portal(settings);
    ClientDataSet ds;
    auto rio = std::make_shared<SoapProxy>();
    const auto service = GetCorvantaServiceSoap(false, QString(), rio);
    AttachResponseHook(*rio, &ds, QStringLiteral("User"));
    service->MemberLogin(QStringLiteral("demo"), QStringLiteral("stone2026"));
    QCOMPARE(ds.recordCount(), 0);
    AttachResponseHook(*rio, &ds, QStringLiteral("User"));
    service->MemberLogin(QStringLiteral("alice"), QStringLiteral("granite-9"));
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.text(QStringLiteral("email")), QStringLiteral("alice@x.test"));

    // The fair service answers in the plain shape, the product service as a dataset.
    QVERIFY(portal.services().answersPlain(QStringLiteral("StoneFair")));
    QVERIFY(!portal.services().answersPlain(QStringLiteral("CorvantaService")));
    auto fairProxy = std::make_shared<SoapProxy>();
    QByteArray fairAnswer;
    fairProxy->setOnAfterExecute([&](const QString&, const QByteArray& answer) { fairAnswer = answer; });
    GetStoneFairSoap(false, QString(), fairProxy)->GetCommendStoneFairs(2);
    QVERIFY(fairAnswer.contains("<GetCommendStoneFairsResult><NewDataSet"));
    QVERIFY(!fairAnswer.contains("diffgram"));
}

void TestPortalServices::messagesAreRecorded()
{
    ServicePortal portal;
    const auto web = GetWebInfoSoap(NewWebInfoProxy());
    QVERIFY(web->InsertEmail(QStringLiteral("501"), QStringLiteral("friend@x.test"), QStringLiteral("A stone for you"),
                             QStringLiteral("Have a look: 雪花白"), QStringLiteral("1")));
    QVERIFY(web->ContactUs(QStringLiteral("C1001"), QStringLiteral("The slabs arrived cracked.")));
    // Refused messages are logged too, marked as refused.
    QVERIFY(!web->WeBuy(QStringLiteral("501"), QStringLiteral("C1001"), QStringLiteral("  ")));
    QVERIFY(!web->contact_vendor(QStringLiteral("C9999"), QStringLiteral("C1001"), QStringLiteral("demo"),
                                 QStringLiteral("Offer"), QStringLiteral("Price?"), 2, QStringLiteral("P1-1")));
    QVERIFY(web->WeBuy(QStringLiteral("501"), QStringLiteral("C1001"), QStringLiteral("20 m2, 2 cm")));

    const QList<ReceivedMessage> messages = portal.services().messages();
    QCOMPARE(messages.size(), 5);
    QList<bool> accepted;
    for (const ReceivedMessage& m : messages)
        accepted << m.accepted;
    QCOMPARE(accepted, (QList<bool>{true, true, false, false, true}));
    QCOMPARE(messages.at(3).operation, QStringLiteral("contact_vendor"));
    QCOMPARE(messages.at(4).field(QStringLiteral("s_content")), QStringLiteral("20 m2, 2 cm"));
    QCOMPARE(messages.at(0).operation, QStringLiteral("InsertEmail"));
    QCOMPARE(messages.at(0).fields, (QList<QPair<QString, QString>>{{"s_Materialid", "501"},
                                                                    {"s_email", "friend@x.test"},
                                                                    {"s_subject", "A stone for you"},
                                                                    {"s_Content", "Have a look: 雪花白"},
                                                                    {"flg", "1"}}));
    QCOMPARE(messages.at(1).field(QStringLiteral("conect")), QStringLiteral("The slabs arrived cracked."));

    // The same list over HTTP, for a demo run.
    const HttpResponse json = HttpClient::get(QUrl(portal.baseUrl() + QStringLiteral("__services/messages")));
    QVERIFY(json.ok());
    const QJsonArray list = QJsonDocument::fromJson(json.body).object().value(QStringLiteral("messages")).toArray();
    QCOMPARE(list.size(), 5);
    QCOMPARE(
        list.at(1).toObject().value(QStringLiteral("fields")).toObject().value(QStringLiteral("companyid")).toString(),
        QStringLiteral("C1001"));
    QCOMPARE(list.at(1).toObject().value(QStringLiteral("accepted")).toBool(), true);
    QCOMPARE(list.at(2).toObject().value(QStringLiteral("accepted")).toBool(), false);
}

void TestPortalServices::portalClient_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // expected in stdout (exit 0) or stderr

    QTest::newRow("raw answer") << QStringList{"GetCommendStoneFairs", "stoneFairCount=3"} << 0
                                << "<GetCommendStoneFairsResult>";
    QTest::newRow("rows") << QStringList{"--rows", "GetCommendStoneFairs", "stoneFairCount=2"} << 0
                          << "StoneFairID\tStoneFairName\nF2001\t";
    QTest::newRow("login refused: no rows") << QStringList{"--rows", "MemberLogin", "userName=demo", "PWD=x"} << 0
                                            << "companyid\temail\tUserName\tCompanyName\tCountryID\n";
    QTest::newRow("web-info through its WSDL")
        << QStringList{"--rows", "checkusernotexits", "username=demo"} << 0 << "false";
    QTest::newRow("through the WSDL") << QStringList{"--wsdl", "--rows", "GetStoneFairsReports", "reportCount=1"} << 0
                                      << "ShowID\tRetrospectTitle\tMenu\n";
    QTest::newRow("unknown operation") << QStringList{"GetEverything"} << 2 << "Unknown operation";
    QTest::newRow("unknown parameter") << QStringList{"GetStoneFairs", "count=1"} << 2 << "has no parameter count";
    QTest::newRow("fault") << QStringList{"--namespace", "http://other.test/", "GetStoneFairs"} << 1
                           << "Unknown operation";
}

void TestPortalServices::portalClient()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);

    ServicePortal portal;
    QProcess tool;
    tool.start(QStringLiteral(VARNELLE_PORTAL_CLIENT_EXE),
               QStringList{"--base-url", portal.baseUrl(), "--xml-dir", QStringLiteral(VARNELLE_SOURCE_XML_DIR)} +
                   arguments);
    QVERIFY(tool.waitForFinished(30000));
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    QCOMPARE(tool.exitCode(), exitCode);
    QVERIFY2((exitCode == 0 ? out : err).contains(output), qPrintable(out + err));
}

QTEST_GUILESS_MAIN(TestPortalServices)
#include "TestPortalServices.moc"
