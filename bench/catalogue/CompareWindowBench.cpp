// Measures the compare window with four stones, offscreen, against the
// substitute portal with every answer delayed (300 ms by default):
//  - from the call that opens it (stones read, window built, shown) until its
//    table has painted for the first time;
//  - from the same call until every portal count (four stones, three lists
//    each) is in its cell, beside the portal's delay and beside the latency of
//    one lone call of the same operation (delay, transfer and the portal's own
//    work, no window).
//
//   compare_window_bench [--runs N] [--delay MS]
#include "../BenchSupport.h"
#include "../BenchWindows.h"
#include "StoneWorld.h"

#include "catalogue/TfrmCompare.h"
#include "dovra/Dovra.h"
#include "imbrel/Imbrel.h"
#include "platform/Connectivity.h"
#include "services/CorvantaServiceSoap.h"
#include "services/PortalCall.h"
#include "services/SoapProxy.h"
#include "ui/CommonMethod.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QPointer>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Run
{
    double painted = 0;
    double counted = 0;
};

// Tells when a widget paints for the first time.
class FirstPaint final : public QObject
{
public:
    FirstPaint(QWidget* widget, const QElapsedTimer& clock) : m_clock(clock) { widget->installEventFilter(this); }
    double at() const { return m_at; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_at < 0)
            m_at = double(m_clock.nsecsElapsed()) / 1e6;
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& m_clock;
    double m_at = -1;
};

bool allCounted(const TfrmCompare& window)
{
    for (int c = 0; c < window.table().columnCount(); ++c) {
        for (int list = 0; list < CompareTable::PortalListCount; ++list) {
            if (window.table().count(c, CompareTable::PortalList(list)).state != PortalCount::State::Known)
                return false;
        }
    }
    return true;
}

Run openOnce()
{
    Run run;
    QElapsedTimer clock;
    clock.start();
    QPointer<TfrmCompare> window = TfrmCompare::open(nullptr, {1, 3, 4, 12});
    if (!window)
        return run;
    FirstPaint paint(window->grdCompare->viewport(), clock);
    while (paint.at() < 0 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    run.painted = paint.at();
    while (window && !allCounted(*window) && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    run.counted = double(clock.nsecsElapsed()) / 1e6;
    window->close();
    while (PortalCall::liveCount() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return run;
}

// One GetProductList call on a worker, as the window makes it, from start to completion on the main thread.
double loneCall()
{
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    auto proxy = std::make_shared<SoapProxy>();
    PortalCall::start(
        QCoreApplication::instance(),
        [proxy](const std::atomic_bool* cancel) {
            proxy->setCancelFlag(cancel);
            GetCorvantaServiceSoap(false, QString(), proxy)->GetProductList(20, QStringLiteral("Absolute Black"), {});
        },
        [&done](const QString&) { done = true; });
    while (!done && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    BenchSupport::runOffscreen();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("runs"), QStringLiteral("windows opened"), QStringLiteral("n"), QStringLiteral("15")});
    parser.addOption({QStringLiteral("delay"), QStringLiteral("portal delay per answer"), QStringLiteral("ms"),
                      QStringLiteral("300")});
    parser.process(app);
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    const int delay = parser.value(QStringLiteral("delay")).toInt();

    StoneWorld world; // the fixture catalogue, and the portal answering from it
    if (!world.started()) {
        std::fprintf(stderr, "the substitute portal did not start\n");
        return 1;
    }
    Connectivity::setOverride(true);
    BenchWindows::reportMessageBoxes();
    world.portal().setBehaviour(QStringLiteral("WebService/"), PortalBehaviour::delayed(delay));

    openOnce(); // warm up: first connections, language files, fonts
    loneCall();
    std::vector<double> painted, counted, beyond, lone, beyondLone;
    for (int i = 0; i < runs; ++i) {
        const double alone = loneCall();
        const Run run = openOnce();
        painted.push_back(run.painted);
        counted.push_back(run.counted);
        beyond.push_back(run.counted - delay);
        lone.push_back(alone);
        beyondLone.push_back(run.counted - alone);
    }
    std::printf("Compare window, four stones, portal delayed %d ms per answer, %d runs\n", delay, runs);
    BenchSupport::printTimes("open -> first paint of the table", painted, QStringLiteral("<= 50 ms"));
    BenchSupport::printTimes("open -> all twelve portal counts shown", counted,
                             QStringLiteral("<= %1 ms").arg(delay + 30));
    BenchSupport::printTimes("  the same beyond the portal's delay", beyond, QStringLiteral("<= 30 ms"));
    BenchSupport::printTimes("one lone call (the portal's latency)", lone);
    BenchSupport::printTimes("  the counts beyond a lone call", beyondLone, QStringLiteral("<= 30 ms"));
    CommonMethod::StopPictureLoads(2000);
    Imbrel::stopAll(2000);
    PortalCall::stopAll(2000);
    Dovra::closeDatabases();
    return 0;
}
