// The outbox against the substitute portal: messages kept while the portal
// cannot be reached go out once it can, in the order written, each at least
// once and at most twice (when the removal after the portal's answer is lost).

#include "ClosedPort.h"
#include "PortalAnswers.h"
#include "ServicePortal.h"
#include "dovra/Dovra.h"
#include "dovra/OutboxStore.h"
#include "platform/Connectivity.h"
#include "platform/HttpClient.h"
#include "platform/PortalConfig.h"
#include "platform/ProgramTexts.h"
#include "portal/services/ServiceTable.h"
#include "services/Outbox.h"
#include "services/OutboxSender.h"
#include "services/PortalCall.h"
#include "services/PortalMessage.h"
#include "services/SoapProxy.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestOutbox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void unreachablePortal_data();
    void unreachablePortal();
    void sentOnceWhenTheConnectionReturns();
    void sentInTheOrderWritten();
    void answeredFailuresKeepTheirPlace_data();
    void answeredFailuresKeepTheirPlace();
    void lostRemovalSendsOnceMoreAtMost();
    void outboxNeverResendsWhatItDelivered();
    void deletedMessageIsNotSent();
    void closingDuringARunIsSafe();

private:
    // The portal's message log: operation and the field that tells messages apart.
    QStringList received(const QString& field) const;
    void makeUnreachable(const QString& how);

    std::unique_ptr<ServicePortal> m_portal;
};

void TestOutbox::init()
{
    m_portal = std::make_unique<ServicePortal>();
    QVERIFY(m_portal->started());
    Connectivity::setOverride(true);
}

void TestOutbox::cleanup()
{
    QTRY_COMPARE_WITH_TIMEOUT(PortalCall::liveCount(), 0, 15000);
    OutboxStore::setRemovalFailsForTests(false);
    Connectivity::setOverride(std::nullopt);
    PortalConfig::setBaseUrl(QString());
    Dovra::closeDatabases();
    m_portal.reset();
}

QStringList TestOutbox::received(const QString& field) const
{
    QStringList list;
    for (const ReceivedMessage& m : m_portal->services().messages())
        list << m.operation + QLatin1Char(':') + m.field(field);
    return list;
}

void TestOutbox::makeUnreachable(const QString& how)
{
    if (how == QLatin1String("refused")) {
        PortalConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
    } else {
        m_portal->setBehaviour(QStringLiteral("WebService/"), PortalBehaviour::hangUp());
        SoapProxy::setDefaultTimeoutMs(300);
    }
}

void TestOutbox::unreachablePortal_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("connection refused") << "refused";
    QTest::newRow("no answer in time") << "silent";
}

// Sending tells an unreachable portal apart; a run stops at it, keeping every
// message in place: the first with its attempt, the rest untried.
void TestOutbox::unreachablePortal()
{
    QFETCH(QString, how);
    makeUnreachable(how);
    QString detail;
    QCOMPARE(PortalMessage::complaint(QStringLiteral("C42"), QStringLiteral("first")).send(nullptr, &detail),
             PortalMessage::Outcome::Unreachable);
    QVERIFY(!detail.isEmpty());

    Outbox::keep(PortalMessage::complaint(QStringLiteral("C42"), QStringLiteral("first")));
    Outbox::keep(PortalMessage::complaint(QStringLiteral("C42"), QStringLiteral("second")));
    const OutboxSender::Report report = OutboxSender::sendWaiting(Dovra::databasePath(1), {}, nullptr);
    QVERIFY(report.unreachable);
    QCOMPARE(report.sent, 0);
    const QList<OutboxEntry> entries = OutboxStore(Dovra::databasePath(1)).entries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].attempts, 1);
    QCOMPARE(entries[0].lastError, ProgramTexts::text(QStringLiteral("ServiceUnreachable")));
    QCOMPARE(entries[1].attempts, 0);
    QVERIFY(m_portal->services().messages().isEmpty());
}

