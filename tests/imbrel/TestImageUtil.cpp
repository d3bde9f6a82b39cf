#include "FileBytes.h"
#include "ImbrelFixtures.h"
#include "LocalPortal.h"
#include "TempProgramFolder.h"

#include "imbrel/ImageUtil.h"
#include "imbrel/Imbrel.h"
#include "platform/ClientDataSet.h"
#include "platform/PortalConfig.h"
#include "portal/PortalServer.h"

#include <QDir>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(PortalBehaviour)

using Fixtures::ImbrelMessages;

// The image functions: names and places of pictures, decoding, the picture
// column, and SaveImage against the substitute portal.
class TestImageUtil : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void bigPicToSmall_data();
    void bigPicToSmall();
    void getFileName_data();
    void getFileName();
    void namesThatStayInside_data();
    void namesThatStayInside();
    void changeToJpg_data();
    void changeToJpg();
    void changeToJpgRaisesForUnreadable_data();
    void changeToJpgRaisesForUnreadable();
    void savePictureOfEmptyHolder();
    void pictureColumnAddedOnce();

    void checkUrl_data();
    void checkUrl();
    void saveImage_data();
    void saveImage();
    void saveImageRetriesAfterFailedTransfer();
    void saveImageWithoutAnAnswerIsNotRetried_data();
    void saveImageWithoutAnAnswerIsNotRetried();
    void saveImageRaisesAfterSixFailedAttempts_data();
    void saveImageKeepsWhatIsNoPictureOutOfTheCache_data();
    void saveImageKeepsWhatIsNoPictureOutOfTheCache();
    void saveImageRaisesAfterSixFailedAttempts();

private:
    int countOf(const QByteArray& method, const QString& path) const;
    QStringList filesIn(const QString& folder) const;

    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<LocalPortal> m_portal;
    const QByteArray m_red = Fixtures::jpeg(Qt::red);
};

void TestImageUtil::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    m_portal = std::make_unique<LocalPortal>(*m_folder);
    QVERIFY(m_portal->started());
    QVERIFY(m_portal->publish(QStringLiteral("Picture/Stone/p1.jpg"), m_red));
}

void TestImageUtil::cleanup()
{
    m_portal.reset();
    m_folder.reset();
}

int TestImageUtil::countOf(const QByteArray& method, const QString& path) const
{
    int n = 0;
    for (const ReceivedRequest& request : m_portal->server()->requests())
        n += (request.method == method && request.path == path) ? 1 : 0;
    return n;
}

QStringList TestImageUtil::filesIn(const QString& folder) const
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

void TestImageUtil::bigPicToSmall_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upper-case B before the dot") << "Picture/Stone/p12B.jpg"
                                                 << "Picture/Stone/p12S.jpg";
    QTest::newRow("lower-case b kept") << "Picture/Stone/p12b.jpg"
                                       << "Picture/Stone/p12b.jpg";
    QTest::newRow("only before the last dot") << "a/xB.yB.jpg"
                                              << "a/xB.yS.jpg";
    QTest::newRow("B elsewhere kept") << "Picture/B/Bp.jpg"
                                      << "Picture/B/Bp.jpg";
    QTest::newRow("no dot") << "Picture/pB"
                            << "Picture/pB";
    QTest::newRow("dot first") << ".jpg"
                               << ".jpg";
    QTest::newRow("empty") << ""
                           << "";
}

void TestImageUtil::bigPicToSmall()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(ImageUtil::BigPicToSmall(input), expected);
}

void TestImageUtil::getFileName_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("path") << "Picture/Stone/p12S.jpg"
                          << "p12S.jpg";
    QTest::newRow("no slash") << "p12S.jpg"
                              << "p12S.jpg";
    QTest::newRow("ends in slash") << "Picture/Stone/"
                                   << "";
    QTest::newRow("backslash is no separator") << "Picture\\p.jpg"
                                               << "Picture\\p.jpg";
    QTest::newRow("empty") << ""
                           << "";
}

