// Measures the catalogue window on a catalogue of 100,000 stones, offscreen:
//  - a search, from the call to the first page of cards bound and painted;
//  - one keystroke in the name box to the suggestions shown;
//  - a page turn to the next page painted (before pictures);
//  - the longest stall of the main thread while a page of ten pictures is
//    downloaded (each delayed 300 ms by the substitute portal) and delivered.
//
//   catalogue_bench [--program-dir DIR] [--runs N]
//
// Without --program-dir a synthetic catalogue is generated into a temporary folder.
#include "catalogue/CardView.h"
#include "catalogue/SetViewPage.h"
#include "catalogue/TfrmNaturalStones.h"
#include "dovra/Dovra.h"
#include "imbrel/Imbrel.h"
#include "platform/PortalConfig.h"
#include "platform/ProgramFolder.h"
#include "portal/PortalBehaviour.h"
#include "portal/PortalServer.h"
#include "portal/PortalThread.h"
#include "shell/MessageBox.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTimer>
#include <QCommandLineParser>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
struct Figures
{
    double median = 0;
    double worst = 0;
};

Figures measure(int runs, const std::function<void()>& prepare, const std::function<void()>& work)
{
    prepare();
    work(); // warm the page cache and the connection
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

void paintNow(QWidget* widget)
{
    widget->repaint();
    QApplication::processEvents();
}
} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("program-dir"), QStringLiteral("folder with Data/StoneData.db"),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("runs per figure"), QStringLiteral("n"),
                      QStringLiteral("21")});
    parser.addHelpOption();
    parser.process(app);
    const int runs = qMax(3, parser.value(QStringLiteral("runs")).toInt());

    QTemporaryDir temp;
    QString programDir = parser.value(QStringLiteral("program-dir"));
    if (programDir.isEmpty()) {
#ifdef VARNELLE_DEMODATA
        programDir = temp.path();
        std::printf("Generating 100,000 stones...\n");
        std::fflush(stdout);
        if (QProcess::execute(QStringLiteral(VARNELLE_DEMODATA),
                              {QStringLiteral("--program-dir"), programDir, QStringLiteral("--synthetic"),
                               QStringLiteral("100000")}) != 0) {
            std::fprintf(stderr, "the generator failed\n");
            return 1;
        }
#else
        std::fprintf(stderr, "give --program-dir\n");
        return 2;
#endif
    }
    ProgramFolder::setOverride(programDir);
    MessageBox::setInterceptor([](const MessageBox::Shown& box) {
        std::fprintf(stderr, "message: %s\n", qPrintable(box.text));
        return true;
    });
    // Pictures are not part of these figures: the page settles at once.
    SetViewPage::setPictureSetter([](ClientDataSet*, const QString&, QProgressBar*, bool, bool* settled) {
        if (settled)
            *settled = true;
    });

    TfrmNaturalStones window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(960, 620);
    window.GetControlText();
    window.SetdropdownAll();
    window.show();
    QApplication::processEvents();

    const QVector<StoneSearch::Filter> filters{{QStringLiteral("CountryName_en"), QStringLiteral("China")}};
    const Figures search = measure(
        runs, [] {},
        [&] {
            window.search(true, QStringLiteral("black"), filters);
            paintNow(window.CardView_Search->viewport());
        });
    const int found = window.pager()->Cds()->recordCount();

    const Figures keystroke = measure(
        runs,
        [&] {
            window.edtname->setText(QStringLiteral("blac"));
            window.lstname->hide();
        },
        [&] {
            QTest::keyClick(window.edtname, Qt::Key_K);
            paintNow(window.lstname);
        });
    const int suggestions = window.lstname->count();

    window.search(false, QString(), {});
    auto* next = window.PageConspan->findChild<QPushButton*>(QStringLiteral("NextButton"));
    auto* first = window.PageConspan->findChild<QPushButton*>(QStringLiteral("FirstButton"));
    const Figures pageTurn = measure(
        runs, [&] { first->click(); },
        [&] {
            next->click();
            paintNow(window.CardView_Search->viewport());
        });

    // Pictures arriving: the real picture library, every picture missing and
    // fetched from the substitute portal, 300 ms each; a 5 ms timer on the main
    // thread records the longest gap between its ticks.
    SetViewPage::setPictureSetter({});
    QDir(ProgramFolder::file(QStringLiteral("picture"))).removeRecursively();
    QDir(ProgramFolder::file(QStringLiteral("country"))).removeRecursively();
    QTemporaryDir portalData;
    QByteArray jpeg;
    {
        QImage texture(480, 360, QImage::Format_RGB32);
        for (int y = 0; y < texture.height(); ++y)
            for (int x = 0; x < texture.width(); ++x)
                texture.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (y * 5) % 256));
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        texture.save(&buffer, "JPEG", 90);
    }
    PortalThread portal(portalData.path());
    portal.start();
    PortalBehaviour slowPicture = PortalBehaviour::replaceBody(jpeg, "image/jpeg");
    slowPicture.delayMs = 300;
    portal.server()->setBehaviour(QStringLiteral("*"), slowPicture);
    PortalConfig::setBaseUrl(portal.baseUrl());
    double worstStall = 0;
    double settleMs = 0;
    {
        window.search(false, QString(), {});
        QElapsedTimer sinceTick;
        QElapsedTimer total;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            worstStall = std::max(worstStall, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        total.start();
        sinceTick.start();
        ticker.start();
        while (!window.pager()->ACanFocusedEvent && total.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        settleMs = double(total.nsecsElapsed()) / 1e6;
        ticker.stop();
    }
    CheckThreadFreed();

    std::printf("catalogue: %d stones found for \"black\" in China\n", found);
    std::printf("search to first page painted:   median %7.2f ms  worst %7.2f ms  (goal <= 150 ms median)\n",
                search.median, search.worst);
    std::printf("keystroke to %2d suggestions:    median %7.2f ms  worst %7.2f ms  (goal <= 50 ms)\n",
                suggestions, keystroke.median, keystroke.worst);
    std::printf("page turn to next page painted: median %7.2f ms  worst %7.2f ms  (goal <= 50 ms)\n",
                pageTurn.median, pageTurn.worst);
    std::printf("page of 10 pictures downloaded: settled after %7.0f ms, longest main-thread stall %6.2f ms "
                "(goal <= 50 ms)\n",
                settleMs, worstStall);
    Dovra::closeDatabases();
    return 0;
}