void TestOutbox::sentOnceWhenTheConnectionReturns()
{
    Outbox outbox;
    QSignalSpy changes(&outbox, &Outbox::changed);
    Connectivity::setOverride(false);
    PortalConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
    Outbox::keep(PortalMessage::complaint(QStringLiteral("C42"), QStringLiteral("Where is my order?")));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(outbox.count(), 1);

    // Started while the portal is out of reach: tried, kept.
    outbox.start();
    QVERIFY(outbox.isSending());
    QTRY_VERIFY(!outbox.isSending());
    QCOMPARE(outbox.count(), 1);
    QCOMPARE(outbox.entries().first().attempts, 1);

    // The connection returns, and the portal with it.
    PortalConfig::setBaseUrl(QString());
    Connectivity::setOverride(true);
    QVERIFY(outbox.isSending());
    QTRY_COMPARE(outbox.count(), 0);
    QTRY_VERIFY(!outbox.isSending());
    QCOMPARE(received(QStringLiteral("conect")), QStringList{"ContactUs:Where is my order?"});

    // Later returns of the connection send nothing more.
    Connectivity::setOverride(false);
    Connectivity::setOverride(true);
    outbox.sendNow();
    QVERIFY(!outbox.isSending()); // nothing waits: no run
    QTest::qWait(200);
    QCOMPARE(m_portal->services().messages().size(), 1);
}

void TestOutbox::sentInTheOrderWritten()
{
    Outbox::keep(PortalMessage::complaint(QStringLiteral("C42"), QStringLiteral("one")));
    Outbox::keep(PortalMessage::recommendation(QStringLiteral("{7}"), QStringLiteral("friend@stone.example"),
                                               QStringLiteral("two"), QStringLiteral("Look"), QStringLiteral("B")));
    Outbox::keep({QStringLiteral("WeBuy"), QJsonObject{{QStringLiteral("MaterialID"), QStringLiteral("{7}")},
                                                       {QStringLiteral("companyid"), QStringLiteral("C42")},
                                                       {QStringLiteral("s_content"), QStringLiteral("three")}}});
    Outbox::keep(
        {QStringLiteral("contact_vendor"), QJsonObject{{QStringLiteral("s_companyid"), QStringLiteral("C1002")},
                                                       {QStringLiteral("s_sendcompanyid"), QStringLiteral("C42")},
                                                       {QStringLiteral("s_senduserid"), QStringLiteral("demo")},
                                                       {QStringLiteral("s_title"), QStringLiteral("four")},
                                                       {QStringLiteral("s_content"), QStringLiteral("Price?")},
                                                       {QStringLiteral("s_sourcetype"), 2},
                                                       {QStringLiteral("s_sourceid"), QStringLiteral("P1-1")}}});
    Outbox::keep(PortalMessage::complaint(QStringLiteral("C42"), QStringLiteral("five")));

    const OutboxSender::Report report = OutboxSender::sendWaiting(Dovra::databasePath(1), {}, nullptr);
    QCOMPARE(report.sent, 5);
    QCOMPARE(report.failed, 0);
    QCOMPARE(OutboxStore(Dovra::databasePath(1)).count(), 0);
    const QList<ReceivedMessage> messages = m_portal->services().messages();
    QCOMPARE(messages.size(), 5);
    QCOMPARE(messages[0].field(QStringLiteral("conect")), QStringLiteral("one"));
    QCOMPARE(messages[1].operation, QStringLiteral("InsertEmail"));
    QCOMPARE(messages[1].field(QStringLiteral("s_subject")), QStringLiteral("two"));
    QCOMPARE(messages[1].field(QStringLiteral("flg")), QStringLiteral("B"));
    QCOMPARE(messages[2].operation, QStringLiteral("WeBuy"));
    QCOMPARE(messages[2].field(QStringLiteral("s_content")), QStringLiteral("three"));
    QCOMPARE(messages[3].operation, QStringLiteral("contact_vendor"));
    QCOMPARE(messages[3].field(QStringLiteral("s_title")), QStringLiteral("four"));
    QCOMPARE(messages[3].field(QStringLiteral("s_sourcetype")), QStringLiteral("2"));
    QCOMPARE(messages[4].field(QStringLiteral("conect")), QStringLiteral("five"));
}

