#include "ImbrelFixtures.h"
#include "LocalPortal.h"
#include "TempProgramFolder.h"

#include "imbrel/Imbrel.h"
#include "imbrel/Mothe.h"
#include "imbrel/PicSetDownloadPool.h"
#include "platform/ClientDataSet.h"
#include "portal/PortalServer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <memory>

namespace {

const char* const EndOfApplicationArgument = "--end-of-application";

// A page of records, one picture reference each ("Picture/<folder>/<name>.jpg").
std::unique_ptr<ClientDataSet> page(const QStringList& references)
{
    auto ds = std::make_unique<ClientDataSet>();
    ds->addField(QStringLiteral("Name"), FieldType::String, 40);
    ds->addField(QStringLiteral("Pic"), FieldType::String, 80);
    ds->createDataSet();
    for (const QString& reference : references) {
        ds->append();
        ds->setValue(0, reference.section(QLatin1Char('/'), -1));
        ds->setValue(1, reference);
        ds->post();
    }
    ds->mergeChangeLog();
    return ds;
}

QByteArray pictureAt(ClientDataSet& ds, int row)
{
    const int column = ds.fieldIndex(QStringLiteral("Pic_Pic"));
    return column < 0 ? QByteArray() : ds.valueAt(row, column).toByteArray();
}

QByteArray colour(int i)
{
    return Fixtures::jpeg(QColor::fromHsv((i * 37) % 360, 200, 200));
}

// The child process of endOfApplicationEndsTheDownloadThreads: downloads hang
// on the portal when the application object goes. 0 when every thread of the
// library has ended with it.
int endOfApplication(int argc, char** argv)
{
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    TempProgramFolder folder;
    LocalPortal portal(folder);
    if (!portal.started())
        return 3;
    portal.server()->setBehaviour(QStringLiteral("Picture/"), PortalBehaviour::hangUp());
    PicSetDownloadPool::instance().setThreadLimit(2);
    auto ds = page({QStringLiteral("Picture/Stone/a.jpg"), QStringLiteral("Picture/Stone/b.jpg"),
                    QStringLiteral("Picture/Stone/c.jpg")});
    PicCdsSet(ds.get(), QStringLiteral("Pic"), nullptr, true, nullptr);
    QElapsedTimer clock;
    clock.start();
    while (portal.server()->requests().size() < 2 && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (portal.server()->requests().size() != 2 || PicSetDownloadPool::instance().threadCount() != 2)
        return 4;
    app.reset(); // the portal still holds both transfers open
    return Imbrel::liveThreadCount() == 0 && PicSetDownloadPool::instance().threadCount() == 0 ? 0 : 5;
}

} // namespace

// The download pool under the picture sets: its threads and their
// connections serve one set after another, a set that ends takes its
// downloads with it, and the end of the program ends the threads.
class TestPicSetDownloadPool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void tenPicturesThenTenMoreReuseThreadsAndConnections();
    void endedSetLeavesNothingToTheNext();
    void stopAllWhileDownloadsRunAndWait();
    void endOfApplicationEndsTheDownloadThreads();

private:
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<LocalPortal> m_portal;
    const QByteArray m_nophoto = Fixtures::jpeg(Qt::gray);
};

void TestPicSetDownloadPool::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    QVERIFY(m_folder->write(QStringLiteral("picture/Nophoto.jpg"), m_nophoto));
    m_portal = std::make_unique<LocalPortal>(*m_folder);
    QVERIFY(m_portal->started());
    // Every test starts from a pool without threads.
    QVERIFY(PicSetDownloadPool::instance().stop(QDeadlineTimer(10000)));
}

void TestPicSetDownloadPool::cleanup()
{
    CheckThreadFreed();
    QTRY_COMPARE_WITH_TIMEOUT(Imbrel::liveThreadCount(), 0, 15000);
    QVERIFY(PicSetDownloadPool::instance().stop(QDeadlineTimer(10000)));
    PicSetDownloadPool::instance().setThreadLimit(0);
    m_portal.reset();
    m_folder.reset();
}

