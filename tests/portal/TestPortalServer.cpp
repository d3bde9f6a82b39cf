// The substitute portal, driven as the client drives it: a real
// QNetworkAccessManager (or a raw socket where the request must be exactly
// as written) against the server on 127.0.0.1 with an ephemeral port.

#include "FileBytes.h"

#include "portal/BehaviourTable.h"
#include "portal/PortalBehaviour.h"
#include "portal/PortalServer.h"
#include "portal/PortalThread.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

Q_DECLARE_METATYPE(PortalBehaviour)

namespace {

struct Fetched
{
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

const char JpegLiteral[] = "\xFF\xD8\xFF\xE0 country flag 3";
const QByteArray JpegBytes(JpegLiteral, sizeof JpegLiteral - 1);
const QByteArray SecretText("outside the data folder");

struct RawAnswer
{
    QByteArray bytes;
    bool closedByServer = false;
};

// Sends bytes exactly as given (and `then` once the first answer bytes
// arrive) and collects everything until the server closes the connection.
// Runs the event loop, so the server may share the thread.
RawAnswer rawExchange(quint16 port, const QByteArray& bytes, const QByteArray& then = {})
{
    QTcpSocket socket;
    RawAnswer answer;
    QByteArray pending = then;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        answer.bytes += socket.readAll();
        if (!pending.isEmpty()) {
            socket.write(pending);
            pending.clear();
        }
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, [&] {
        answer.closedByServer = true;
        loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError error) {
        answer.closedByServer = error == QAbstractSocket::RemoteHostClosedError;
        loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] { socket.write(bytes); });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    socket.connectToHost(QHostAddress::LocalHost, port);
    loop.exec();
    answer.bytes += socket.readAll();
    return answer;
}

int statusOf(const QByteArray& rawAnswer)
{
    // "HTTP/1.1 404 Not Found"
    return rawAnswer.mid(9, 3).toInt();
}

} // namespace

class TestPortalServer final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void servesFiles_data();
    void servesFiles();
    void headAndPostOnFiles();
    void refusesPathsOutsideOrMissing_data();
    void refusesPathsOutsideOrMissing();
    void dataFileTakesPrecedenceOverBuiltInPage();

    void builtInPages_data();
    void builtInPages();

    void faults_data();
    void faults();
    void delayDoesNotHoldUpOtherRequests();
    void resetAnnouncesTheWholeBodyThenCloses();
    void hangLastsUntilServerStops();
    void dripSendsTheBodyInPieces_data();
    void dripSendsTheBodyInPieces();
    void limitedBehaviourThenNormalAnswer();
    void clearBehavioursRestoresNormalAnswers();
    void behaviourKeys_data();
    void behaviourKeys();
    void mostSpecificBehaviourWins();

    void controlPath();
    void controlPathRejects_data();
    void controlPathRejects();

    void requestLog();
    void countsConnections();
    void registeredHandler();

    void rawProtocol_data();
    void rawProtocol();

    void threadServesBlockingClient();
    void manyInstancesStartAndStop();
    void portInUseFails();
    void executable();

private:
    Fetched fetch(const QString& pathOrUrl, const QByteArray& method = "GET", const QByteArray& body = {},
                  const QList<QPair<QByteArray, QByteArray>>& headers = {});
    QString url(const QString& path) const { return m_server->baseUrl() + path; }

    QTemporaryDir m_root; // holds the data folder and a file outside it
    QString m_data;
    std::unique_ptr<PortalServer> m_server; // fresh for each test, on the test's thread
    std::unique_ptr<QNetworkAccessManager> m_nam;
};

void TestPortalServer::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_data = m_root.filePath(QStringLiteral("data"));
    QVERIFY(FileBytes::write(m_root.filePath(QStringLiteral("secret.txt")), SecretText));
    QVERIFY(FileBytes::write(m_data + "/Images/Country/3.jpg", JpegBytes));
    QVERIFY(FileBytes::write(m_data + "/Picture/Nophoto.jpeg", "no photo"));
    QVERIFY(FileBytes::write(m_data + "/Picture/stone.png", "png bytes"));
    QVERIFY(FileBytes::write(m_data + "/Picture/anim.gif", "gif bytes"));
    QVERIFY(FileBytes::write(m_data + "/Varnelle/Software/update.txt", "[update]\r\nversion=2\r\n"));
    QVERIFY(FileBytes::write(m_data + "/Varnelle/Data/Stones.rar", QByteArray("\x00\x01package", 9)));
    QVERIFY(FileBytes::write(m_data + "/XML/answer.xml", "<answer/>"));
    QVERIFY(FileBytes::write(m_data + "/pages/a.htm", "<p>a</p>"));
    QVERIFY(FileBytes::write(m_data + "/pages/b.html", "<p>b</p>"));
    QVERIFY(FileBytes::write(m_data + "/Varnelle/Software/Varnelle.exe", "MZ"));
    QVERIFY(QFile::link(m_root.filePath(QStringLiteral("secret.txt")), m_data + "/link.txt"));
}

void TestPortalServer::init()
{
    m_server = std::make_unique<PortalServer>(m_data);
    QVERIFY(m_server->start());
    QVERIFY(m_server->port() != 0);
    QCOMPARE(m_server->baseUrl(), QStringLiteral("http://127.0.0.1:%1/").arg(m_server->port()));
    m_nam = std::make_unique<QNetworkAccessManager>();
}

void TestPortalServer::cleanup()
{
    m_nam.reset();
    m_server.reset();
}

