// Measures the product window against a slow portal (every answer delayed
// 300 ms by the substitute portal), offscreen:
//  - from the call that opens the window (init and show) until the window
//    handles input (a posted key press delivered to its tab bar);
//  - the longest stall of the main thread while the suppliers load;
//  - from the opening call until the supplier cards are bound and painted.
//
//   product_window_bench [--runs N] [--delay MS]
#include "../BenchSupport.h"
#include "../BenchWindows.h"
#include "DataSets.h"
#include "PortalAnswers.h"
#include "ServicePortal.h"

#include "catalogue/TproductForm.h"
#include "imbrel/Imbrel.h"
#include "platform/ClientDataSet.h"
#include "platform/Connectivity.h"
#include "services/PortalCall.h"
#include "ui/CardView.h"
#include "ui/SetViewPage.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Run
{
    double opened = 0; // init and show returned
    double input = 0;
    double suppliers = 0;
    double stall = 0;
};

// Stalls of the main thread: the longest gap between ticks of a 2 ms timer.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double now = double(m_clock.nsecsElapsed()) / 1e6;
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    double longest() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;
};

Run openOnce(const ClientDataSet& record)
{
    Run run;
    auto stoneData = std::make_unique<ClientDataSet>();
    stoneData->copyFrom(const_cast<ClientDataSet&>(record));
    QElapsedTimer clock;
    clock.start();
    auto* window = new TproductForm;
    window->init(stoneData.get(), true);
    window->show();
    run.opened = double(clock.nsecsElapsed()) / 1e6;
    StallMeter stalls; // from here on: the window is open and waits on the portal
    // The user's first key press, queued like any other input.
    QTabBar* tabs = window->cxPageControl1->tabBar();
    bool handled = false;
    QObject::connect(window->cxPageControl1, &QTabWidget::currentChanged, window, [&] {
        if (!handled) {
            handled = true;
            run.input = double(clock.nsecsElapsed()) / 1e6;
        }
    });
    QCoreApplication::postEvent(tabs, new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
    QCoreApplication::postEvent(tabs, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier));
    while (!handled && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    window->cxPageControl1->setCurrentIndex(0);
    while (window->CardView_Supplier->recordCount() == 0 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    window->CardView_Supplier->repaint();
    run.suppliers = double(clock.nsecsElapsed()) / 1e6;
    run.stall = stalls.longest();
    window->close();
    while (PortalCall::liveCount() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return run;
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

    ServicePortal portal;
    if (!portal.started()) {
        std::fprintf(stderr, "the substitute portal did not start\n");
        return 1;
    }
    portal.folder().copyDeliveredData();
    Connectivity::setOverride(true);
    BenchWindows::reportMessageBoxes();
    // Pictures are not measured here.
    BenchWindows::settlePicturesAtOnce();
    PortalBehaviour slow =
        PortalBehaviour::replaceBody(PortalAnswers::suppliers(9), "application/soap+xml; charset=utf-8");
    slow.delayMs = delay;
    portal.setBehaviour(QStringLiteral("WebService/CorvantaService.asmx"), slow);

    const auto record = table({"MaterialID", "MaterialName", "CountryID", "CountryName_en", "intro", "Pic"},
                              {{"13", "Absolute Black", "2", "India", "Fine black granite", "Picture/Stone/13B.jpg"}});
    openOnce(*record); // warm up: first connection, language files, fonts
    std::vector<double> opened, input, suppliers, stall;
    for (int i = 0; i < runs; ++i) {
        const Run run = openOnce(*record);
        opened.push_back(run.opened);
        input.push_back(run.input);
        suppliers.push_back(run.suppliers);
        stall.push_back(run.stall);
    }
    std::printf("Product window, portal delayed %d ms per answer, %d runs\n", delay, runs);
    BenchSupport::printTimes("open call (window built, init, show)", opened);
    BenchSupport::printTimes("open -> first input handled", input, QStringLiteral("<= 50 ms"));
    BenchSupport::printTimes("open -> suppliers shown", suppliers, QStringLiteral("<= 400 ms"));
    BenchSupport::printTimes("longest main-thread stall after opening, until shown",
                             stall); // first paint, the list arriving
    SetViewPage::setPictureSetter({});
    return 0;
}