void TestPicSetDownloadPool::tenPicturesThenTenMoreReuseThreadsAndConnections()
{
    QStringList first, second;
    for (int i = 0; i < 20; ++i) {
        QVERIFY(m_portal->publish(QStringLiteral("Picture/Stone/p%1.jpg").arg(i), colour(i)));
        (i < 10 ? first : second) << QStringLiteral("Picture/Stone/p%1.jpg").arg(i);
    }
    // Slow answers keep a page's ten downloads in flight together.
    m_portal->server()->setBehaviour(QStringLiteral("Picture/"), PortalBehaviour::delayed(500));
    PicSetDownloadPool& pool = PicSetDownloadPool::instance();
    const int madeBefore = pool.threadsMade();
    m_portal->server()->resetConnectionCount();

    auto one = page(first);
    bool oneDone = false;
    PicCdsSet(one.get(), QStringLiteral("Pic"), nullptr, true, &oneDone);
    QTRY_VERIFY_WITH_TIMEOUT(oneDone, 15000);
    for (int row = 0; row < 10; ++row)
        QCOMPARE(pictureAt(*one, row), colour(row));
    QCOMPARE(pool.threadsMade() - madeBefore, 10);
    QCOMPARE(m_portal->server()->connectionsAccepted(), 10);
    QTRY_COMPARE(Imbrel::liveThreadCount(), 0);
    QCOMPARE(pool.threadCount(), 10); // idle between sets, not counted as live

    auto two = page(second);
    bool twoDone = false;
    PicCdsSet(two.get(), QStringLiteral("Pic"), nullptr, true, &twoDone);
    QTRY_VERIFY_WITH_TIMEOUT(twoDone, 15000);
    for (int row = 0; row < 10; ++row)
        QCOMPARE(pictureAt(*two, row), colour(10 + row));
    // The same threads over the connections they kept.
    QCOMPARE(pool.threadsMade() - madeBefore, 10);
    QCOMPARE(pool.threadCount(), 10);
    QCOMPARE(m_portal->server()->connectionsAccepted(), 10);
    QCOMPARE(m_portal->server()->requests().size(), 20);
}

void TestPicSetDownloadPool::endedSetLeavesNothingToTheNext()
{
    // Three threads for five slow pictures: three in flight, two waiting.
    PicSetDownloadPool::instance().setThreadLimit(3);
    QStringList slow, fast;
    for (int i = 0; i < 5; ++i) {
        QVERIFY(m_portal->publish(QStringLiteral("Picture/Slow/s%1.jpg").arg(i), colour(i)));
        slow << QStringLiteral("Picture/Slow/s%1.jpg").arg(i);
    }
    for (int i = 0; i < 3; ++i) {
        QVERIFY(m_portal->publish(QStringLiteral("Picture/Stone/f%1.jpg").arg(i), colour(10 + i)));
        fast << QStringLiteral("Picture/Stone/f%1.jpg").arg(i);
    }
    constexpr int SlowMs = 3000;
    m_portal->server()->setBehaviour(QStringLiteral("Picture/Slow/"), PortalBehaviour::delayed(SlowMs));
    const int madeBefore = PicSetDownloadPool::instance().threadsMade();

    auto ended = page(slow);
    bool endedDone = false;
    PicCdsSet(ended.get(), QStringLiteral("Pic"), nullptr, true, &endedDone);
    QTRY_COMPARE(m_portal->server()->requests().size(), 3);
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    QSignalSpy endedResets(ended.get(), &ClientDataSet::dataReset);

    // The next set gets the threads long before the slow answers are due.
    auto next = page(fast);
    bool nextDone = false;
    PicCdsSet(next.get(), QStringLiteral("Pic"), nullptr, true, &nextDone);
    QTRY_VERIFY_WITH_TIMEOUT(nextDone, SlowMs * 3 / 4);
    for (int row = 0; row < 3; ++row)
        QCOMPARE(pictureAt(*next, row), colour(10 + row));
    QTRY_COMPARE(Imbrel::liveThreadCount(), 0);
    QSignalSpy nextResets(next.get(), &ClientDataSet::dataReset);

    // Past the time the slow answers would have come: nothing of the ended set arrived anywhere.
    QTest::qWait(int(qMax<qint64>(0, SlowMs + 500 - sinceAsked.elapsed())));
    QCOMPARE(endedResets.count(), 0);
    QCOMPARE(nextResets.count(), 0);
    QVERIFY(!endedDone);
    for (int row = 0; row < 5; ++row) {
        QVERIFY(pictureAt(*ended, row).isEmpty());
        QVERIFY2(!QFileInfo::exists(m_folder->file(QStringLiteral("picture/s%1.jpg").arg(row))), qPrintable(slow[row]));
    }
    for (int row = 0; row < 3; ++row)
        QCOMPARE(pictureAt(*next, row), colour(10 + row));
    // The two that waited were never asked for.
    int slowRequests = 0;
    for (const ReceivedRequest& request : m_portal->server()->requests())
        slowRequests += request.path.startsWith(QLatin1String("/Picture/Slow/")) ? 1 : 0;
    QCOMPARE(slowRequests, 3);
    QCOMPARE(PicSetDownloadPool::instance().threadsMade() - madeBefore, 3);
}