Fetched TestPortalServer::fetch(const QString& pathOrUrl, const QByteArray& method, const QByteArray& body,
                                const QList<QPair<QByteArray, QByteArray>>& headers)
{
    const QString address = pathOrUrl.startsWith(QLatin1String("http")) ? pathOrUrl : url(pathOrUrl);
    QNetworkRequest request{QUrl(address)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(10000);
    for (const auto& h : headers)
        request.setRawHeader(h.first, h.second);
    QNetworkReply* reply = m_nam->sendCustomRequest(request, method, body);

    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();

    Fetched result;
    result.finished = reply->isFinished();
    result.error = reply->error();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.contentType = reply->rawHeader("Content-Type");
    if (reply->isReadable())
        result.body = reply->readAll();
    reply->abort();
    reply->deleteLater();
    return result;
}

void TestPortalServer::countsConnections()
{
    QCOMPARE(m_server->connectionsAccepted(), 0);
    // One keep-alive client asking five times: one connection.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(fetch(QStringLiteral("Picture/stone.png")).status, 200);
    QCOMPARE(m_server->connectionsAccepted(), 1);
    // Clients that close after each answer: one each.
    for (int i = 0; i < 2; ++i) {
        const RawAnswer raw = rawExchange(m_server->port(), "GET /Picture/stone.png HTTP/1.1\r\nHost: x\r\n"
                                                            "Connection: close\r\n\r\n");
        QCOMPARE(statusOf(raw.bytes), 200);
    }
    QCOMPARE(m_server->connectionsAccepted(), 3);

    // The control path reports it (on the keep-alive client's connection) and resets it.
    const Fetched count = fetch(QStringLiteral("__control/connections"));
    QCOMPARE(QJsonDocument::fromJson(count.body).object().value(QLatin1String("connections")).toInt(), 3);
    const Fetched reset = fetch(QStringLiteral("__control/connections"), "DELETE");
    QCOMPARE(QJsonDocument::fromJson(reset.body).object().value(QLatin1String("connections")).toInt(), 3);
    QCOMPARE(m_server->connectionsAccepted(), 0);
    rawExchange(m_server->port(), "GET /Picture/stone.png HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QCOMPARE(m_server->connectionsAccepted(), 1);
    QCOMPARE(fetch(QStringLiteral("__control/reset"), "POST").status, 200);
    QCOMPARE(m_server->connectionsAccepted(), 0);
}

// ---- files ---------------------------------------------------------------

void TestPortalServer::servesFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");

    QTest::newRow("jpg") << "Images/Country/3.jpg" << JpegBytes << QByteArray("image/jpeg");
    QTest::newRow("jpeg") << "Picture/Nophoto.jpeg" << QByteArray("no photo") << QByteArray("image/jpeg");
    QTest::newRow("png") << "Picture/stone.png" << QByteArray("png bytes") << QByteArray("image/png");
    QTest::newRow("gif") << "Picture/anim.gif" << QByteArray("gif bytes") << QByteArray("image/gif");
    QTest::newRow("txt") << "Varnelle/Software/update.txt" << QByteArray("[update]\r\nversion=2\r\n")
                         << QByteArray("text/plain");
    QTest::newRow("xml") << "XML/answer.xml" << QByteArray("<answer/>") << QByteArray("text/xml");
    QTest::newRow("htm") << "pages/a.htm" << QByteArray("<p>a</p>") << QByteArray("text/html");
    QTest::newRow("html") << "pages/b.html" << QByteArray("<p>b</p>") << QByteArray("text/html");
    QTest::newRow("rar, binary") << "Varnelle/Data/Stones.rar" << QByteArray("\x00\x01package", 9)
                                 << QByteArray("application/x-rar-compressed");
    QTest::newRow("other") << "Varnelle/Software/Varnelle.exe" << QByteArray("MZ")
                           << QByteArray("application/octet-stream");
    QTest::newRow("case of every component") << "images/COUNTRY/3.JPG" << JpegBytes << QByteArray("image/jpeg");
    QTest::newRow("case of the folders") << "VARNELLE/software/update.txt" << QByteArray("[update]\r\nversion=2\r\n")
                                         << QByteArray("text/plain");
    QTest::newRow("doubled slashes") << "/Images//Country/3.jpg" << JpegBytes << QByteArray("image/jpeg");
    QTest::newRow("query ignored") << "Images/Country/3.jpg?v=2" << JpegBytes << QByteArray("image/jpeg");
}

void TestPortalServer::servesFiles()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);

    const Fetched f = fetch(path);
    QCOMPARE(f.error, QNetworkReply::NoError);
    QCOMPARE(f.status, 200);
    QCOMPARE(f.body, body);
    QCOMPARE(f.contentType, contentType);
}

void TestPortalServer::headAndPostOnFiles()
{
    const Fetched head = fetch(QStringLiteral("Images/Country/3.jpg"), "HEAD");
    QCOMPARE(head.status, 200);
    QCOMPARE(head.contentType, QByteArray("image/jpeg"));
    QVERIFY(head.body.isEmpty());

    // The connection stays usable after a HEAD: a body sent with it would have
    // been read as the start of the next answer.
    const Fetched after = fetch(QStringLiteral("Picture/stone.png"));
    QCOMPARE(after.status, 200);
    QCOMPARE(after.body, QByteArray("png bytes"));

    const Fetched post = fetch(QStringLiteral("Images/Country/3.jpg"), "POST", "x");
    QCOMPARE(post.status, 405);
}

void TestPortalServer::refusesPathsOutsideOrMissing_data()
{
    QTest::addColumn<QByteArray>("target");

    QTest::newRow("parent") << QByteArray("/../secret.txt");
    QTest::newRow("parent below a folder") << QByteArray("/Images/../../secret.txt");
    QTest::newRow("encoded parent") << QByteArray("/%2e%2e/secret.txt");
    QTest::newRow("encoded slash and parent") << QByteArray("/Images%2f..%2f..%2fsecret.txt");
    QTest::newRow("backslash parent") << QByteArray("/..%5csecret.txt");
    QTest::newRow("parent that stays inside") << QByteArray("/Images/../Images/Country/3.jpg");
    QTest::newRow("dot") << QByteArray("/./Images/Country/3.jpg");
    QTest::newRow("link out of the folder") << QByteArray("/link.txt");
    QTest::newRow("missing file") << QByteArray("/Images/Country/999.jpg");
    QTest::newRow("missing folder") << QByteArray("/Nothing/3.jpg");
    QTest::newRow("folder") << QByteArray("/Images/Country");
    QTest::newRow("file used as folder") << QByteArray("/Images/Country/3.jpg/x");
}

