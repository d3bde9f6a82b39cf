// The substitute portal as the tests start it: served on 127.0.0.1, named in
// the program folder's portal.ini while it runs, and the folder and the
// program's portal address as they were once it stops.

#include "ClosedPort.h"
#include "FileBytes.h"
#include "LocalPortal.h"
#include "TempProgramFolder.h"

#include "platform/HttpClient.h"
#include "platform/PortalConfig.h"

#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class TestLocalPortal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void servesItsDataFolder();
    void namesItselfInTheProgramFolderWhileItRuns_data();
    void namesItselfInTheProgramFolderWhileItRuns();
    void dropsAnAddressSetWhileItRan();
    void withoutProgramFolderLeavesTheConfigurationAlone();
    void closedPortRefuses();
};

void TestLocalPortal::servesItsDataFolder()
{
    const LocalPortal portal;
    QVERIFY(portal.started());
    QVERIFY(portal.baseUrl().startsWith(QStringLiteral("http://127.0.0.1:%1/").arg(portal.port())));
    QVERIFY(portal.publish(QStringLiteral("Picture/Stone/1B.jpg"), "picture bytes"));
    QCOMPARE(FileBytes::read(portal.dataFile(QStringLiteral("Picture/Stone/1B.jpg"))), QByteArray("picture bytes"));
    const HttpResponse answer = HttpClient::get(QUrl(portal.baseUrl() + QStringLiteral("Picture/Stone/1B.jpg")));
    QVERIFY(answer.ok());
    QCOMPARE(answer.body, QByteArray("picture bytes"));
    QVERIFY(portal.posts().isEmpty());
    HttpClient::post(QUrl(portal.baseUrl() + QStringLiteral("WebService/Any.asmx")), "<call/>", "text/xml");
    QCOMPARE(portal.posts().size(), 1);
    QCOMPARE(portal.posts()[0].body, QByteArray("<call/>"));
}

void TestLocalPortal::namesItselfInTheProgramFolderWhileItRuns_data()
{
    QTest::addColumn<bool>("hadConfiguration");
    QTest::newRow("the folder had a portal.ini") << true;
    QTest::newRow("the folder had none") << false;
}

void TestLocalPortal::namesItselfInTheProgramFolderWhileItRuns()
{
    QFETCH(bool, hadConfiguration);
    TempProgramFolder folder;
    const QString ini = folder.file(QStringLiteral("portal.ini"));
    if (!hadConfiguration) {
        QVERIFY(QFile::remove(ini));
        PortalConfig::reload();
    }
    const std::optional<QByteArray> before =
        hadConfiguration ? std::optional<QByteArray>(FileBytes::read(ini)) : std::nullopt;
    const QString addressBefore = PortalConfig::baseUrl();
    QString address;
    {
        const LocalPortal portal(folder);
        QVERIFY(portal.started());
        address = portal.baseUrl();
        QCOMPARE(PortalConfig::baseUrl(), address);
        QCOMPARE(FileBytes::read(ini), "[Portal]\r\nBaseUrl=" + address.toUtf8() + "\r\n");
        QVERIFY(HttpClient::get(QUrl(PortalConfig::baseUrl() + QStringLiteral("nothing-here"))).transportOk);
    }
    QCOMPARE(QFile::exists(ini), hadConfiguration);
    if (before)
        QCOMPARE(FileBytes::read(ini), *before);
    QCOMPARE(PortalConfig::baseUrl(), addressBefore);
    QVERIFY(PortalConfig::baseUrl() != address);
}

void TestLocalPortal::dropsAnAddressSetWhileItRan()
{
    TempProgramFolder folder;
    const QString addressBefore = PortalConfig::baseUrl();
    {
        const LocalPortal portal(folder);
        QVERIFY(portal.started());
        PortalConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
        QVERIFY(PortalConfig::baseUrl() != portal.baseUrl());
    }
    QCOMPARE(PortalConfig::baseUrl(), addressBefore);
}

void TestLocalPortal::withoutProgramFolderLeavesTheConfigurationAlone()
{
    TempProgramFolder folder;
    const QByteArray before = FileBytes::read(folder.file(QStringLiteral("portal.ini")));
    const QString addressBefore = PortalConfig::baseUrl();
    {
        const LocalPortal portal;
        QVERIFY(portal.started());
        QCOMPARE(PortalConfig::baseUrl(), addressBefore);
    }
    QCOMPARE(FileBytes::read(folder.file(QStringLiteral("portal.ini"))), before);
}

void TestLocalPortal::closedPortRefuses()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, closedPort());
    QVERIFY(!socket.waitForConnected(5000));
    QCOMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);
}

QTEST_GUILESS_MAIN(TestLocalPortal)
#include "TestLocalPortal.moc"
