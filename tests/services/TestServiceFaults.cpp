// Faults and bad answers as a window's call meets them: every misbehaviour of
// the substitute portal raises an error with a readable message, promptly,
// and an https address is verified.

#include "ClosedPort.h"
#include "PortalAnswers.h"
#include "ServicePortal.h"
#include "platform/ClientDataSet.h"
#include "platform/HttpClient.h"
#include "platform/PortalConfig.h"
#include "services/CorvantaServiceSoap.h"
#include "services/SoapError.h"
#include "services/SoapProxy.h"
#include "services/StoneFairSoap.h"
#include "services/TWebServerDone.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <optional>

namespace {

// A one-answer HTTPS server on 127.0.0.1 with the fixture certificate, on its own thread.
class TlsServer final : public QThread
{
public:
    explicit TlsServer(QByteArray answer) : m_answer(std::move(answer)) {}
    ~TlsServer() override
    {
        quit();
        wait();
    }

    quint16 waitForPort()
    {
        while (m_port.load() == 0)
            QThread::msleep(5);
        return m_port.load();
    }

protected:
    void run() override
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(
            QSslCertificate::fromPath(QStringLiteral(VARNELLE_SERVICES_DATA "/tls-cert.pem")).value(0));
        QFile keyFile(QStringLiteral(VARNELLE_SERVICES_DATA "/tls-key.pem"));
        keyFile.open(QIODevice::ReadOnly);
        config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        QSslServer server;
        server.setSslConfiguration(config);
        QObject::connect(&server, &QSslServer::pendingConnectionAvailable, &server, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    const int end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const int lengthAt = buffer->toLower().indexOf("content-length:");
                    const int length = lengthAt < 0
                                           ? 0
                                           : buffer->mid(lengthAt + 15, buffer->indexOf('\r', lengthAt) - lengthAt - 15)
                                                 .trimmed()
                                                 .toInt();
                    if (buffer->size() < end + 4 + length)
                        return;
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\nConnection: close\r\n"
                        "Content-Length: " +
                        QByteArray::number(m_answer.size()) + "\r\n\r\n" + m_answer);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        exec();
    }

private:
    QByteArray m_answer;
    std::atomic<quint16> m_port{0};
};

} // namespace

Q_DECLARE_METATYPE(SoapError::Kind)

class TestServiceFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowCallRaises_data();
    void windowCallRaises();
    void stoneFairFaultInSoap11();
    void httpsIsVerified();
};

void TestServiceFaults::windowCallRaises_data()
{
    QTest::addColumn<QString>("misbehaviour");
    QTest::addColumn<bool>("converted"); // the product window converts inside the call
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("isTransform");
    // Only a portal that could not be reached counts as unreachable: one that
    // answered anything, or took the request and closed, does not.
    QTest::addColumn<bool>("unreachable");

    QTest::newRow("connection refused") << "refused" << true << "failed" << false << true;
    QTest::newRow("no answer") << "hang" << true << "No answer" << false << true;
    QTest::newRow("dropped") << "drop" << true << "failed" << false << false;
    QTest::newRow("HTTP 500") << "500" << true << "HTTP 500" << false << false;
    QTest::newRow("redirect not followed") << "302" << true << "HTTP 302" << false << false;
    QTest::newRow("SOAP fault, HTTP 500") << "fault" << true << "Database is down" << false << false;
    QTest::newRow("SOAP fault, HTTP 400") << "fault400" << true << "Database is down" << false << false;
    QTest::newRow("SOAP fault, HTTP 200, converted") << "fault12" << true << "Database is down" << false << false;
    QTest::newRow("SOAP fault, HTTP 200, not converted") << "fault12" << false << "Database is down" << false << false;
    QTest::newRow("HTTP 400 without a fault") << "400" << true << "HTTP 400" << false << false;
    QTest::newRow("malformed, converted") << "malformed" << true << "not well-formed" << true << false;
    QTest::newRow("malformed, not converted") << "malformed" << false << "not well-formed" << false << false;
    QTest::newRow("answer of another operation") << "login-refused" << true << "does not fit" << true << false;
    QTest::newRow("10 MB answer") << "huge" << true << "larger than" << false << false;
}