void TestPortalServer::refusesPathsOutsideOrMissing()
{
    QFETCH(QByteArray, target);

    // A raw request: QUrl would resolve the dots before sending.
    const QByteArray answer =
        rawExchange(m_server->port(), "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
            .bytes;
    QCOMPARE(statusOf(answer), 404);
    QVERIFY(!answer.contains(SecretText));
    QVERIFY(!answer.contains(JpegBytes));
}

void TestPortalServer::dataFileTakesPrecedenceOverBuiltInPage()
{
    QTemporaryDir dir;
    QVERIFY(FileBytes::write(dir.filePath(QStringLiteral("Win/Help.htm")), "<p>published help</p>"));
    PortalServer server(dir.path());
    QVERIFY(server.start());

    const Fetched published = fetch(server.baseUrl() + "win/help.htm");
    QCOMPARE(published.body, QByteArray("<p>published help</p>"));
    const Fetched builtIn = fetch(server.baseUrl() + "win/help_cn.htm");
    QCOMPARE(builtIn.status, 200);
    QVERIFY(QString::fromUtf8(builtIn.body).contains(QStringLiteral("帮助")));
}

// ---- pages ---------------------------------------------------------------

void TestPortalServer::builtInPages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("English help") << "win/help.htm" << QStringList{"Varnelle Help", "Natural Stones"} << QStringList{};
    QTest::newRow("Chinese help, UTF-8") << "win/help_cn.htm"
                                         << QStringList{QStringLiteral("帮助"), QStringLiteral("天然石材"),
                                                        "charset=\"utf-8\""}
                                         << QStringList{};
    QTest::newRow("help, any case") << "WIN/HELP.HTM" << QStringList{"Varnelle Help"} << QStringList{};
    QTest::newRow("registration") << "Main.aspx?pid=Office_Register" << QStringList{"Registration"} << QStringList{};
    QTest::newRow("supplier contact") << "main.aspx?pid=ContactInfo&productid=P-77"
                                      << QStringList{"Supplier Contact", ">P-77<"} << QStringList{};
    QTest::newRow("other page with its parameters")
        << "/Main.aspx?pid=InfoCenterTradeShow&startTime=2024-03-01&endTime=2024-04-01"
        << QStringList{"InfoCenterTradeShow", "startTime = 2024-03-01", "endTime = 2024-04-01"} << QStringList{};
    // The base URL ends in '/', the link text begins with one: two slashes meet.
    QTest::newRow("web login")
        << "/WinLogin.aspx?uid=bob&pwd=S3cr3tPw&url=/main.aspx?pid=OfferSearch&topKeyword=Granite"
        << QStringList{"Logged in as", ">bob<", "main.aspx?pid=OfferSearch&amp;topKeyword=Granite"}
        << QStringList{"S3cr3tPw", "pwd"};
    QTest::newRow("web login, nobody logged in")
        << "/WinLogin.aspx?uid=&pwd=&url=/Main.aspx?pid=Office_Register"
        << QStringList{"Not logged in", "Office_Register"} << QStringList{"Logged in as"};
    QTest::newRow("web login, markup in the user name")
        << "/WinLogin.aspx?uid=%3Cscript%3E&pwd=x1y2z3&url=/" << QStringList{"&lt;script&gt;"}
        << QStringList{"<script>", "x1y2z3"};
    QTest::newRow("web login, Chinese user name")
        << "/winlogin.aspx?uid=%E7%9F%B3%E6%9D%90&pwd=p&url=" << QStringList{QStringLiteral(">石材<")} << QStringList{};
}

void TestPortalServer::builtInPages()
{
    QFETCH(QString, path);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);

    const Fetched f = fetch(path);
    QCOMPARE(f.status, 200);
    QCOMPARE(f.contentType, QByteArray("text/html; charset=utf-8"));
    const QString page = QString::fromUtf8(f.body);
    for (const QString& text : expected)
        QVERIFY2(page.contains(text), qPrintable(text + " missing from " + page));
    for (const QString& text : absent)
        QVERIFY2(!page.contains(text), qPrintable(text + " found in " + page));
}

// ---- misbehaviour --------------------------------------------------------