void TestPicSetDownloadPool::stopAllWhileDownloadsRunAndWait()
{
    PicSetDownloadPool& pool = PicSetDownloadPool::instance();
    pool.setThreadLimit(2);
    m_portal->server()->setBehaviour(QStringLiteral("Picture/"), PortalBehaviour::hangUp());
    QVERIFY(m_portal->publish(QStringLiteral("Picture/Stone/late.jpg"), colour(1)));
    auto hanging = page({QStringLiteral("Picture/Stone/a.jpg"), QStringLiteral("Picture/Stone/b.jpg"),
                         QStringLiteral("Picture/Stone/c.jpg"), QStringLiteral("Picture/Stone/d.jpg")});
    bool hangingDone = false;
    PicCdsSet(hanging.get(), QStringLiteral("Pic"), nullptr, true, &hangingDone);
    QTRY_COMPARE(m_portal->server()->requests().size(), 2);
    QCOMPARE(Imbrel::liveThreadCount(), 5); // the worker and its four downloads
    QCOMPARE(pool.threadCount(), 2);

    // The end of the program, within its bound although the portal never answers.
    QVERIFY(Imbrel::stopAll(3000));
    QCOMPARE(Imbrel::liveThreadCount(), 0);
    QCOMPARE(pool.threadCount(), 0);
    QVERIFY(!hangingDone);
    QCOMPARE(m_portal->server()->requests().size(), 2);

    // A later set starts the pool again.
    m_portal->server()->clearBehaviours();
    const int made = pool.threadsMade();
    auto later = page({QStringLiteral("Picture/Stone/late.jpg")});
    bool laterDone = false;
    PicCdsSet(later.get(), QStringLiteral("Pic"), nullptr, true, &laterDone);
    QTRY_VERIFY_WITH_TIMEOUT(laterDone, 15000);
    QCOMPARE(pictureAt(*later, 0), colour(1));
    QCOMPARE(pool.threadsMade(), made + 1);
}

void TestPicSetDownloadPool::endOfApplicationEndsTheDownloadThreads()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(EndOfApplicationArgument)});
    QVERIFY(child.waitForStarted());
    // A hanging download must not keep the process: it ends well within the test's time.
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[argc - 1], EndOfApplicationArgument) == 0)
        return endOfApplication(argc - 1, argv);
    QGuiApplication app(argc, argv);
    TestPicSetDownloadPool test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestPicSetDownloadPool.moc"