void TestImageUtil::getFileName()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(ImageUtil::GetFileName(input), expected);
}

void TestImageUtil::namesThatStayInside_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plainFileName");
    QTest::addColumn<bool>("portalRelative");
    QTest::newRow("file name") << "p12S.jpg" << true << true;
    QTest::newRow("portal path") << "Picture/Stone/p12S.jpg" << false << true;
    QTest::newRow("dot dot") << ".." << false << false;
    QTest::newRow("dot dot inside") << "Picture/../../etc/passwd" << false << false;
    QTest::newRow("backslash") << "Picture\\..\\x.jpg" << false << false;
    QTest::newRow("absolute") << "/etc/passwd" << false << false;
    QTest::newRow("drive") << "C:x.jpg" << false << false;
    QTest::newRow("scheme") << "http://elsewhere/x.jpg" << false << false;
    QTest::newRow("control character") << QStringLiteral("a\nb.jpg") << false << false;
    QTest::newRow("empty") << "" << false << true;
}

void TestImageUtil::namesThatStayInside()
{
    QFETCH(QString, text);
    QFETCH(bool, plainFileName);
    QFETCH(bool, portalRelative);
    QCOMPARE(ImageUtil::IsPlainFileName(text), plainFileName);
    QCOMPARE(ImageUtil::IsPortalRelativePath(text), portalRelative);
}

void TestImageUtil::changeToJpg_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("keepsBytes");
    QTest::newRow("jpeg keeps its bytes") << "a.jpg" << m_red << true;
    QTest::newRow("bitmap named .jpg") << "b.jpg" << Fixtures::picture(Qt::green, "BMP") << false;
    QTest::newRow("bitmap") << "c.bmp" << Fixtures::picture(Qt::blue, "BMP") << false;
    QTest::newRow("gif") << "d.gif" << Fixtures::redGif() << false;
}

void TestImageUtil::changeToJpg()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(bool, keepsBytes);
    const QString path = m_folder->file(fileName);
    QVERIFY(!QImage::fromData(content).isNull());
    QVERIFY(FileBytes::write(path, content));
    const std::optional<JpegPicture> picture = ImageUtil::ChangeToJpg(path);
    QVERIFY(picture.has_value());
    QVERIFY(!ImageUtil::IsPictureEmpty(&*picture));
    QCOMPARE(picture->data == content, keepsBytes);
    QImage decoded;
    QVERIFY(decoded.loadFromData(picture->data, "JPEG"));
    const QImage original = QImage::fromData(content);
    QCOMPARE(decoded.size(), original.size());
    // JPEG is lossy: the colour survives within a small distance.
    const QColor got = decoded.pixelColor(0, 0), want = original.pixelColor(0, 0);
    QVERIFY2(qAbs(got.red() - want.red()) < 24 && qAbs(got.green() - want.green()) < 24 &&
                 qAbs(got.blue() - want.blue()) < 24,
             qPrintable(got.name() + QLatin1Char(' ') + want.name()));
}

void TestImageUtil::changeToJpgRaisesForUnreadable_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not a picture") << "bad.jpg" << QByteArray("<html>not found</html>");
    QTest::newRow("png is none of the three") << "e.png" << Fixtures::picture(Qt::red, "PNG");
    QTest::newRow("missing file") << "missing.jpg" << QByteArray();
}

void TestImageUtil::changeToJpgRaisesForUnreadable()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    if (!content.isEmpty())
        QVERIFY(FileBytes::write(m_folder->file(fileName), content));
    QVERIFY_THROWS_EXCEPTION(Exception, ImageUtil::ChangeToJpg(m_folder->file(fileName)));
}

void TestImageUtil::savePictureOfEmptyHolder()
{
    QVERIFY(FileBytes::write(m_folder->file(QStringLiteral("noextension")), m_red));
    QVERIFY(!ImageUtil::ChangeToJpg(m_folder->file(QStringLiteral("noextension"))).has_value());

    QByteArray value("left over");
    ImageUtil::SavePicture(nullptr, value);
    QVERIFY(value.isEmpty());
    const JpegPicture empty;
    QVERIFY(ImageUtil::IsPictureEmpty(&empty));
    const JpegPicture red{m_red};
    ImageUtil::SavePicture(&red, value);
    QCOMPARE(value, m_red);
}