void TestPortalServer::faults_data()
{
    QTest::addColumn<PortalBehaviour>("behaviour");
    QTest::addColumn<bool>("networkError"); // an error without any HTTP status
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");

    QTest::newRow("drop") << PortalBehaviour::dropConnection() << true << 0 << QByteArray() << QByteArray();
    QTest::newRow("delay, then drop") << [] {
        PortalBehaviour b = PortalBehaviour::dropConnection();
        b.delayMs = 50;
        return b;
    }() << true << 0 << QByteArray() << QByteArray();
    QTest::newRow("404") << PortalBehaviour::httpStatus(404) << false << 404 << QByteArray("404 Not Found\n")
                         << QByteArray("text/plain; charset=utf-8");
    QTest::newRow("500 with a SOAP fault")
        << PortalBehaviour::httpStatus(500, QByteArray("<soap:Fault>broken</soap:Fault>"), "application/soap+xml")
        << false << 500 << QByteArray("<soap:Fault>broken</soap:Fault>") << QByteArray("application/soap+xml");
    QTest::newRow("503 without a body") << PortalBehaviour::httpStatus(503) << false << 503
                                        << QByteArray("503 Service Unavailable\n")
                                        << QByteArray("text/plain; charset=utf-8");
    QTest::newRow("malformed XML") << PortalBehaviour::replaceBody("<root><unclosed>", "text/xml") << false << 200
                                   << QByteArray("<root><unclosed>") << QByteArray("text/xml");
    QTest::newRow("empty body") << PortalBehaviour::replaceBody(QByteArray(), {}) << false << 200 << QByteArray()
                                << QByteArray("text/plain; charset=utf-8");
    QTest::newRow("drip") << PortalBehaviour::drip(4, 5) << false << 200 << JpegBytes << QByteArray("image/jpeg");
    QTest::newRow("drip of a replaced body") <<
        [] {
            PortalBehaviour b = PortalBehaviour::replaceBody("<root>slow</root>", "text/xml");
            b.dripBytes = 3;
            b.dripMs = 5;
            return b;
        }() << false << 200 << QByteArray("<root>slow</root>")
                                             << QByteArray("text/xml");
    QTest::newRow("truncated") << PortalBehaviour::truncate(6) << false << 200 << JpegBytes.left(6)
                               << QByteArray("image/jpeg");
    QTest::newRow("truncated replaced XML") <<
        [] {
            PortalBehaviour b = PortalBehaviour::replaceBody("<root><item/></root>", "text/xml");
            b.truncateBytes = 9;
            return b;
        }() << false << 200 << QByteArray("<root><it")
                                            << QByteArray("text/xml");
    QTest::newRow("reset mid-answer") << PortalBehaviour::resetAfter(5) << true << 200 << QByteArray() << QByteArray();
}

void TestPortalServer::faults()
{
    QFETCH(PortalBehaviour, behaviour);
    QFETCH(bool, networkError);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);

    m_server->setBehaviour(QStringLiteral("Images/Country/3.jpg"), behaviour);
    const Fetched f = fetch(QStringLiteral("Images/Country/3.jpg"));
    QVERIFY(f.finished);
    QCOMPARE(f.status, status);
    if (networkError) {
        QVERIFY(f.error != QNetworkReply::NoError);
        QVERIFY(f.error < QNetworkReply::ContentAccessDenied); // a transport error, not an HTTP one
    } else {
        QCOMPARE(f.body, body);
        QCOMPARE(f.contentType, contentType);
    }

    // Only that path misbehaves.
    const Fetched other = fetch(QStringLiteral("Picture/stone.png"));
    QCOMPARE(other.status, 200);
    QCOMPARE(other.body, QByteArray("png bytes"));
}

void TestPortalServer::delayDoesNotHoldUpOtherRequests()
{
    m_server->setBehaviour(QStringLiteral("Images/Country/3.jpg"), PortalBehaviour::delayed(3000));

    QElapsedTimer clock;
    clock.start();
    QNetworkReply* slow = m_nam->get(QNetworkRequest(QUrl(url(QStringLiteral("Images/Country/3.jpg")))));
    QTRY_COMPARE(m_server->requests().size(), 1); // the delayed request has arrived

    const Fetched fast = fetch(QStringLiteral("Picture/stone.png"));
    QCOMPARE(fast.status, 200);
    QVERIFY2(!slow->isFinished(), "the delayed answer came before the delay or blocked the other request");

    QTRY_VERIFY_WITH_TIMEOUT(slow->isFinished(), 15000);
    QCOMPARE(slow->error(), QNetworkReply::NoError);
    QCOMPARE(slow->readAll(), JpegBytes);
    QVERIFY(clock.elapsed() >= 2500); // loosely: the answer waited
    delete slow;
}

void TestPortalServer::dripSendsTheBodyInPieces_data()
{
    QTest::addColumn<QString>("json"); // empty: set in code
    QTest::newRow("set in code") << QString();
    QTest::newRow("set on the control path") << R"({"path": "Images/", "dripBytes": 1, "dripMs": 20})";
}

void TestPortalServer::dripSendsTheBodyInPieces()
{
    QFETCH(QString, json);
    if (json.isEmpty())
        m_server->setBehaviour(QStringLiteral("Images/"), PortalBehaviour::drip(1, 20));
    else
        QCOMPARE(fetch(QStringLiteral("__control/behaviour"), "POST", json.toUtf8()).status, 200);

    QNetworkReply* reply = m_nam->get(QNetworkRequest(QUrl(url(QStringLiteral("Images/Country/3.jpg")))));
    QByteArray received;
    int pieces = 0;
    connect(reply, &QIODevice::readyRead, this, [&] {
        received += reply->readAll();
        ++pieces;
    });
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 15000);
    received += reply->readAll();
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(received, JpegBytes);
    QVERIFY2(pieces > 1, "the body came at once");
    delete reply;
}

void TestPortalServer::resetAnnouncesTheWholeBodyThenCloses()
{
    // As the control path sets it, so that a driver outside the process gets the same.
    QCOMPARE(fetch(QStringLiteral("__control/behaviour"), "POST",
                   R"({"path": "Images/Country/3.jpg", "resetAfterBytes": 4, "times": 1})")
                 .status,
             200);
    const RawAnswer raw = rawExchange(m_server->port(), "GET /Images/Country/3.jpg HTTP/1.1\r\nHost: h\r\n\r\n");
    QVERIFY(raw.closedByServer);
    QCOMPARE(statusOf(raw.bytes), 200);
    QVERIFY(raw.bytes.contains("Content-Length: " + QByteArray::number(JpegBytes.size()) + "\r\n"));
    const int bodyStart = raw.bytes.indexOf("\r\n\r\n") + 4;
    QCOMPARE(raw.bytes.mid(bodyStart), JpegBytes.left(4)); // the piece, and nothing after it

    // Used up: the next request is answered whole.
    const Fetched after = fetch(QStringLiteral("Images/Country/3.jpg"));
    QCOMPARE(after.status, 200);
    QCOMPARE(after.body, JpegBytes);
}

