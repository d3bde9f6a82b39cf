#include "LocalPortal.h"

#include "platform/HttpClient.h"
#include "portal/PortalServer.h"

#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

class TestHttpClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void answers_data();
    void answers();
    void sendsClientHeaders();
    void followsNoRedirect();
    void timeOutWhenNoAnswer();
    void refusedConnection();
    void oversizedAnswerIsCutOff();
    void cancelFromAnotherThread();
    void worksOnWorkerThreads();
    void refusesNonWebAddresses_data();
    void refusesNonWebAddresses();

private:
    std::unique_ptr<LocalPortal> m_portal;
    QUrl url(const QString& path) const { return QUrl(m_portal->baseUrl() + path); }
};

void TestHttpClient::initTestCase()
{
    m_portal = std::make_unique<LocalPortal>();
    QVERIFY(m_portal->started());
    QVERIFY(m_portal->publish(QStringLiteral("Picture/p1B.jpg"), QByteArray(1000, 'x')));
}

void TestHttpClient::cleanupTestCase()
{
    m_portal.reset();
}

void TestHttpClient::init()
{
    m_portal->server()->clearBehaviours();
    m_portal->server()->clearRequests();
}

void TestHttpClient::answers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("ok");
    QTest::newRow("file") << "Picture/p1B.jpg" << 200 << true;
    QTest::newRow("missing") << "Picture/none.jpg" << 404 << false;
}

void TestHttpClient::answers()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(bool, ok);
    const HttpResponse response = HttpClient::get(url(path));
    QVERIFY(response.transportOk);
    QCOMPARE(response.status, status);
    QCOMPARE(response.ok(), ok);
    QCOMPARE(response.errorText.isEmpty(), ok);
    if (ok)
        QCOMPARE(response.body.size(), 1000);
}

void TestHttpClient::sendsClientHeaders()
{
    HttpRequestOptions options;
    options.bypassCache = true;
    options.headers = {{"SOAPAction", "\"urn:x\""}};
    HttpClient::post(url(QStringLiteral("WebService/x.asmx")), "<a/>", "text/xml; charset=utf-8", options);
    const auto requests = m_portal->server()->requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("POST"));
    QCOMPARE(requests[0].header("User-Agent"), QByteArray(HttpClient::UserAgent));
    QCOMPARE(requests[0].header("Accept"), QByteArray(HttpClient::Accept));
    QCOMPARE(requests[0].header("SOAPAction"), QByteArray("\"urn:x\""));
    QCOMPARE(requests[0].header("Cache-Control"), QByteArray("no-cache"));
    QCOMPARE(requests[0].body, QByteArray("<a/>"));
}

void TestHttpClient::followsNoRedirect()
{
    // A handler that redirects: the 302 is the answer, the target is never asked for.
    m_portal->server()->registerHandler(QStringLiteral("moved.htm"), [](const ReceivedRequest&) {
        PortalResponse r;
        r.status = 302;
        r.headers.append(qMakePair(QByteArray("Location"), QByteArray("/Picture/p1B.jpg")));
        return r;
    });
    const HttpResponse response = HttpClient::get(url(QStringLiteral("moved.htm")));
    m_portal->server()->unregisterHandler(QStringLiteral("moved.htm"));
    QCOMPARE(response.status, 302);
    QCOMPARE(response.header("location"), QByteArray("/Picture/p1B.jpg"));
    QCOMPARE(m_portal->server()->requests().size(), 1);
}

void TestHttpClient::timeOutWhenNoAnswer()
{
    m_portal->server()->setBehaviour(QStringLiteral("Picture/"), PortalBehaviour::hangUp());
    HttpRequestOptions options;
    options.timeoutMs = 300;
    const HttpResponse response = HttpClient::get(url(QStringLiteral("Picture/p1B.jpg")), options);
    QVERIFY(!response.transportOk);
    QCOMPARE(response.status, 0);
    QVERIFY2(response.errorText.contains(QStringLiteral("No answer")), qPrintable(response.errorText));
    QVERIFY(response.unreachable);
}

void TestHttpClient::refusedConnection()
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    const HttpResponse response = HttpClient::get(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort)));
    QVERIFY(!response.transportOk);
    QVERIFY(!response.errorText.isEmpty());
    QVERIFY(response.unreachable);
}

void TestHttpClient::oversizedAnswerIsCutOff()
{
    HttpRequestOptions options;
    options.maxBodyBytes = 100;
    const HttpResponse response = HttpClient::get(url(QStringLiteral("Picture/p1B.jpg")), options);
    QVERIFY(!response.ok());
    QVERIFY(response.body.isEmpty());
    QVERIFY(response.tooLarge);
    QVERIFY(!response.unreachable); // the server answered, too much
    QVERIFY(response.errorText.contains(QStringLiteral("larger than")));
}

void TestHttpClient::cancelFromAnotherThread()
{
    m_portal->server()->setBehaviour(QStringLiteral("Picture/"), PortalBehaviour::hangUp());
    std::atomic_bool cancel{false};
    HttpResponse response;
    QThread* worker = QThread::create([&] {
        HttpRequestOptions options;
        options.timeoutMs = 60000;
        options.cancel = &cancel;
        response = HttpClient::get(url(QStringLiteral("Picture/p1B.jpg")), options);
    });
    worker->start();
    QTRY_COMPARE(m_portal->server()->requests().size(), 1);
    cancel = true;
    QVERIFY(worker->wait(10000));
    delete worker;
    QVERIFY(!response.transportOk);
    QCOMPARE(response.errorText, QStringLiteral("Cancelled"));
    QVERIFY(!response.unreachable); // given up by the caller, not a portal out of reach
}

void TestHttpClient::worksOnWorkerThreads()
{
    std::atomic_int okCount{0};
    QList<QThread*> threads;
    for (int i = 0; i < 8; ++i) {
        threads << QThread::create([&] {
            if (HttpClient::get(url(QStringLiteral("Picture/p1B.jpg"))).ok())
                ++okCount;
        });
        threads.last()->start();
    }
    for (QThread* t : threads) {
        QVERIFY(t->wait(30000));
        delete t;
    }
    QCOMPARE(okCount.load(), 8);
}

void TestHttpClient::refusesNonWebAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("file") << "file:///etc/hostname";
    QTest::newRow("ftp") << "ftp://127.0.0.1/x";
    QTest::newRow("garbage") << "::not a url";
}

void TestHttpClient::refusesNonWebAddresses()
{
    QFETCH(QString, address);
    const HttpResponse response = HttpClient::get(QUrl(address));
    QVERIFY(!response.transportOk);
    QVERIFY(response.errorText.startsWith(QStringLiteral("Invalid address")));
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "TestHttpClient.moc"
