// The soak driver's plain parts: the portal's fault schedule drawn from a
// seed, and the bound on the program's resources.
#include "FaultPlan.h"
#include "SoakWatch.h"
#include "portal/PortalBehaviour.h"

#include <QSet>
#include <QTest>

#include <vector>

namespace {

std::vector<FaultPlan::Fault> faults(quint32 seed, int runMs, int count)
{
    FaultPlan plan(seed, runMs);
    std::vector<FaultPlan::Fault> list;
    for (int n = 0; n < count; ++n)
        list.push_back(plan.next());
    return list;
}

} // namespace

class TestSoakPlan final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameSeedSameFaults();
    void everyBehaviourIsOneThePortalTakes();
    void outageComesOncePerTenMinutes_data();
    void outageComesOncePerTenMinutes();
    void resourceBound_data();
    void resourceBound();
    void processIsSampled();
};

void TestSoakPlan::sameSeedSameFaults()
{
    const auto first = faults(77, 3600000, 200);
    const auto again = faults(77, 3600000, 200);
    const auto other = faults(78, 3600000, 200);
    int differences = 0;
    for (size_t n = 0; n < first.size(); ++n) {
        QCOMPARE(int(again[n].kind), int(first[n].kind));
        QCOMPARE(again[n].pauseBeforeMs, first[n].pauseBeforeMs);
        QCOMPARE(again[n].durationMs, first[n].durationMs);
        QCOMPARE(again[n].behaviour, first[n].behaviour);
        differences += (other[n].kind != first[n].kind || other[n].durationMs != first[n].durationMs) ? 1 : 0;
    }
    QVERIFY(differences > 100);
}

void TestSoakPlan::everyBehaviourIsOneThePortalTakes()
{
    // An hour's faults: every kind comes, and each behaviour passes the portal's own reading of the control path.
    QSet<int> kinds;
    for (const FaultPlan::Fault& fault : faults(4242, 3600000, 400)) {
        kinds.insert(int(fault.kind));
        QVERIFY(fault.durationMs > 0);
        QVERIFY(fault.pauseBeforeMs >= 0);
        if (fault.stopsPortal()) {
            QVERIFY(fault.behaviour.isEmpty());
            continue;
        }
        QCOMPARE(fault.behaviour.value(QStringLiteral("path")).toString(), fault.path);
        QString error;
        const std::optional<PortalBehaviour> behaviour = PortalBehaviour::fromJson(fault.behaviour, &error);
        QVERIFY2(behaviour, qPrintable(FaultPlan::kindName(fault.kind) + QStringLiteral(": ") + error));
        // Every fault changes the answer: none is the normal answer in disguise.
        QVERIFY(behaviour->delayMs > 0 || behaviour->drop || behaviour->replacesAnswer() || behaviour->dripBytes > 0 ||
                behaviour->truncateBytes > 0 || behaviour->resetAfterBytes > 0);
        QVERIFY2(behaviour->delayMs <= 10000, "a delay over 10 s");
    }
    QCOMPARE(kinds.size(), FaultPlan::KindCount);
}

void TestSoakPlan::outageComesOncePerTenMinutes_data()
{
    QTest::addColumn<int>("runMinutes");
    QTest::addColumn<int>("outages");
    QTest::addColumn<int>("outageMs");
    QTest::newRow("two minutes: one, a quarter of the run") << 2 << 1 << 30000;
    QTest::newRow("fifteen minutes: one, a minute") << 15 << 1 << 60000;
    QTest::newRow("an hour: six") << 60 << 6 << 60000;
}

void TestSoakPlan::outageComesOncePerTenMinutes()
{
    QFETCH(int, runMinutes);
    QFETCH(int, outages);
    QFETCH(int, outageMs);
    const int runMs = runMinutes * 60000;
    FaultPlan plan(9, runMs);
    qint64 planned = 0;
    int seen = 0;
    while (planned < runMs) {
        const FaultPlan::Fault fault = plan.next();
        if (fault.kind == FaultPlan::Kind::Outage) {
            ++seen;
            QCOMPARE(fault.durationMs, outageMs);
            QVERIFY(planned < runMs); // it comes inside the run
        }
        planned += fault.pauseBeforeMs + fault.durationMs;
    }
    QCOMPARE(seen, outages);
}

void TestSoakPlan::resourceBound_data()
{
    QTest::addColumn<qint64>("firstBytes");
    QTest::addColumn<int>("firstDescriptors");
    QTest::addColumn<qint64>("laterBytes");
    QTest::addColumn<int>("laterDescriptors");
    QTest::addColumn<QString>("breach"); // a part of the breach's text; empty: within the bound
    const qint64 mib = 1024 * 1024;
    // The bound: 64 MiB and a quarter of the first block, 16 descriptors.
    QTest::newRow("the same") << 100 * mib << 60 << 100 * mib << 60 << "";
    QTest::newRow("less") << 100 * mib << 60 << 80 * mib << 50 << "";
    QTest::newRow("memory at the bound") << 100 * mib << 60 << 189 * mib << 60 << "";
    QTest::newRow("memory over the bound") << 100 * mib << 60 << 190 * mib << 60 << "resident memory 190 MiB";
    QTest::newRow("descriptors at the bound") << 100 * mib << 60 << 100 * mib << 76 << "";
    QTest::newRow("descriptors over the bound") << 100 * mib << 60 << 100 * mib << 77 << "77 open descriptors";
    QTest::newRow("both over") << 100 * mib << 60 << 400 * mib << 200 << "; 200 open descriptors";
}

void TestSoakPlan::resourceBound()
{
    QFETCH(qint64, firstBytes);
    QFETCH(int, firstDescriptors);
    QFETCH(qint64, laterBytes);
    QFETCH(int, laterDescriptors);
    QFETCH(QString, breach);
    ResourceBound bound;
    bound.extraBytes = 64LL * 1024 * 1024;
    bound.extraShare = 0.25;
    bound.extraDescriptors = 16;
    const QString found = bound.breach({firstBytes, firstDescriptors}, {laterBytes, laterDescriptors});
    if (breach.isEmpty())
        QCOMPARE(found, QString());
    else
        QVERIFY2(found.contains(breach), qPrintable(found));
}

void TestSoakPlan::processIsSampled()
{
    // This process, as the driver samples the program: memory held, descriptors open.
    const ResourceSample before = ResourceSample::current();
    QVERIFY(before.residentBytes > 1024 * 1024);
    QVERIFY(before.descriptors >= 3); // the standard three at least
    QVERIFY(ResourceSample::peakResidentBytes() >= before.residentBytes);

    std::vector<QFile*> files;
    for (int n = 0; n < 5; ++n) {
        files.push_back(new QFile(QStringLiteral("/proc/self/status")));
        QVERIFY(files.back()->open(QIODevice::ReadOnly));
    }
    QCOMPARE(ResourceSample::current().descriptors, before.descriptors + 5);
    qDeleteAll(files);
    QCOMPARE(ResourceSample::current().descriptors, before.descriptors);
}

QTEST_GUILESS_MAIN(TestSoakPlan)
#include "TestSoakPlan.moc"