void TestPortalServer::hangLastsUntilServerStops()
{
    m_server->setBehaviour(QStringLiteral("Varnelle/"), PortalBehaviour::hangUp());
    QNetworkReply* reply = m_nam->get(QNetworkRequest(QUrl(url(QStringLiteral("Varnelle/Data/Stones.rar")))));
    QTRY_COMPARE(m_server->requests().size(), 1);

    // Still unanswered while other requests are served.
    QCOMPARE(fetch(QStringLiteral("Picture/stone.png")).status, 200);
    QTest::qWait(200);
    QVERIFY(!reply->isFinished());

    m_server->stop();
    QVERIFY(!m_server->isListening());
    QTRY_VERIFY(reply->isFinished());
    QVERIFY(reply->error() != QNetworkReply::NoError);
    QVERIFY(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull());
    delete reply;
}

void TestPortalServer::limitedBehaviourThenNormalAnswer()
{
    PortalBehaviour twice = PortalBehaviour::httpStatus(500);
    twice.times = 2;
    m_server->setBehaviour(QStringLiteral("XML/answer.xml"), twice);

    QCOMPARE(fetch(QStringLiteral("XML/answer.xml")).status, 500);
    QCOMPARE(fetch(QStringLiteral("XML/answer.xml")).status, 500);
    const Fetched third = fetch(QStringLiteral("XML/answer.xml"));
    QCOMPARE(third.status, 200);
    QCOMPARE(third.body, QByteArray("<answer/>"));
}

void TestPortalServer::clearBehavioursRestoresNormalAnswers()
{
    m_server->setBehaviour(QStringLiteral("*"), PortalBehaviour::httpStatus(500));
    m_server->setBehaviour(QStringLiteral("XML/answer.xml"), PortalBehaviour::dropConnection());
    QCOMPARE(fetch(QStringLiteral("Picture/stone.png")).status, 500);

    QVERIFY(m_server->removeBehaviour(QStringLiteral("/xml/ANSWER.xml")));
    QCOMPARE(fetch(QStringLiteral("XML/answer.xml")).status, 500); // now under "*"

    m_server->clearBehaviours();
    QCOMPARE(fetch(QStringLiteral("Picture/stone.png")).status, 200);
    QCOMPARE(fetch(QStringLiteral("XML/answer.xml")).body, QByteArray("<answer/>"));
}

void TestPortalServer::behaviourKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("covered");

    QTest::newRow("exact") << "Images/Country/3.jpg"
                           << "/Images/Country/3.jpg" << true;
    QTest::newRow("exact, other case") << "Images/Country/3.jpg"
                                       << "/images/country/3.JPG" << true;
    QTest::newRow("exact, doubled slash") << "/WinLogin.aspx"
                                          << "//WinLogin.aspx" << true;
    QTest::newRow("exact does not cover below") << "Images/Country"
                                                << "/Images/Country/3.jpg" << false;
    QTest::newRow("exact does not cover longer") << "Images/Country/3.jpg"
                                                 << "/Images/Country/3.jpg.bak" << false;
    QTest::newRow("folder covers below") << "Images/Country/"
                                         << "/images/COUNTRY/3.jpg" << true;
    QTest::newRow("folder covers itself") << "Images/Country/"
                                          << "/Images/Country" << true;
    QTest::newRow("folder covers whole components only") << "Images/Country/"
                                                         << "/Images/CountryOld/3.jpg" << false;
    QTest::newRow("folder star") << "Images/*"
                                 << "/Images/Country/3.jpg" << true;
    QTest::newRow("text prefix") << "Images/Country/1*"
                                 << "/Images/Country/12.jpg" << true;
    QTest::newRow("text prefix, other") << "Images/Country/1*"
                                        << "/Images/Country/2.jpg" << false;
    QTest::newRow("star covers all") << "*"
                                     << "/anything/at/all.txt" << true;
    QTest::newRow("unrelated") << "Picture/"
                               << "/Images/Country/3.jpg" << false;
}

void TestPortalServer::behaviourKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, path);
    QFETCH(bool, covered);

    BehaviourTable table;
    table.set(key, PortalBehaviour::httpStatus(418));
    QCOMPARE(table.find(path).has_value(), covered);
}

void TestPortalServer::mostSpecificBehaviourWins()
{
    BehaviourTable table;
    table.set(QStringLiteral("*"), PortalBehaviour::httpStatus(500));
    table.set(QStringLiteral("Images/"), PortalBehaviour::httpStatus(501));
    table.set(QStringLiteral("Images/Country/"), PortalBehaviour::httpStatus(502));
    table.set(QStringLiteral("Images/Country/3.jpg"), PortalBehaviour::httpStatus(503));

    QCOMPARE(table.find(QStringLiteral("/Images/Country/3.jpg"))->status, 503);
    QCOMPARE(table.find(QStringLiteral("/Images/Country/4.jpg"))->status, 502);
    QCOMPARE(table.find(QStringLiteral("/Images/logo.gif"))->status, 501);
    QCOMPARE(table.find(QStringLiteral("/win/help.htm"))->status, 500);

    // Setting a key again replaces its behaviour rather than adding a second one.
    table.set(QStringLiteral("images/country/"), PortalBehaviour::httpStatus(504));
    QCOMPARE(table.find(QStringLiteral("/Images/Country/4.jpg"))->status, 504);
    QVERIFY(table.remove(QStringLiteral("IMAGES/COUNTRY/")));
    QCOMPARE(table.find(QStringLiteral("/Images/Country/4.jpg"))->status, 501);
}

