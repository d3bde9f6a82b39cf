// Connection reuse: each thread calls the portal through its own network
// manager, kept for the thread's life, so calls in a row share one
// connection; a call that failed does not spoil the next one.

#include "ServicePortal.h"
#include "platform/ClientDataSet.h"
#include "services/CorvantaServiceSoap.h"
#include "services/SoapError.h"
#include "services/SoapProxy.h"
#include "services/TWebServerDone.h"

#include <QTest>
#include <QThread>

#include <memory>

namespace {

// What one worker saw: the rows of each call, or the first failure.
struct WorkerResult
{
    QVector<int> rows;
    QStringList failures;
};

// Makes `calls` GetProductList calls in a row on one proxy, converting each
// answer as the product window does.
void callInARow(const QString& stone, int calls, WorkerResult& result, int timeoutMs = 10000)
{
    auto rio = std::make_shared<SoapProxy>();
    rio->setTimeoutMs(timeoutMs);
    const auto service = GetCorvantaServiceSoap(false, QString(), rio);
    ClientDataSet suppliers;
    rio->setOnAfterExecute([&](const QString&, const QByteArray& answer) {
        ConvertAnswer(answer, QStringLiteral("Supplier"), suppliers);
    });
    for (int i = 0; i < calls; ++i) {
        try {
            service->GetProductList(20, stone, QString());
            result.rows.append(suppliers.recordCount());
        } catch (const Exception& e) {
            result.failures.append(e.message());
            result.rows.append(-1);
        }
    }
}

// Runs work on a thread of its own and joins it.
template <typename Work> void onWorker(Work work)
{
    std::unique_ptr<QThread> worker(QThread::create(work));
    worker->start();
    QVERIFY(worker->wait(60000));
}

const DemoMarket::Stone& offeredStone(const DemoMarket& market)
{
    for (const DemoMarket::Stone& s : market.stones()) {
        if (market.products(s).size() > 1)
            return s;
    }
    return market.stones().first();
}

} // namespace

class TestConnectionReuse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twentyCallsFromOneWorkerOpenOneConnection();
    void eachWorkerHasItsOwnConnection();
    void callsOnTheMainThreadReuseToo();
    void aFailedCallDoesNotSpoilTheNext();
};

void TestConnectionReuse::twentyCallsFromOneWorkerOpenOneConnection()
{
    ServicePortal portal;
    QVERIFY(portal.started());
    const DemoMarket::Stone& stone = offeredStone(portal.services().market());
    portal.server()->resetConnectionCount();
    WorkerResult result;
    onWorker([&] { callInARow(stone.name, 20, result); });
    QVERIFY2(result.failures.isEmpty(), qPrintable(result.failures.join(QLatin1Char('\n'))));
    QCOMPARE(result.rows, QVector<int>(20, int(portal.services().market().products(stone).size())));
    QCOMPARE(portal.posts().size(), 20);
    QCOMPARE(portal.server()->connectionsAccepted(), 1);
}

void TestConnectionReuse::eachWorkerHasItsOwnConnection()
{
    ServicePortal portal;
    const DemoMarket::Stone& stone = offeredStone(portal.services().market());
    portal.server()->resetConnectionCount();
    WorkerResult first;
    WorkerResult second;
    std::unique_ptr<QThread> a(QThread::create([&] { callInARow(stone.name, 5, first); }));
    std::unique_ptr<QThread> b(QThread::create([&] { callInARow(stone.name, 5, second); }));
    a->start();
    b->start();
    QVERIFY(a->wait(60000));
    QVERIFY(b->wait(60000));
    QVERIFY(first.failures.isEmpty() && second.failures.isEmpty());
    QCOMPARE(portal.posts().size(), 10);
    QCOMPARE(portal.server()->connectionsAccepted(), 2);

    // A worker's manager ends with its thread: the next worker connects anew.
    WorkerResult third;
    onWorker([&] { callInARow(stone.name, 3, third); });
    QVERIFY(third.failures.isEmpty());
    QCOMPARE(portal.server()->connectionsAccepted(), 3);
}

void TestConnectionReuse::callsOnTheMainThreadReuseToo()
{
    ServicePortal portal;
    const DemoMarket::Stone& stone = offeredStone(portal.services().market());
    portal.server()->resetConnectionCount();
    WorkerResult result;
    callInARow(stone.name, 10, result);
    QVERIFY(result.failures.isEmpty());
    QCOMPARE(portal.server()->connectionsAccepted(), 1);
}

void TestConnectionReuse::aFailedCallDoesNotSpoilTheNext()
{
    ServicePortal portal;
    const DemoMarket::Stone& stone = offeredStone(portal.services().market());
    const int offered = int(portal.services().market().products(stone).size());
    // The second call is never answered and times out; the third gets the 500 page; the rest are normal.
    WorkerResult result;
    onWorker([&] {
        callInARow(stone.name, 1, result, 500);
        PortalBehaviour hang = PortalBehaviour::hangUp();
        hang.times = 1;
        portal.setBehaviour(QStringLiteral("WebService/CorvantaService.asmx"), hang);
        callInARow(stone.name, 1, result, 500);
        PortalBehaviour failing = PortalBehaviour::httpStatus(500);
        failing.times = 1;
        portal.setBehaviour(QStringLiteral("WebService/CorvantaService.asmx"), failing);
        callInARow(stone.name, 3, result, 500);
    });
    QCOMPARE(result.rows, (QVector<int>{offered, -1, -1, offered, offered}));
    QCOMPARE(result.failures.size(), 2);
    QVERIFY2(result.failures.at(0).contains(QLatin1String("No answer")), qPrintable(result.failures.at(0)));
    QVERIFY2(result.failures.at(1).contains(QLatin1String("HTTP 500")), qPrintable(result.failures.at(1)));
    // The timed-out call's connection was closed and replaced; the 500 did not close its own.
    QCOMPARE(portal.server()->connectionsAccepted(), 2);
}

QTEST_GUILESS_MAIN(TestConnectionReuse)
#include "TestConnectionReuse.moc"