void TestImageUtil::pictureColumnAddedOnce()
{
    ClientDataSet ds;
    ds.addField(QStringLiteral("Name"), FieldType::String, 20);
    ds.addField(QStringLiteral("Pic"), FieldType::String, 80);
    ds.createDataSet();
    for (const char* name : {"Nero", "Bianco"}) {
        ds.append();
        ds.setValue(QStringLiteral("Name"), QString::fromLatin1(name));
        ds.setValue(QStringLiteral("Pic"), QStringLiteral("Picture/%1B.jpg").arg(QLatin1String(name)));
        ds.post();
    }
    ImageUtil::SetDstAllFieldCanEdit(ds, QStringLiteral("Pic"));
    ImageUtil::SetDstAllFieldCanEdit(ds, QStringLiteral("Pic"));

    QCOMPARE(ds.fieldCount(), 3);
    QCOMPARE(ds.fieldDefs().last().name, QStringLiteral("Pic_Pic"));
    QCOMPARE(ds.fieldDefs().last().type, FieldType::Graphic);
    QCOMPARE(ds.fieldDefs()[1], (FieldDef{QStringLiteral("Pic"), FieldType::String, 80}));
    QCOMPARE(ds.recordCount(), 2);
    QCOMPARE(ds.textAt(1, 0), QStringLiteral("Bianco"));
    QCOMPARE(ds.textAt(1, 1), QStringLiteral("Picture/BiancoB.jpg"));
    QVERIFY(ds.valueAt(1, 2).isNull());
    QCOMPARE(ds.changeCount(), 0); // rebuilt records count as unchanged
}

void TestImageUtil::checkUrl_data()
{
    QTest::addColumn<int>("status"); // 0 = normal answer, -1 = dropped connection
    QTest::addColumn<bool>("expected");
    QTest::newRow("200") << 0 << true;
    QTest::newRow("302") << 302 << true;
    QTest::newRow("404") << 404 << false;
    QTest::newRow("500") << 500 << false;
    QTest::newRow("dropped") << -1 << false;
}

void TestImageUtil::checkUrl()
{
    QFETCH(int, status);
    QFETCH(bool, expected);
    const QString path = QStringLiteral("Picture/Stone/p1.jpg");
    if (status > 0)
        m_portal->server()->setBehaviour(path, PortalBehaviour::httpStatus(status));
    else if (status < 0)
        m_portal->server()->setBehaviour(path, PortalBehaviour::dropConnection());
    QCOMPARE(ImageUtil::CheckUrl(m_portal->baseUrl() + path), expected);
    // Without a scheme "http://" is put in front.
    QCOMPARE(ImageUtil::CheckUrl(m_portal->baseUrl().mid(7) + path), expected);
    const QList<ReceivedRequest> requests = m_portal->server()->requests();
    QVERIFY(!requests.isEmpty());
    QCOMPARE(requests.first().header("Cache-Control"), QByteArray("no-cache"));
}

void TestImageUtil::saveImage_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("writtenName"); // empty = nothing written
    QTest::addColumn<int>("getRequests");
    QTest::addColumn<QString>("exitName");
    const QString url = QStringLiteral("Picture/Stone/p1.jpg");
    QTest::newRow("name without extension") << url << "p1" << false << true << "p1.jpg" << 1 << "p1";
    QTest::newRow("extension replaced") << url << "p1.gif" << false << true << "p1.jpg" << 1 << "p1";
    QTest::newRow("existing file") << url << "p1" << true << false << "" << 0 << "p1";
    QTest::newRow("not found") << "Picture/Stone/none.jpg"
                               << "none" << false << false << "" << 1 << "none";
    QTest::newRow("name with a slash") << url << "../p1" << false << false << "" << 0 << "../p1";
    QTest::newRow("address going up") << "Picture/../../p1.jpg"
                                      << "p1" << false << false << "" << 0 << "p1";
    QTest::newRow("absolute address") << "/Picture/Stone/p1.jpg"
                                      << "p1" << false << false << "" << 0 << "p1";
}