// ---- control path --------------------------------------------------------

void TestPortalServer::controlPath()
{
    const QByteArray json = R"({"path": "Images/", "status": 500, "body": "<broken", "contentType": "text/xml"})";
    const Fetched set =
        fetch(QStringLiteral("__control/behaviour"), "POST", json, {{"Content-Type", "application/json"}});
    QCOMPARE(set.status, 200);

    const Fetched broken = fetch(QStringLiteral("Images/Country/3.jpg?x=1"));
    QCOMPARE(broken.status, 500);
    QCOMPARE(broken.body, QByteArray("<broken"));
    QCOMPARE(broken.contentType, QByteArray("text/xml"));

    // The log, as scripts see it; control requests are not part of it.
    const Fetched log = fetch(QStringLiteral("__control/requests"));
    QCOMPARE(log.status, 200);
    const QJsonArray logged = QJsonDocument::fromJson(log.body).object().value(QLatin1String("requests")).toArray();
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged.at(0).toObject().value(QLatin1String("path")).toString(), QStringLiteral("/Images/Country/3.jpg"));
    QCOMPARE(logged.at(0).toObject().value(QLatin1String("query")).toString(), QStringLiteral("x=1"));
    QCOMPARE(m_server->requests().size(), 1);

    const Fetched removed =
        fetch(QStringLiteral("__control/behaviour"), "POST", R"({"path": "images/", "remove": true})");
    QCOMPARE(QJsonDocument::fromJson(removed.body).object().value(QLatin1String("removed")).toBool(), true);
    QCOMPARE(fetch(QStringLiteral("Images/Country/3.jpg")).status, 200);

    fetch(QStringLiteral("__control/behaviour"), "POST", R"({"path": "*", "drop": true, "delayMs": 10})");
    QVERIFY(fetch(QStringLiteral("Picture/stone.png")).error != QNetworkReply::NoError);

    const Fetched reset = fetch(QStringLiteral("__control/reset"), "POST");
    QCOMPARE(reset.status, 200);
    QVERIFY(m_server->requests().isEmpty());
    QCOMPARE(fetch(QStringLiteral("Picture/stone.png")).status, 200);
}

void TestPortalServer::controlPathRejects_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    QTest::newRow("not JSON") << "__control/behaviour" << QByteArray("POST") << QByteArray("status=500") << 400;
    QTest::newRow("array") << "__control/behaviour" << QByteArray("POST") << QByteArray("[]") << 400;
    QTest::newRow("no path") << "__control/behaviour" << QByteArray("POST") << QByteArray(R"({"status": 500})") << 400;
    QTest::newRow("unknown key") << "__control/behaviour" << QByteArray("POST")
                                 << QByteArray(R"({"path": "x", "stauts": 500})") << 400;
    QTest::newRow("status out of range") << "__control/behaviour" << QByteArray("POST")
                                         << QByteArray(R"({"path": "x", "status": 42})") << 400;
    QTest::newRow("negative delay") << "__control/behaviour" << QByteArray("POST")
                                    << QByteArray(R"({"path": "x", "delayMs": -5})") << 400;
    QTest::newRow("drop not a flag") << "__control/behaviour" << QByteArray("POST")
                                     << QByteArray(R"({"path": "x", "drop": "yes"})") << 400;
    QTest::newRow("negative drip") << "__control/behaviour" << QByteArray("POST")
                                   << QByteArray(R"({"path": "x", "dripBytes": -1, "dripMs": 10})") << 400;
    QTest::newRow("negative truncation") << "__control/behaviour" << QByteArray("POST")
                                         << QByteArray(R"({"path": "x", "truncateBytes": -1})") << 400;
    QTest::newRow("reset as text") << "__control/behaviour" << QByteArray("POST")
                                   << QByteArray(R"({"path": "x", "resetAfterBytes": "5"})") << 400;
    QTest::newRow("GET") << "__control/behaviour" << QByteArray("GET") << QByteArray() << 405;
    QTest::newRow("unknown command") << "__control/explode" << QByteArray("POST") << QByteArray() << 404;
}

void TestPortalServer::controlPathRejects()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, body);
    QFETCH(int, status);

    const Fetched f = fetch(path, method, body);
    QCOMPARE(f.status, status);
    QVERIFY(QJsonDocument::fromJson(f.body).object().contains(QLatin1String("error")));
    // Nothing was set: the portal answers normally.
    QCOMPARE(fetch(QStringLiteral("Images/Country/3.jpg")).status, 200);
}

// ---- request log and handlers -------------------------------------------

void TestPortalServer::requestLog()
{
    // Raw, because QUrl would merge the two slashes that a browser sends.
    rawExchange(m_server->port(),
                "GET //WinLogin.aspx?uid=bob&pwd=pw&url=/main.aspx?pid=X&a=1 HTTP/1.1\r\nConnection: close\r\n\r\n");
    fetch(QStringLiteral("WebService/stonefair.asmx"), "POST", "<Envelope/>",
          {{"Content-Type", "text/xml; charset=utf-8"}, {"SOAPAction", "\"http://example.test/GetFairs\""}});
    fetch(QStringLiteral("Images/Country/%E7%9F%B3.jpg"));

    const QList<ReceivedRequest> log = m_server->requests();
    QCOMPARE(log.size(), 3);

    QCOMPARE(log[0].method, QByteArray("GET"));
    QCOMPARE(log[0].path, QStringLiteral("//WinLogin.aspx")); // as sent
    QCOMPARE(log[0].query, QStringLiteral("uid=bob&pwd=pw&url=/main.aspx?pid=X&a=1"));

    QCOMPARE(log[1].method, QByteArray("POST"));
    QCOMPARE(log[1].path, QStringLiteral("/WebService/stonefair.asmx"));
    QCOMPARE(log[1].body, QByteArray("<Envelope/>"));
    QCOMPARE(log[1].header("soapaction"), QByteArray("\"http://example.test/GetFairs\""));
    QCOMPARE(log[1].header("CONTENT-TYPE"), QByteArray("text/xml; charset=utf-8"));
    QVERIFY(log[1].header("X-Not-Sent").isEmpty());

    QCOMPARE(log[2].path, QStringLiteral("/Images/Country/石.jpg")); // percent-decoded

    m_server->clearRequests();
    QVERIFY(m_server->requests().isEmpty());
}

