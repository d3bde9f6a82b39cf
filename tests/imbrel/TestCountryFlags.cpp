#include "FileBytes.h"
#include "ImbrelFixtures.h"
#include "LocalPortal.h"
#include "TempProgramFolder.h"

#include "platform/PortalConfig.h"
#include "portal/PortalServer.h"
#include "ui/CommonMethod.h"

#include <QDir>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTest>

#include <memory>

// The start-up flag fetch: the missing flags come from the portal, those on
// disk are left alone, and a failing portal costs no flag file and no error.
class TestCountryFlags : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void fetchesMissingFlags_data();
    void fetchesMissingFlags();
    void errorPageForAFlagIsNotCached();

private:
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<LocalPortal> m_portal;
};

void TestCountryFlags::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    m_portal = std::make_unique<LocalPortal>(*m_folder);
    QVERIFY(m_portal->started());
    for (int n = 0; n < 238; ++n) {
        if (n != 200) // one flag the portal does not have
            QVERIFY(m_portal->publish(QStringLiteral("Images/Country/%1.jpg").arg(n),
                                      Fixtures::jpeg(QColor::fromHsv(n, 200, 200))));
    }
}

void TestCountryFlags::cleanup()
{
    m_portal.reset();
    m_folder.reset();
}

void TestCountryFlags::fetchesMissingFlags_data()
{
    QTest::addColumn<QString>("portal"); // "answers", "refuses", "silent"
    QTest::addColumn<int>("expectedFlags");
    // Flags 3 and 86 are on disk before the call.
    QTest::newRow("portal answers") << "answers" << 237;
    QTest::newRow("portal refuses connections") << "refuses" << 2;
    QTest::newRow("portal never answers") << "silent" << 2;
}

void TestCountryFlags::fetchesMissingFlags()
{
    QFETCH(QString, portal);
    QFETCH(int, expectedFlags);
    const QByteArray own = Fixtures::jpeg(Qt::black);
    QVERIFY(m_folder->write(QStringLiteral("country/3.jpg"), own));
    QVERIFY(m_folder->write(QStringLiteral("country/86.jpg"), own));
    if (portal == QLatin1String("refuses")) {
        // A port that was just free: nobody listens there.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        PortalConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort()));
    } else if (portal == QLatin1String("silent")) {
        m_portal->server()->setBehaviour(QStringLiteral("Images/"), PortalBehaviour::hangUp());
    }

    // A portal that answers gets all the time it needs here (sanitizer builds
    // are slow); the others run against the program's own bound.
    CommonMethod::FetchCountryFlags(portal == QLatin1String("answers") ? 120000 : CommonMethod::FlagFetchBoundMs);

    const QStringList flags = QDir(m_folder->file(QStringLiteral("country"))).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(flags.size(), expectedFlags); // no partial or temporary files either
    QCOMPARE(FileBytes::read(m_folder->file(QStringLiteral("country/3.jpg"))), own);
    QCOMPARE(FileBytes::read(m_folder->file(QStringLiteral("country/86.jpg"))), own);
    if (portal == QLatin1String("answers")) {
        QCOMPARE(FileBytes::read(m_folder->file(QStringLiteral("country/17.jpg"))),
                 Fixtures::jpeg(QColor::fromHsv(17, 200, 200)));
        QVERIFY(!flags.contains(QStringLiteral("200.jpg")));
        for (const ReceivedRequest& request : m_portal->server()->requests()) {
            QVERIFY2(request.path != QLatin1String("/Images/Country/3.jpg") &&
                         request.path != QLatin1String("/Images/Country/86.jpg"),
                     "a flag on disk was asked for");
        }
        // Once all are there, nothing more is asked.
        m_portal->server()->clearRequests();
        QVERIFY(m_folder->write(QStringLiteral("country/200.jpg"), own));
        CommonMethod::FetchCountryFlags();
        QVERIFY(m_portal->server()->requests().isEmpty());
    }
}

void TestCountryFlags::errorPageForAFlagIsNotCached()
{
    // The portal sends an error page with status 200 for one flag.
    m_portal->server()->setBehaviour(
        QStringLiteral("Images/Country/17.jpg"),
        PortalBehaviour::replaceBody("<html><body>Maintenance</body></html>", "text/html; charset=utf-8"));
    CommonMethod::FetchCountryFlags(120000);
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("country/17.jpg"))));
    QVERIFY(QFileInfo::exists(m_folder->file(QStringLiteral("country/18.jpg"))));

    // The next start asks for it again and now gets the picture.
    m_portal->server()->clearBehaviours();
    m_portal->server()->clearRequests();
    CommonMethod::FetchCountryFlags(120000);
    QCOMPARE(FileBytes::read(m_folder->file(QStringLiteral("country/17.jpg"))),
             Fixtures::jpeg(QColor::fromHsv(17, 200, 200)));
}

QTEST_MAIN(TestCountryFlags)
#include "TestCountryFlags.moc"