void TestImageUtil::saveImage()
{
    QFETCH(QString, url);
    QFETCH(QString, fieldName);
    QFETCH(bool, existing);
    QFETCH(bool, expected);
    QFETCH(QString, writtenName);
    QFETCH(int, getRequests);
    QFETCH(QString, exitName);
    const QString folder = m_folder->file(QStringLiteral("picture/"));
    const QByteArray old("an older picture");
    if (existing)
        QVERIFY(FileBytes::write(folder + QStringLiteral("p1.jpg"), old));

    ImbrelMessages messages;
    QCOMPARE(SaveImage(url, folder, fieldName), expected);

    // One round trip: the GET's own status is the address check, without a HEAD first.
    const QString requested = QLatin1Char('/') + (url.startsWith(QLatin1Char('/')) ? url.mid(1) : url);
    QCOMPARE(countOf("GET", requested), getRequests);
    QCOMPARE(m_portal->server()->requests().size(), getRequests);
    QCOMPARE(messages.countStartingWith(QStringLiteral("Oskelt")), 0);
    QCOMPARE(messages.count(QStringLiteral("Exit Imbrel.dll::SaveImage FileName:") + exitName), 1);
    if (writtenName.isEmpty()) {
        QCOMPARE(filesIn(folder), existing ? QStringList{QStringLiteral("p1.jpg")} : QStringList());
        if (existing)
            QCOMPARE(FileBytes::read(folder + QStringLiteral("p1.jpg")), old);
    } else {
        QCOMPARE(filesIn(folder), QStringList{writtenName});
        QCOMPARE(FileBytes::read(folder + writtenName), m_red);
    }
    // Nothing beside the folder (portal.ini is the test's own).
    QCOMPARE(filesIn(m_folder->path()).filter(QStringLiteral(".jpg")), QStringList());
}

void TestImageUtil::saveImageRetriesAfterFailedTransfer()
{
    // The first answer's status line arrives (the address answers), then the
    // connection closes before the promised body; the second transfer is whole.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    int gets = 0;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                if (!socket->readAll().startsWith("GET "))
                    return;
                ++gets;
                if (gets == 1) {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 5000\r\n\r\nabc");
                    socket->flush();
                    socket->disconnectFromHost();
                } else {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                                  QByteArray::number(m_red.size()) + "\r\n\r\n" + m_red);
                }
            });
        }
    });
    PortalConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
    const QString folder = m_folder->file(QStringLiteral("picture/"));
    ImbrelMessages messages;
    QVERIFY(SaveImage(QStringLiteral("Picture/Stone/late.jpg"), folder, QStringLiteral("late")));
    QCOMPARE(messages.count(QStringLiteral("Oskelt1")), 1);
    QCOMPARE(messages.countStartingWith(QStringLiteral("Oskelt")), 1);
    QCOMPARE(gets, 2);
    QCOMPARE(filesIn(folder), QStringList{QStringLiteral("late.jpg")});
    QCOMPARE(FileBytes::read(folder + QStringLiteral("late.jpg")), m_red); // exactly one copy
}

void TestImageUtil::saveImageWithoutAnAnswerIsNotRetried_data()
{
    QTest::addColumn<PortalBehaviour>("answer");
    QTest::newRow("no answer in time") << PortalBehaviour::delayed(3000);
    QTest::newRow("server error") << PortalBehaviour::httpStatus(500);
    QTest::newRow("not found") << PortalBehaviour::httpStatus(404);
}