void TestPortalServer::registeredHandler()
{
    int calls = 0;
    m_server->registerHandler(
        QStringLiteral("WebService/CorvantaService.asmx"), [&calls](const ReceivedRequest& request) {
            ++calls;
            PortalResponse r =
                PortalResponse::make(200, "application/soap+xml; charset=utf-8", "<echo>" + request.body + "</echo>");
            r.headers.append({"X-Method", request.method});
            return r;
        });

    const Fetched answered = fetch(QStringLiteral("/webservice/CORVANTASERVICE.asmx"), "POST", "<Login/>");
    QCOMPARE(answered.status, 200);
    QCOMPARE(answered.body, QByteArray("<echo><Login/></echo>"));
    QCOMPARE(answered.contentType, QByteArray("application/soap+xml; charset=utf-8"));
    QCOMPARE(calls, 1);

    // Behaviours apply before handlers, so services can be made to fail too.
    m_server->setBehaviour(QStringLiteral("WebService/"), PortalBehaviour::httpStatus(500, QByteArray("<Fault/>")));
    QCOMPARE(fetch(QStringLiteral("WebService/CorvantaService.asmx"), "POST", "<Login/>").body, QByteArray("<Fault/>"));
    QCOMPARE(calls, 1);
    m_server->clearBehaviours();

    m_server->unregisterHandler(QStringLiteral("WEBSERVICE/corvantaservice.asmx"));
    QCOMPARE(fetch(QStringLiteral("WebService/CorvantaService.asmx"), "POST", "<Login/>").status, 404);
    QCOMPARE(calls, 1);
}

// ---- protocol details (raw bytes) ---------------------------------------

void TestPortalServer::rawProtocol_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("then");     // sent once the first answer bytes arrive
    QTest::addColumn<QList<int>>("statuses"); // in order
    QTest::addColumn<QByteArrayList>("bodies");

    const QByteArray get = "GET /Picture/stone.png HTTP/1.1\r\nHost: h\r\n\r\n";
    QTest::newRow("pipelined requests answered in order")
        << QByteArray(get + "GET /missing HTTP/1.1\r\nHost: h\r\n\r\n" +
                      "GET /XML/answer.xml HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n")
        << QByteArray() << QList<int>{200, 404, 200} << QByteArrayList{"png bytes", "<answer/>"};
    QTest::newRow("HTTP/1.0 closes after the answer") << QByteArray("GET /Picture/stone.png HTTP/1.0\r\n\r\n")
                                                      << QByteArray() << QList<int>{200} << QByteArrayList{"png bytes"};
    QTest::newRow("chunked body")
        << QByteArray("POST /echo HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                      "5\r\nhello\r\n7;ext=1\r\n, world\r\n0\r\n\r\n")
        << QByteArray() << QList<int>{200} << QByteArrayList{"[hello, world]"};
    QTest::newRow("content length body, then the next request")
        << QByteArray("POST /echo HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\n\r\nabcd" + get.chopped(2) +
                      "Connection: close\r\n\r\n")
        << QByteArray() << QList<int>{200, 200} << QByteArrayList{"[abcd]", "png bytes"};
    QTest::newRow("expect continue")
        << QByteArray("POST /echo HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 2\r\n"
                      "Connection: close\r\n\r\n")
        << QByteArray("ok") << QList<int>{100, 200} << QByteArrayList{"[ok]"};
    QTest::newRow("web login with two slashes")
        << QByteArray("GET //WinLogin.aspx?uid=bob&pwd=pw&url=/Main.aspx?pid=Office_Register HTTP/1.1\r\n"
                      "Host: h\r\nConnection: close\r\n\r\n")
        << QByteArray() << QList<int>{200} << QByteArrayList{">bob<", "Main.aspx?pid=Office_Register"};
    QTest::newRow("malformed request line")
        << QByteArray("HELLO\r\n\r\n") << QByteArray() << QList<int>{400} << QByteArrayList{};
    QTest::newRow("malformed header") << QByteArray("GET / HTTP/1.1\r\nno colon here\r\n\r\n") << QByteArray()
                                      << QList<int>{400} << QByteArrayList{};
}

void TestPortalServer::rawProtocol()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, then);
    QFETCH(QList<int>, statuses);
    QFETCH(QByteArrayList, bodies);

    m_server->registerHandler(QStringLiteral("echo"),
                              [](const ReceivedRequest& r) { return PortalResponse::text(200, '[' + r.body + ']'); });
    const RawAnswer raw = rawExchange(m_server->port(), request, then);
    QVERIFY(raw.closedByServer); // every row ends with a request that closes the connection
    const QByteArray& answer = raw.bytes;

    QList<int> seen;
    int pos = 0;
    while ((pos = answer.indexOf("HTTP/1.1 ", pos)) >= 0) {
        seen.append(answer.mid(pos + 9, 3).toInt());
        pos += 9;
    }
    QCOMPARE(seen, statuses);
    int searchFrom = 0;
    for (const QByteArray& body : bodies) {
        const int at = answer.indexOf(body, searchFrom);
        QVERIFY2(at >= 0, body.constData());
        searchFrom = at + body.size();
    }
}

// ---- threads and lifetime -----------------------------------------------