void TestOutbox::answeredFailuresKeepTheirPlace_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("refused") << "refused";
    QTest::newRow("SOAP fault") << "fault";
    QTest::newRow("HTTP 500") << "500";
}

// A message the portal answered with a no, a fault or an error stays, with
// the reason; the messages after it still go.
void TestOutbox::answeredFailuresKeepTheirPlace()
{
    QFETCH(QString, answer);
    // The portal refuses an empty complaint.
    Outbox::keep(PortalMessage::complaint(QStringLiteral("C42"), answer == QLatin1String("refused") ? "" : "x"));
    QString expected = ProgramTexts::text(QStringLiteral("OutboxRefused"));
    if (answer == QLatin1String("fault")) {
        // The fault answers the first message only; the portal's service the rest.
        const QString path = QStringLiteral("WebService/WebInfo.asmx");
        const ServiceTable::Service* service = ServiceTable::serviceForPath(path);
        QVERIFY(service);
        PortalServices* services = &m_portal->services();
        const QByteArray fault = PortalAnswers::recorded("fault12.xml");
        auto faults = std::make_shared<int>(1);
        m_portal->server()->registerHandler(path, [=](const ReceivedRequest& request) {
            if (request.method == "POST" && (*faults)-- > 0)
                return PortalResponse::make(500, "application/soap+xml; charset=utf-8", fault);
            return services->answer(*service, request);
        });
        expected = ProgramTexts::text(QStringLiteral("ServiceRefused"))
                       .arg(QStringLiteral("Server was unable to process request. ---> Database is down"));
    } else if (answer == QLatin1String("500")) {
        PortalBehaviour once = PortalBehaviour::httpStatus(500);
        once.times = 1;
        m_portal->setBehaviour(QStringLiteral("WebService/"), once);
        expected = ProgramTexts::text(QStringLiteral("ServiceUnavailable"));
    }
    Outbox::keep(PortalMessage::complaint(QStringLiteral("C42"), QStringLiteral("after")));
    if (answer != QLatin1String("refused"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("A message of the outbox was not sent")));

    const OutboxSender::Report report = OutboxSender::sendWaiting(Dovra::databasePath(1), {}, nullptr);
    QVERIFY(!report.unreachable);
    QCOMPARE(report.failed, 1);
    QCOMPARE(report.sent, 1);
    const QList<OutboxEntry> entries = OutboxStore(Dovra::databasePath(1)).entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].attempts, 1);
    QCOMPARE(entries[0].lastError, expected);
    QCOMPARE(received(QStringLiteral("conect")).last(), QStringLiteral("ContactUs:after"));
}

// The process killed between the portal's success answer and the removal,
// played by a removal that fails: this process never sends the message again,
// the next one (a fresh start) sends it once more and takes it out.
void TestOutbox::lostRemovalSendsOnceMoreAtMost()
{
    Outbox::keep(PortalMessage::complaint(QStringLiteral("C42"), QStringLiteral("only once, please")));
    const QString database = Dovra::databasePath(1);
    OutboxStore::setRemovalFailsForTests(true);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be taken out of the outbox")));
    OutboxSender::Report first = OutboxSender::sendWaiting(database, {}, nullptr);
    QCOMPARE(first.sent, 1);
    QCOMPARE(first.deliveredNotRemoved.size(), 1);
    QCOMPARE(OutboxStore(database).count(), 1);
    QCOMPARE(m_portal->services().messages().size(), 1);

    // The same process: the removal is tried again, the message not sent again.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be taken out of the outbox")));
    const OutboxSender::Report again = OutboxSender::sendWaiting(database, first.deliveredNotRemoved, nullptr);
    QCOMPARE(again.sent, 0);
    QCOMPARE(again.deliveredNotRemoved, first.deliveredNotRemoved);
    QCOMPARE(m_portal->services().messages().size(), 1);

    // The next start knows nothing of it: sent a second time, then removed.
    OutboxStore::setRemovalFailsForTests(false);
    const OutboxSender::Report restart = OutboxSender::sendWaiting(database, {}, nullptr);
    QCOMPARE(restart.sent, 1);
    QVERIFY(restart.deliveredNotRemoved.isEmpty());
    QCOMPARE(OutboxStore(database).count(), 0);
    QCOMPARE(received(QStringLiteral("conect")),
             (QStringList{"ContactUs:only once, please", "ContactUs:only once, please"}));
    OutboxSender::sendWaiting(database, {}, nullptr);
    QCOMPARE(m_portal->services().messages().size(), 2); // twice at most
}