void TestImageUtil::saveImageWithoutAnAnswerIsNotRetried()
{
    // No status, or one other than 200 or 302: the address does not answer,
    // as a failed check; nothing is written and the next set asks again.
    QFETCH(PortalBehaviour, answer);
    const QString path = QStringLiteral("Picture/Stone/p1.jpg");
    answer.times = 1;
    m_portal->server()->setBehaviour(path, answer);
    const QString folder = m_folder->file(QStringLiteral("picture/"));
    ImbrelMessages messages;
    SaveImageLimits limits;
    limits.timeoutMs = 1000;
    QVERIFY(!SaveImage(path, folder, QStringLiteral("p1"), limits));
    QCOMPARE(messages.countStartingWith(QStringLiteral("Oskelt")), 0);
    QCOMPARE(countOf("GET", QLatin1Char('/') + path), 1);
    QCOMPARE(filesIn(folder), QStringList());
    QVERIFY(SaveImage(path, folder, QStringLiteral("p1"), limits));
    QCOMPARE(FileBytes::read(folder + QStringLiteral("p1.jpg")), m_red);
}

void TestImageUtil::saveImageRaisesAfterSixFailedAttempts_data()
{
    // A redirect passes the address check but is not followed: every attempt fails.
    QTest::addColumn<int>("getStatus");
    QTest::newRow("redirect is not followed") << 302;
}

void TestImageUtil::saveImageRaisesAfterSixFailedAttempts()
{
    QFETCH(int, getStatus);
    const QString path = QStringLiteral("Picture/Stone/fail.jpg");
    m_portal->server()->registerHandler(path, [getStatus](const ReceivedRequest&) {
        PortalResponse response = PortalResponse::forStatus(getStatus);
        if (getStatus == 302)
            response.headers.append(qMakePair(QByteArray("Location"), QByteArray("/Picture/Stone/p1.jpg")));
        return response;
    });
    const QString folder = m_folder->file(QStringLiteral("picture/"));
    ImbrelMessages messages;
    QVERIFY_THROWS_EXCEPTION(Exception, SaveImage(path, folder, QStringLiteral("fail")));
    for (int i = 1; i <= 5; ++i)
        QCOMPARE(messages.count(QStringLiteral("Oskelt%1").arg(i)), 1);
    QCOMPARE(messages.countStartingWith(QStringLiteral("Oskelt")), 5);
    QCOMPARE(countOf("GET", QLatin1Char('/') + path), 6);
    QCOMPARE(countOf("GET", QStringLiteral("/Picture/Stone/p1.jpg")), 0);
    QCOMPARE(messages.count(QStringLiteral("Exit Imbrel.dll::SaveImage FileName:fail")), 1);
    QCOMPARE(filesIn(folder), QStringList()); // no partial or temporary file left
}

void TestImageUtil::saveImageKeepsWhatIsNoPictureOutOfTheCache_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::newRow("an error page sent with 200")
        << QByteArray("<html><body>Server busy</body></html>") << QByteArray("text/html; charset=utf-8");
    QTest::newRow("an answer over 8 MB") << QByteArray(8 * 1024 * 1024 + 1, 'x') << QByteArray("image/jpeg");
}

void TestImageUtil::saveImageKeepsWhatIsNoPictureOutOfTheCache()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    const QString path = QStringLiteral("Picture/Stone/p1.jpg");
    m_portal->server()->setBehaviour(path, PortalBehaviour::replaceBody(body, contentType));
    const QString folder = m_folder->file(QStringLiteral("picture/"));
    QVERIFY(!SaveImage(path, folder, QStringLiteral("p1")));
    QCOMPARE(filesIn(folder), QStringList());             // nothing cached, no partial file
    QCOMPARE(countOf("GET", QLatin1Char('/') + path), 1); // refused at once, not retried
    // The portal answers properly again: the next call asks again and caches the picture.
    m_portal->server()->clearBehaviours();
    QVERIFY(SaveImage(path, folder, QStringLiteral("p1")));
    QCOMPARE(FileBytes::read(folder + QStringLiteral("p1.jpg")), m_red);
}

QTEST_MAIN(TestImageUtil)
#include "TestImageUtil.moc"