void TestPortalServer::threadServesBlockingClient()
{
    PortalThread portal(m_data);
    QVERIFY(portal.start());
    QVERIFY(portal.port() != 0);
    QCOMPARE(portal.baseUrl(), QStringLiteral("http://127.0.0.1:%1/").arg(portal.port()));

    // Configured from this thread while the server runs on its own.
    portal.server()->setBehaviour(QStringLiteral("XML/"), PortalBehaviour::httpStatus(500));

    // A client that blocks this thread without an event loop: it only gets
    // its answer if the server runs elsewhere.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, portal.port());
    QVERIFY(socket.waitForConnected(10000));
    socket.write("GET /images/country/3.JPG HTTP/1.1\r\nHost: h\r\n\r\n"
                 "GET /XML/answer.xml HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
        answer += socket.readAll();
    answer += socket.readAll();
    QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.constData());
    QVERIFY(answer.contains(JpegBytes));
    QVERIFY(answer.contains("HTTP/1.1 500 Internal Server Error\r\n"));

    const QList<ReceivedRequest> log = portal.server()->requests();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].path, QStringLiteral("/images/country/3.JPG"));

    // A handler registered from here runs on the portal's thread.
    std::atomic<QThread*> handlerThread{nullptr};
    portal.server()->registerHandler(QStringLiteral("where"), [&handlerThread](const ReceivedRequest&) {
        handlerThread = QThread::currentThread();
        return PortalResponse::text(200, "here");
    });
    QCOMPARE(fetch(portal.baseUrl() + "where").body, QByteArray("here"));
    QVERIFY(handlerThread.load() != nullptr);
    QVERIFY(handlerThread.load() != QThread::currentThread());

    // stop() and start() again on another port.
    portal.stop();
    QCOMPARE(portal.port(), quint16(0));
    QVERIFY(portal.start());
    QCOMPARE(fetch(portal.baseUrl() + "Picture/stone.png").status, 200);
}

void TestPortalServer::manyInstancesStartAndStop()
{
    for (int i = 0; i < 25; ++i) {
        std::unique_ptr<QNetworkReply> hanging;
        std::unique_ptr<QNetworkReply> delayed;
        {
            PortalThread portal(m_data);
            QVERIFY(portal.start());
            // Leave work behind: an unanswered request and a delayed answer.
            portal.server()->setBehaviour(QStringLiteral("Varnelle/"), PortalBehaviour::hangUp());
            portal.server()->setBehaviour(QStringLiteral("XML/"), PortalBehaviour::delayed(60000));
            hanging.reset(m_nam->get(QNetworkRequest(QUrl(portal.baseUrl() + "Varnelle/Data/Stones.rar"))));
            delayed.reset(m_nam->get(QNetworkRequest(QUrl(portal.baseUrl() + "XML/answer.xml"))));
            QCOMPARE(fetch(portal.baseUrl() + "Images/Country/3.jpg").body, JpegBytes);
            QTRY_COMPARE(portal.server()->requests().size(), 3);
        } // stops the server with both requests open, and joins the thread
        QTRY_VERIFY(hanging->isFinished() && delayed->isFinished());
        QVERIFY(hanging->error() != QNetworkReply::NoError);
        QVERIFY(delayed->error() != QNetworkReply::NoError);
    }

    for (int i = 0; i < 25; ++i) {
        PortalServer server(m_data);
        QVERIFY(server.start());
        server.setBehaviour(QStringLiteral("*"), PortalBehaviour::delayed(60000));
        QNetworkReply* reply = m_nam->get(QNetworkRequest(QUrl(server.baseUrl() + "Picture/stone.png")));
        QTRY_COMPARE(server.requests().size(), 1);
        delete reply;
    }

    PortalThread neverStarted(m_data); // destroyed without ever running
}

void TestPortalServer::portInUseFails()
{
    PortalServer second(m_data);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^cannot listen on 127.0.0.1 port")));
    QVERIFY(!second.start(m_server->port()));
    QCOMPARE(second.port(), quint16(0));
    QVERIFY(!second.isListening());
    // The first server is unaffected.
    QCOMPARE(fetch(QStringLiteral("Picture/stone.png")).status, 200);
}

void TestPortalServer::executable()
{
    QProcess process;
    process.setProgram(QStringLiteral(VARNELLE_PORTAL_EXE));
    process.setArguments({QStringLiteral("--data"), m_data, QStringLiteral("--port"), QStringLiteral("0")});
    process.start();
    QVERIFY(process.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 10000);
    const QString line = QString::fromUtf8(process.readLine()).trimmed();
    QVERIFY2(line.startsWith(QLatin1String("Listening on http://127.0.0.1:")), qPrintable(line));
    const QString baseUrl = line.mid(QStringLiteral("Listening on ").size());
    QVERIFY(baseUrl.endsWith(QLatin1Char('/')));
    QVERIFY(QUrl(baseUrl).port() > 0);

    const QByteArray json = R"({"path": "XML/answer.xml", "status": 404})";
    QCOMPARE(fetch(baseUrl + "__control/behaviour", "POST", json).status, 200);
    QCOMPARE(fetch(baseUrl + "Images/Country/3.jpg").body, JpegBytes);
    QCOMPARE(fetch(baseUrl + "XML/answer.xml").status, 404);

#ifdef Q_OS_UNIX
    process.terminate(); // SIGTERM
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
#else
    process.kill();
    process.waitForFinished(10000);
#endif

    // Without a data folder it refuses to start.
    QProcess bad;
    bad.start(QStringLiteral(VARNELLE_PORTAL_EXE), {QStringLiteral("--port"), QStringLiteral("0")});
    QVERIFY(bad.waitForFinished(10000));
    QCOMPARE(bad.exitCode(), 2);
    QVERIFY(bad.readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(TestPortalServer)
#include "TestPortalServer.moc"