void TestServiceFaults::windowCallRaises()
{
    QFETCH(QString, misbehaviour);
    QFETCH(bool, converted);
    QFETCH(QString, message);
    QFETCH(bool, isTransform);
    QFETCH(bool, unreachable);

    ServicePortal portal;
    const QString path = QStringLiteral("WebService/CorvantaService.asmx");
    const QByteArray soap = "application/soap+xml; charset=utf-8";
    if (misbehaviour == QLatin1String("refused"))
        PortalConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
    else if (misbehaviour == QLatin1String("hang"))
        portal.setBehaviour(path, PortalBehaviour::hangUp());
    else if (misbehaviour == QLatin1String("drop"))
        portal.setBehaviour(path, PortalBehaviour::dropConnection());
    else if (misbehaviour == QLatin1String("500"))
        portal.setBehaviour(path, PortalBehaviour::httpStatus(500));
    else if (misbehaviour == QLatin1String("302"))
        portal.setBehaviour(path, PortalBehaviour::httpStatus(302, QByteArray("moved")));
    else if (misbehaviour == QLatin1String("fault"))
        portal.setBehaviour(path, PortalBehaviour::httpStatus(500, PortalAnswers::recorded("fault12.xml"), soap));
    else if (misbehaviour == QLatin1String("fault400"))
        portal.setBehaviour(path, PortalBehaviour::httpStatus(400, PortalAnswers::recorded("fault12.xml"), soap));
    else if (misbehaviour == QLatin1String("400"))
        portal.setBehaviour(path, PortalBehaviour::httpStatus(400, QByteArray("Bad Request")));
    else if (misbehaviour == QLatin1String("huge"))
        portal.setBehaviour(path, PortalBehaviour::replaceBody(QByteArray(10 * 1024 * 1024, 'x'), soap));
    else
        portal.setBehaviour(path, PortalBehaviour::replaceBody(PortalAnswers::recorded(misbehaviour + ".xml"), soap));

    auto rio = std::make_shared<SoapProxy>();
    rio->setTimeoutMs(500);
    const auto service = GetCorvantaServiceSoap(false, QString(), rio);
    ClientDataSet suppliers;
    if (converted)
        AttachResponseHook(*rio, &suppliers, QStringLiteral("Supplier"));
    try {
        service->GetProductList(20, QStringLiteral("G603"), QString());
        QFAIL("the call returned");
    } catch (const SoapError& e) {
        QVERIFY2(!isTransform, qPrintable(e.message()));
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        QCOMPARE(e.unreachable(), unreachable);
        if (misbehaviour.startsWith(QLatin1String("fault"))) // the fault's own reason, as it stands
            QCOMPARE(e.message(), QStringLiteral("Server was unable to process request. ---> Database is down"));
    } catch (const TransformError& e) {
        QVERIFY2(isTransform, qPrintable(e.message()));
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    QVERIFY(!suppliers.isActive());
}

void TestServiceFaults::stoneFairFaultInSoap11()
{
    ServicePortal portal;
    portal.setBehaviour(
        QStringLiteral("webservice/stonefair.asmx"),
        PortalBehaviour::httpStatus(500, PortalAnswers::recorded("fault11.xml"), "text/xml; charset=utf-8"));
    const auto fair = GetStoneFairSoap();
    QVERIFY(fair);
    try {
        fair->GetStoneFairs();
        QFAIL("the fault was not raised");
    } catch (const SoapError& e) {
        QCOMPARE(e.kind(), SoapError::Kind::Fault);
        QCOMPARE(e.message(), QStringLiteral("Fair list unavailable"));
    }
}

void TestServiceFaults::httpsIsVerified()
{
    ServicePortal portal; // for the registration and a program folder
    const QByteArray answer = PortalAnswers::recorded("login-two-rows.xml");
    TlsServer tls(answer);
    tls.start();
    const quint16 port = tls.waitForPort();
    PortalConfig::setBaseUrl(QStringLiteral("https://127.0.0.1:%1/").arg(port));

    // The certificate is not trusted: the call fails, nothing is ignored.
    {
        auto rio = std::make_shared<SoapProxy>();
        ClientDataSet ds;
        AttachResponseHook(*rio, &ds, QStringLiteral("User"));
        try {
            GetCorvantaServiceSoap(false, QString(), rio)
                ->MemberLogin(QStringLiteral("demo"), QStringLiteral("stone2026"));
            QFAIL("an untrusted certificate was accepted");
        } catch (const SoapError& e) {
            QCOMPARE(e.kind(), SoapError::Kind::Transport);
        }
        QVERIFY(!ds.isActive());
    }

    // Trusted: the same call works over https.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificates(QSslCertificate::fromPath(QStringLiteral(VARNELLE_SERVICES_DATA "/tls-cert.pem")));
    QSslConfiguration::setDefaultConfiguration(trusting);
    HttpClient::clearConnections(); // kept connections were set up under the old trust
    auto rio = std::make_shared<SoapProxy>();
    ClientDataSet ds;
    AttachResponseHook(*rio, &ds, QStringLiteral("User"));
    GetCorvantaServiceSoap(false, QString(), rio)->MemberLogin(QStringLiteral("demo"), QStringLiteral("stone2026"));
    QSslConfiguration::setDefaultConfiguration(before);
    QCOMPARE(ds.recordCount(), 2);
}

QTEST_GUILESS_MAIN(TestServiceFaults)
#include "TestServiceFaults.moc"