// The program's outbox remembers a delivered message whose removal failed:
// it is not counted or listed as waiting, never sent again, and taken out
// once the database lets it.
void TestOutbox::outboxNeverResendsWhatItDelivered()
{
    Outbox outbox;
    Outbox::keep(PortalMessage::complaint(QStringLiteral("C42"), QStringLiteral("delivered")));
    OutboxStore::setRemovalFailsForTests(true);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be taken out of the outbox")));
    outbox.sendNow();
    QTRY_VERIFY(!outbox.isSending());
    QCOMPARE(m_portal->services().messages().size(), 1);
    QCOMPARE(OutboxStore(Dovra::databasePath(1)).count(), 1); // still in the table
    QCOMPARE(outbox.count(), 0);                              // but not waiting
    QVERIFY(outbox.entries().isEmpty());

    // Another run tries the removal again, and only that.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be taken out of the outbox")));
    outbox.sendNow();
    QVERIFY(outbox.isSending());
    QTRY_VERIFY(!outbox.isSending());
    QCOMPARE(m_portal->services().messages().size(), 1);

    // A message written later still goes; the delivered one does not go again.
    Outbox::keep(PortalMessage::complaint(QStringLiteral("C42"), QStringLiteral("new")));
    OutboxStore::setRemovalFailsForTests(false);
    outbox.sendNow();
    QTRY_VERIFY(!outbox.isSending());
    QCOMPARE(received(QStringLiteral("conect")), (QStringList{"ContactUs:delivered", "ContactUs:new"}));
    QCOMPARE(OutboxStore(Dovra::databasePath(1)).count(), 0);
}

void TestOutbox::deletedMessageIsNotSent()
{
    Outbox outbox;
    Outbox::keep(PortalMessage::complaint(QStringLiteral("C42"), QStringLiteral("keep")));
    Outbox::keep(PortalMessage::complaint(QStringLiteral("C42"), QStringLiteral("delete")));
    QSignalSpy changes(&outbox, &Outbox::changed);
    QVERIFY(outbox.remove(outbox.entries().last().id));
    QCOMPARE(changes.count(), 1);
    outbox.sendNow();
    QTRY_COMPARE(outbox.count(), 0);
    QCOMPARE(received(QStringLiteral("conect")), QStringList{"ContactUs:keep"});
}

// The program ends while a run waits on a silent portal: the run is cancelled
// at once and the message stays for the next start, no attempt counted.
void TestOutbox::closingDuringARunIsSafe()
{
    m_portal->setBehaviour(QStringLiteral("WebService/"), PortalBehaviour::hangUp());
    Outbox::keep(PortalMessage::complaint(QStringLiteral("C42"), QStringLiteral("later")));
    auto outbox = std::make_unique<Outbox>();
    outbox->sendNow();
    QTRY_VERIFY(!m_portal->server()->requests().isEmpty());
    outbox.reset();
    QVERIFY(!Outbox::current());
    QTRY_COMPARE_WITH_TIMEOUT(PortalCall::liveCount(), 0, 5000);
    const QList<OutboxEntry> entries = OutboxStore(Dovra::databasePath(1)).entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].attempts, 0);
}

QTEST_GUILESS_MAIN(TestOutbox)
#include "TestOutbox.moc"
