// Figures of the picture-set library against the substitute portal on
// 127.0.0.1: how soon a page's pictures arrive, what one delivery costs on the
// main thread, whether memory stays flat over many sets, and how long the
// start-up flag fetch may hold the main window back.
//
//   bench_imbrel
#include "../BenchSupport.h"
#include "ClosedPort.h"
#include "FileBytes.h"
#include "LocalPortal.h"
#include "imbrel/Imbrel.h"
#include "imbrel/Mothe.h"
#include "imbrel/PicSetDownloadPool.h"
#include "imbrel/TPicSetType.h"
#include "platform/ClientDataSet.h"
#include "platform/PortalConfig.h"
#include "platform/ProgramFolder.h"
#include "portal/PortalServer.h"
#include "ui/CommonMethod.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// Records per page; pages start at multiples of it.
constexpr int PageSize = 10;

// A noisy picture compresses badly: about 100 KB as JPEG.
QByteArray bigJpeg(int seed)
{
    // Every pixel gets a random colour, and the seed makes each picture the same on every run;
    // seed + 1 keeps seed 0 apart from seed 1, and the 0xff000000 bits make every pixel opaque.
    QImage image(400, 300, QImage::Format_RGB32);
    QRandomGenerator random(quint32(seed + 1));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// A page of PageSize stones numbered from first, each pointing at its picture path; mergeChangeLog
// leaves the records without pending changes.
std::unique_ptr<ClientDataSet> page(int first)
{
    auto ds = std::make_unique<ClientDataSet>();
    ds->addField(QStringLiteral("Name"), FieldType::String, 40);
    ds->addField(QStringLiteral("Pic"), FieldType::String, 80);
    ds->createDataSet();
    for (int i = 0; i < PageSize; ++i) {
        ds->append();
        ds->setValue(0, QStringLiteral("stone %1").arg(first + i));
        ds->setValue(1, QStringLiteral("Picture/Stone/s%1B.jpg").arg(first + i));
        ds->post();
    }
    ds->mergeChangeLog();
    return ds;
}

// True when every record holds the portal's picture for its stone.
bool allPictures(ClientDataSet& ds, const QList<QByteArray>& pictures, int first)
{
    // The Pic_Pic column is looked up by name; when it is missing the page counts as not complete.
    const int column = ds.fieldIndex(QStringLiteral("Pic_Pic"));
    if (column < 0)
        return false;
    for (int row = 0; row < ds.recordCount(); ++row) {
        // The picture for row r is pictures[first + r], so first must be the value the page was
        // made with.
        if (ds.valueAt(row, column).toByteArray() != pictures[first + row])
            return false;
    }
    return true;
}

// The VmRSS line in kB, or -1 when the file or line is missing: "VmRSS:   12345 kB" becomes "12345
// kB" after mid(6) and trimming, then 12345.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Waits until the library has no live thread, for at most 60 s, so one measurement does not run
// into the next.
void waitUntilIdle()
{
    CheckThreadFreed();
    QElapsedTimer clock;
    clock.start();
    while (Imbrel::liveThreadCount() > 0 && clock.elapsed() < 60000)
        QTest::qWait(10);
}

const char* verdict(double value, double goal)
{
    return value <= goal ? "met" : "NOT MET";
}

// Removes only files matching s*.jpg, so the Nophoto.jpg written at start-up stays.
void clearPictures(const QString& programFolder)
{
    QDir folder(programFolder + QStringLiteral("picture"));
    for (const QString& name : folder.entryList({QStringLiteral("s*.jpg")}, QDir::Files))
        folder.remove(name);
}

struct Stats
{
    QList<double> values;
    // Sorts a copy; the median is v[size / 2], the upper middle for an even count: four values
    // give index 2.
    QString line(const char* unit) const
    {
        QList<double> v = values;
        std::sort(v.begin(), v.end());
        if (v.isEmpty())
            return QStringLiteral("no samples");
        double sum = 0;
        for (double x : v)
            sum += x;
        return QStringLiteral("min %1 %4, median %2 %4, max %3 %4 (%5 runs)")
            .arg(v.first(), 0, 'f', 2)
            .arg(v[v.size() / 2], 0, 'f', 2)
            .arg(v.last(), 0, 'f', 2)
            .arg(QLatin1String(unit))
            .arg(v.size());
    }
};

void print(const QString& text)
{
    // Flushes after each line, so results appear while the later steps still run.
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    BenchSupport::runOffscreen();
    // Turns off the varnelle logging categories so only the figures are printed.
    qputenv("QT_LOGGING_RULES", "varnelle.*=false");
    QApplication app(argc, argv);
    QTemporaryDir programFolder;
    ProgramFolder::setOverride(programFolder.path());
    const QString program = ProgramFolder::path();
    // The Nophoto.jpg file is written before the portal starts on the same folder.
    FileBytes::write(program + QStringLiteral("picture/Nophoto.jpg"), bigJpeg(9999));
    const LocalPortal portal(program);
    if (!portal.started())
        return 1;

    // 300 stones with pictures of their own; the 238 country images below reuse them in turn, n %
    // 300.
    constexpr int Stones = 300;
    QList<QByteArray> pictures;
    for (int i = 0; i < Stones; ++i) {
        pictures << bigJpeg(i);
        portal.publish(QStringLiteral("Picture/Stone/s%1S.jpg").arg(i), pictures.last());
    }
    for (int n = 0; n < 238; ++n)
        portal.publish(QStringLiteral("Images/Country/%1.jpg").arg(n), pictures[n % Stones]);

    print(QStringLiteral("picture size: %1 bytes").arg(pictures.first().size()));

    // 1. A page whose pictures are all missing, the portal answering each after
    //    300 ms: from the page asked for until every picture is in it (what its
    //    cards then show), and the longest stall of the main thread meanwhile.
    //    Then the same with the download pool held to fewer threads than the page
    //    has pictures, which costs a second round trip.
    {
        // Every path starting with Picture/ is answered after 300 ms, so the 350 ms goal leaves 50
        // ms for everything else.
        portal.server()->setBehaviour(QStringLiteral("Picture/"), PortalBehaviour::delayed(300));
        int first = 0;
        auto measure = [&](int runs, int* connections) {
            std::vector<double> shown, stalls, cpu;
            for (int run = 0; run <= runs; ++run) { // run 0 warms up and is not counted
                // Counting starts after the warm-up, so the connections printed belong to the
                // measured runs only.
                if (run == 1)
                    portal.server()->resetConnectionCount();
                // Each run starts with no stone picture on disk, so every picture of the page must
                // be fetched.
                clearPictures(program);
                auto ds = page(first);
                const int pageFirst = first;
                // Each run takes the next ten stones: the first series uses 0 to 99, the series
                // with six threads 100 to 199, all below 300.
                first += PageSize;
                double at = -1;
                QElapsedTimer clock;
                // Each delivery resets the dataset; at records the first moment every picture is
                // in place and is never overwritten.
                QObject::connect(ds.get(), &ClientDataSet::dataReset, ds.get(), [&] {
                    if (at < 0 && allPictures(*ds, pictures, pageFirst))
                        at = clock.nsecsElapsed() / 1e6;
                });
                bool done = false;
                const double cpuBefore = BenchSupport::threadCpuMs();
                clock.start();
                PicCdsSet(ds.get(), QStringLiteral("Pic"), nullptr, true, &done);
                const double asking = clock.nsecsElapsed() / 1e6; // the main thread's own part of the start
                // The stall is at least the time PicCdsSet itself took before returning.
                const double stall = std::max(asking, BenchSupport::longestStallUntil([&] { return done; }, 30000));
                if (run > 0) {
                    // A page that never completed is counted as the 30 s limit.
                    shown.push_back(at < 0 ? 30000 : at);
                    stalls.push_back(stall);
                    cpu.push_back(BenchSupport::threadCpuMs() - cpuBefore);
                }
                waitUntilIdle();
            }
            *connections = portal.server()->connectionsAccepted();
            return std::make_tuple(BenchSupport::figures(shown), BenchSupport::figures(stalls),
                                   BenchSupport::figures(cpu));
        };
        constexpr int Runs = 9;
        int connections = 0;
        const int threadsBefore = PicSetDownloadPool::instance().threadsMade();
        const auto [shown, stall, cpu] = measure(Runs, &connections);
        const int threadsMade = PicSetDownloadPool::instance().threadsMade() - threadsBefore;
        // Fewer threads than pictures: the rest wait for a free thread.
        PicSetDownloadPool::instance().stop(QDeadlineTimer(5000));
        PicSetDownloadPool::instance().setThreadLimit(6);
        int fewConnections = 0;
        const auto [fewShown, fewStall, fewCpu] = measure(Runs, &fewConnections);
        PicSetDownloadPool::instance().stop(QDeadlineTimer(5000));
        PicSetDownloadPool::instance().setThreadLimit(0);
        portal.server()->removeBehaviour(QStringLiteral("Picture/"));

        print(QStringLiteral("page of %1 missing pictures, portal 300 ms (median, worst of %2 runs):")
                  .arg(PageSize)
                  .arg(Runs));
        print(QStringLiteral("  every picture shown          %1 ms %2 ms   <= 350 ms: %3")
                  .arg(shown.median, 8, 'f', 1)
                  .arg(shown.worst, 8, 'f', 1)
                  .arg(QLatin1String(verdict(shown.median, 350))));
        print(QStringLiteral("  longest main-thread stall    %1 ms %2 ms   <= 20 ms: %3")
                  .arg(stall.median, 8, 'f', 2)
                  .arg(stall.worst, 8, 'f', 2)
                  .arg(QLatin1String(verdict(stall.median, 20))));
        print(QStringLiteral(
                  "  main thread's processor time %1 ms %2 ms   (the stall's own work; the rest is waiting for a core)")
                  .arg(cpu.median, 8, 'f', 2)
                  .arg(cpu.worst, 8, 'f', 2));
        print(QStringLiteral("  download threads made: %1 (all in the warm-up run); connections opened after it: %2")
                  .arg(threadsMade)
                  .arg(connections));
        print(QStringLiteral("  for comparison, the pool held to 6 threads: every picture shown %1 ms, stall %2 ms")
                  .arg(fewShown.median, 0, 'f', 1)
                  .arg(fewStall.median, 0, 'f', 2));
        Q_UNUSED(fewConnections)
        Q_UNUSED(fewCpu)
    }

    // 2. All pictures on disk: deliveries until complete.
    {
        Stats completeAt;
        int maxDeliveries = 0;
        for (int run = 0; run < 5; ++run) {
            auto ds = page(run * PageSize); // cached by step 1
            int deliveries = 0;
            QObject::connect(ds.get(), &ClientDataSet::dataReset, ds.get(), [&] { ++deliveries; });
            bool done = false;
            QElapsedTimer clock;
            clock.start();
            PicCdsSet(ds.get(), QStringLiteral("Pic"), nullptr, true, &done);
            while (!done && clock.elapsed() < 30000)
                QTest::qWait(5);
            completeAt.values << clock.nsecsElapsed() / 1e6;
            maxDeliveries = qMax(maxDeliveries, deliveries);
            waitUntilIdle();
        }
        print(QStringLiteral("page on disk: complete after %1; deliveries until complete: at most %2")
                  .arg(completeAt.line("ms"))
                  .arg(maxDeliveries));
    }

    // 3. One delivery on the main thread: 10 records of about 100 KB pictures,
    //    every record changed since the last delivery, with a progress bar.
    {
        QWidget window;
        auto* bar = new QProgressBar(&window);
        window.show();
        Stats delivery;
        for (int run = 0; run < 20; ++run) {
            auto ds = page((run % 5) * PageSize); // on disk since step 1
            bool done = false;
            PicCdsSet(ds.get(), QStringLiteral("Pic"), bar, true, &done);
            TPicSetType* set = Imbrel::currentPicSet();
            // Deliver by hand as soon as the worker is through, before the timer does.
            QElapsedTimer wait;
            wait.start();
            // Waits at most 900 ms for the worker, then delivers anyway; an incomplete delivery is
            // reported below.
            while (!set->workerEnded() && wait.elapsed() < 900)
                QTest::qWait(1);
            QElapsedTimer clock;
            clock.start();
            // Only this call, the delivery itself, is timed.
            set->ATimerE();
            delivery.values << clock.nsecsElapsed() / 1e6;
            if (!done || !allPictures(*ds, pictures, (run % 5) * PageSize))
                print(QStringLiteral("delivery %1 was not the complete one").arg(run));
            waitUntilIdle();
        }
        print(
            QStringLiteral("one delivery (10 records, %1 KB of pictures): ").arg(10 * pictures.first().size() / 1024) +
            delivery.line("ms"));
    }

    // 4. 200 sets in a row, as a user paging through the catalogue; three
    //    pictures of each page are fetched again every time.
    {
        // BENCH_REFETCH=n: pictures of each page fetched again (default 3).
        const int refetched =
            qEnvironmentVariableIsSet("BENCH_REFETCH") ? qEnvironmentVariableIntValue("BENCH_REFETCH") : 3;
        long after10 = 0;
        QStringList marks;
        for (int set = 1; set <= 200; ++set) {
            // First ids cycle through multiples of 10 from 0 to 280: set 1 gives 10, set 29 gives
            // 0, so first + 9 never passes 289.
            const int first = (set * PageSize) % (Stones - PageSize);
            // Removing the first refetched files of the page forces those pictures to be
            // downloaded again.
            for (int k = 0; k < refetched; ++k)
                QFile::remove(program + QStringLiteral("picture/s%1S.jpg").arg(first + k));
            auto ds = page(first);
            bool done = false;
            PicCdsSet(ds.get(), QStringLiteral("Pic"), nullptr, true, &done);
            TPicSetType* current = Imbrel::currentPicSet();
            QElapsedTimer clock;
            clock.start();
            // Waits for the worker only, not for done, to page on as quickly as a user would.
            while (!current->workerEnded() && clock.elapsed() < 30000)
                QTest::qWait(2);
            CheckThreadFreed();
            portal.server()->clearRequests(); // the portal's request log is not ours to measure
            QTest::qWait(1);
            // The baseline is taken at the tenth set, so growth reported later excludes the first
            // sets' start-up cost.
            if (set == 10)
                after10 = residentKb();
            if (set % 50 == 0 || set == 10)
                marks << QStringLiteral("%1: %2 KB").arg(set).arg(residentKb());
        }
        waitUntilIdle();
        print(QStringLiteral("resident size over 200 sets: ") + marks.join(QStringLiteral(", ")) +
              QStringLiteral("; growth after the tenth set: %1 KB").arg(residentKb() - after10));
    }

    // 5. The start-up flag fetch with an empty "country" folder.
    {
        // Sets the portal address, then times the fetch and counts the flag files it leaves in the
        // country folder; empty removes that folder first.
        auto measure = [&](const QString& baseUrl, bool empty) {
            if (empty)
                QDir(program + QStringLiteral("country")).removeRecursively();
            PortalConfig::setBaseUrl(baseUrl);
            QElapsedTimer clock;
            clock.start();
            CommonMethod::FetchCountryFlags();
            const double ms = clock.nsecsElapsed() / 1e6;
            const int flags = QDir(program + QStringLiteral("country")).entryList(QDir::Files).size();
            return QStringLiteral("%1 ms (%2 flags on disk)").arg(ms, 0, 'f', 0).arg(flags);
        };
        print(QStringLiteral("flag fetch, empty folder, live portal: ") + measure(portal.baseUrl(), true));
        print(QStringLiteral("flag fetch, all flags present: ") + measure(portal.baseUrl(), false));
        // A local port nothing listens on, so connections are refused.
        const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
        print(QStringLiteral("flag fetch, empty folder, refusing port: ") + measure(refused, true));
        // Requests under Images/ are hung up on, so the fetch gets no answer.
        portal.server()->setBehaviour(QStringLiteral("Images/"), PortalBehaviour::hangUp());
        print(QStringLiteral("flag fetch, empty folder, portal never answers: ") + measure(portal.baseUrl(), true));
        portal.server()->clearBehaviours();
    }
    // Clears the base URL set by the flag fetches.
    PortalConfig::setBaseUrl(QString());
    return 0;
}
