// Measures the catalogue window on a catalogue of synthetic stones (100,000 unless told), offscreen:
//  - the stone name index: when each part is ready, searches in the window
//    meanwhile (to the first page painted, and to the count shown), and the
//    longest main-thread stall while it builds;
//  - a name-only search in the database, through the index and by the scan;
//  - a search (name only, filtered, empty), from the call to the first page of
//    cards bound and painted;
//  - one keystroke in the name box to the suggestions shown;
//  - a page turn to the next page painted (before pictures);
//  - a page of ten missing pictures, each delayed 300 ms by the substitute
//    portal: the time until all are shown and the longest main-thread stall;
//  - the resident memory of the program with the catalogue open.
//
//   catalogue_bench [--program-dir DIR] [--stones N] [--runs N]
//
// Without --program-dir a synthetic catalogue of N stones (default 100,000) is
// generated into a temporary folder. Every figure is printed beside its goal.
#include "../BenchSupport.h"
#include "../BenchWindows.h"
#include "LocalPortal.h"
#include "catalogue/StoneFinder.h"
#include "catalogue/TfrmNaturalStones.h"
#include "dovra/Dovra.h"
#include "dovra/StoneNameIndex.h"
#include "imbrel/Imbrel.h"
#include "localdb/LocalDb.h"
#include "platform/PortalConfig.h"
#include "platform/ProgramFolder.h"
#include "portal/PortalBehaviour.h"
#include "portal/PortalServer.h"
#include "ui/CardView.h"
#include "ui/SetViewPage.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
    return {BenchSupport::median(times), BenchSupport::worst(times)};
}

// Resident memory of this process in MB (Linux), 0 when unknown.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

const char* verdict(double value, double goal)
{
    return value <= goal ? "met" : "NOT MET";
}

void paintNow(QWidget* widget)
{
    widget->repaint();
    QApplication::processEvents();
}
} // namespace

int main(int argc, char* argv[])
{
    BenchSupport::runOffscreen();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    BenchSupport::addCatalogueOptions(parser, QStringLiteral("100000"));
    parser.addOption(
        {QStringLiteral("runs"), QStringLiteral("runs per figure"), QStringLiteral("n"), QStringLiteral("21")});
    parser.addHelpOption();
    parser.process(app);
    const int runs = qMax(3, parser.value(QStringLiteral("runs")).toInt());

    QTemporaryDir temp;
    const QString programDir = BenchSupport::catalogueFolder(parser, temp);
    if (programDir.isEmpty())
        return 1;
    ProgramFolder::setOverride(programDir);
    BenchWindows::reportMessageBoxes();
    // Pictures are not part of these figures.
    BenchWindows::settlePicturesAtOnce();

    TfrmNaturalStones window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(960, 620);
    window.GetControlText();
    window.SetdropdownAll();
    window.show();
    QApplication::processEvents();

    // The name index, built from nothing while the window stays responsive.
    StoneNameIndex::instance().stop(); // the build the window's first show started
    QFile::remove(StoneNameIndex::indexPath());
    QFile::remove(StoneNameIndex::namesPath(StoneNameIndex::indexPath()));
    QFile::remove(StoneNameIndex::similarPath(StoneNameIndex::indexPath()));
    // Each milestone from the start of the build: the stones' order
    // published (searches use it), the names, the order's filter indexes,
    // the similar stones' tables; every part made anew, as for a new catalogue.
    QElapsedTimer sinceStart;
    sinceStart.start();
    StoneNameIndex::instance().prepare();
    // Searches in the window while the index is built: to the first page
    // painted, and to the count shown (counted in the background meanwhile).
    struct DuringBuild
    {
        double paintedMs = 0;
        double countedMs = 0;
        double stall = 0;
        double waitEndedMs = -1; // since the build's start, when the search waited for the order
    };
    auto searchDuringBuild = [&](bool nameGiven, const QString& text, const QVector<StoneSearch::Filter>& f) {
        DuringBuild figures;
        QElapsedTimer timer;
        timer.start();
        window.search(nameGiven, text, f);
        const double callMs = double(timer.nsecsElapsed()) / 1e6;
        // Before the stones' order a search of a large catalogue waits for
        // it, and shows the first page a scan on another thread reads meanwhile.
        const bool waited = window.isSearchWaiting();
        double scanStall = 0;
        if (waited) {
            scanStall = BenchSupport::longestStallUntil(
                [&] { return !window.isSearchWaiting() || window.pager()->source(); }, 600000);
            paintNow(window.CardView_Search->viewport());
            figures.paintedMs = double(timer.nsecsElapsed()) / 1e6;
        }
        const double waitStall =
            qMax(scanStall, BenchSupport::longestStallUntil([&] { return !window.isSearchWaiting(); }, 600000));
        if (waited)
            figures.waitEndedMs = double(sinceStart.nsecsElapsed()) / 1e6;
        QElapsedTimer painting;
        painting.start();
        paintNow(window.CardView_Search->viewport());
        if (!waited)
            figures.paintedMs = double(timer.nsecsElapsed()) / 1e6;
        // The search holds the main thread from the call until its first page
        // is painted; one that waited runs within the wait, which measures it.
        const double paintStall = double(painting.nsecsElapsed()) / 1e6;
        const double countStall =
            BenchSupport::longestStallUntil([&] { return !window.pager()->isCounting(); }, 600000);
        figures.stall = std::max({waited ? callMs : callMs + paintStall, waitStall, paintStall, countStall});
        figures.countedMs = double(timer.nsecsElapsed()) / 1e6;
        return figures;
    };
    const QVector<StoneSearch::Filter> china{{QStringLiteral("CountryName_en"), QStringLiteral("China")}};
    // At once, before the order is there: the search waits for it (it would
    // read and sort the whole catalogue), and runs the moment it is published.
    const DuringBuild beforeOrder = searchDuringBuild(true, QStringLiteral("Kashmir White"), {});
    const double orderStall =
        qMax(beforeOrder.stall,
             BenchSupport::longestStallUntil(
                 [] { return StoneNameIndex::instance().stage() != StoneNameIndex::Stage::None; }, 600000));
    const double orderMs =
        beforeOrder.waitEndedMs >= 0 ? beforeOrder.waitEndedMs : double(sinceStart.nsecsElapsed()) / 1e6;
    // A search by name, then a filtered one, while the rest is built.
    const DuringBuild byNameBuilding = searchDuringBuild(true, QStringLiteral("Kashmir White"), {});
    const DuringBuild filteredBuilding = searchDuringBuild(false, QString(), china);
    const double namesStall =
        BenchSupport::longestStallUntil([] { return StoneNameIndex::instance().isReady(); }, 600000);
    const double namesMs = double(sinceStart.nsecsElapsed()) / 1e6;
    const QString stamp = StoneNameIndex::stampOf(Dovra::databasePath(0));
    const double indexStall = BenchSupport::longestStallUntil(
        [&] { return StoneNameIndex::isCurrent(StoneNameIndex::indexPath(), stamp); }, 600000);
    const double buildMs = qMax(namesMs, double(sinceStart.nsecsElapsed()) / 1e6);
    // Last, the similar stones' tables, which the search does not wait for.
    const double similarStall =
        BenchSupport::longestStallUntil([] { return !StoneNameIndex::instance().isBuilding(); }, 600000);
    const double similarMs = double(sinceStart.nsecsElapsed()) / 1e6;
    const double buildStall =
        std::max({orderStall, byNameBuilding.stall, filteredBuilding.stall, namesStall, indexStall, similarStall});

    // A stone's name as a user types it; the database part alone (the count and
    // the first page of ten, as the window asks for them), both ways.
    const StoneSearch::Search byName{true, {}, QStringLiteral("Kashmir White"), {}};
    const QString name = byName.latinPart;
    int nameRows = 0;
    const Figures nameByIndex = measure(
        runs, [] {},
        [&] {
            ClientDataSet rows;
            nameRows = StoneFinder::count(byName);
            StoneFinder::page(rows, byName, 0, 10);
        });
    const Figures nameByScan = measure(
        runs, [] {},
        [&] {
            ClientDataSet rows;
            StoneFinder::count(byName, false);
            StoneFinder::page(rows, byName, 0, 10, false);
        });

    const QVector<StoneSearch::Filter> filters{{QStringLiteral("CountryName_en"), QStringLiteral("China")}};
    // To the first page painted, and to the count shown: on a large
    // catalogue the count follows in the background. The first run warms the caches.
    struct SearchFigures
    {
        Figures painted;
        double countedMs = 0;
    };
    auto searchToPaint = [&](bool nameGiven, const QString& text, const QVector<StoneSearch::Filter>& f) {
        std::vector<double> painted, counted;
        for (int run = 0; run <= runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            window.search(nameGiven, text, f);
            paintNow(window.CardView_Search->viewport());
            const double paintedMs = double(timer.nsecsElapsed()) / 1e6;
            BenchSupport::longestStallUntil([&] { return !window.pager()->isCounting(); }, 600000);
            if (run > 0) {
                painted.push_back(paintedMs);
                counted.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
        }
        return SearchFigures{{BenchSupport::median(painted), BenchSupport::worst(painted)},
                             BenchSupport::median(counted)};
    };
    const SearchFigures nameSearch = searchToPaint(true, name, {});
    const SearchFigures search = searchToPaint(true, QStringLiteral("black"), filters);
    const int found = window.pager()->recordCount();
    const SearchFigures emptySearch = searchToPaint(false, QString(), {});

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
    BenchSupport::longestStallUntil([&] { return !window.pager()->isCounting(); }, 600000);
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
    // The program folder may be the caller's: the portal is named to the program, not written into it.
    const LocalPortal portal;
    PortalBehaviour slowPicture = PortalBehaviour::replaceBody(jpeg, "image/jpeg");
    slowPicture.delayMs = 300;
    portal.server()->setBehaviour(QStringLiteral("*"), slowPicture);
    PortalConfig::setBaseUrl(portal.baseUrl());
    // Every picture of the page is shown once each card's picture and flag
    // fields of the shown page hold their bytes; the page settles when the
    // picture library reports it complete.
    auto everyPictureShown = [&] {
        ClientDataSet* page = window.pager()->showCds();
        if (!page || !page->isActive() || page->isEmpty())
            return false;
        for (const char* field : {"Pic_Pic", "CountryID_Pic"}) {
            const int column = page->fieldIndex(QString::fromLatin1(field));
            if (column < 0)
                return false;
            for (int r = 0; r < page->recordCount(); ++r) {
                if (page->valueAt(r, column).toByteArray().isEmpty())
                    return false;
            }
        }
        return true;
    };
    // Each run starts from empty picture folders, so every picture of the page is missing.
    std::vector<double> shownTimes, settleTimes, stalls;
    for (int run = 0; run < qMin(runs, 7); ++run) {
        CheckThreadFreed();
        QDir(ProgramFolder::file(QStringLiteral("picture"))).removeRecursively();
        QDir(ProgramFolder::file(QStringLiteral("country"))).removeRecursively();
        QApplication::processEvents();
        QElapsedTimer sinceAsked;
        sinceAsked.start();
        window.search(false, QString(), {});
        double shownMs = -1;
        stalls.push_back(BenchSupport::longestStallUntil(
            [&] {
                if (shownMs < 0 && everyPictureShown())
                    shownMs = double(sinceAsked.nsecsElapsed()) / 1e6;
                return shownMs >= 0 && window.pager()->ACanFocusedEvent;
            },
            30000));
        shownTimes.push_back(shownMs < 0 ? 30000 : shownMs);
        settleTimes.push_back(double(sinceAsked.nsecsElapsed()) / 1e6);
    }
    CheckThreadFreed();
    const double shownMs = BenchSupport::median(shownTimes);
    const double settleMs = BenchSupport::median(settleTimes);
    const double worstStall = BenchSupport::median(stalls);

    const double memory = residentMb();
    // The goals are set for 100,000 stones, and for the search and memory at 1,000,000.
    ClientDataSet all;
    LocalDb::read(LocalDb::StoneData, all, QStringLiteral("select count(*) from StoneInfo_View"));
    const qint64 stones = all.isEmpty() ? 0 : all.valueAt(0, 0).toLongLong();
    const bool large = stones >= 1000000;
    const double searchGoal = 40;
    // A goal set for 100,000 stones only, judged on a catalogue of about that size.
    auto smallGoal = [&](double value, double goal) {
        static QByteArray text;
        text = large ? QByteArray("(goal set for 100,000 stones)")
                     : QByteArray("<= ") + QByteArray::number(goal) + " ms: " + verdict(value, goal);
        return text.constData();
    };
    std::printf("catalogue of %lld stones\n", stones);
    std::printf("figure                                     median      worst   goal (median)\n");
    std::printf("search index: stones' order ready        %8.0f ms              reported\n", orderMs);
    std::printf("search index: names ready                %8.0f ms              reported\n", namesMs);
    std::printf("search index complete (filters indexed)  %8.0f ms              <= 6000 ms: %s\n", buildMs,
                verdict(buildMs, 6000));
    std::printf("similar stones' tables ready, last       %8.0f ms              reported\n", similarMs);
    auto printDuringBuild = [&](const char* what, const DuringBuild& figures) {
        std::printf("%-40s %8.1f ms              <= 300 ms: %s (count shown after %.0f ms)\n", what, figures.paintedMs,
                    verdict(figures.paintedMs, 300), figures.countedMs);
    };
    printDuringBuild("by name, before the order: first page", beforeOrder);
    std::printf("  ... read by a scan; the search ran on the order at %.0f ms\n", beforeOrder.waitEndedMs);
    printDuringBuild("by name, while building: first page", byNameBuilding);
    printDuringBuild("filtered, while building: first page", filteredBuilding);
    std::printf("main-thread stall while it builds        %8.2f ms              <= 30 ms: %s (with its searches)\n",
                buildStall, verdict(buildStall, 30));
    std::printf("name-only search in the database, index  %8.2f ms %8.2f ms  %s (%d stones for \"%s\")\n",
                nameByIndex.median, nameByIndex.worst, smallGoal(nameByIndex.median, 10), nameRows, qPrintable(name));
    std::printf("name-only search in the database, scan   %8.2f ms %8.2f ms  (the fallback, for comparison)\n",
                nameByScan.median, nameByScan.worst);
    // At a million stones each search holds the figure it had before the
    // index was built in parts: name only 15 ms, filtered 40 ms, empty 30 ms.
    auto printSearch = [&](const char* what, const SearchFigures& figures, double largeGoal, const QString& note) {
        const double goal = large ? largeGoal : searchGoal;
        std::printf(
            "search to first page painted, %-10s %8.2f ms %8.2f ms  <= %.0f ms: %s (count shown after %.1f ms%s)\n",
            what, figures.painted.median, figures.painted.worst, goal, verdict(figures.painted.median, goal),
            figures.countedMs, qPrintable(note));
    };
    printSearch("name only", nameSearch, 15, {});
    printSearch("filtered", search, 40, QStringLiteral("; %1 stones for \"black\" in China").arg(found));
    printSearch("empty", emptySearch, 30, {});
    std::printf("keystroke to %2d suggestions              %8.2f ms %8.2f ms  %s\n", suggestions, keystroke.median,
                keystroke.worst, smallGoal(keystroke.median, 10));
    std::printf("page turn to next page painted           %8.2f ms %8.2f ms  (for comparison)\n", pageTurn.median,
                pageTurn.worst);
    std::printf("page of 10 pictures (portal 300 ms) shown %7.0f ms %8.0f ms  <= 450 ms: %s\n", shownMs,
                *std::max_element(shownTimes.begin(), shownTimes.end()), verdict(shownMs, 450));
    std::printf("  ... and the page reported complete     %8.0f ms\n", settleMs);
    std::printf("longest main-thread stall meanwhile      %8.2f ms %8.2f ms  <= 30 ms: %s\n", worstStall,
                *std::max_element(stalls.begin(), stalls.end()), verdict(worstStall, 30));
    std::printf("resident memory, catalogue open          %8.0f MB              <= 300 MB%s: %s\n", memory,
                large ? "" : " (goal set for 1,000,000 stones)", verdict(memory, 300));
    Dovra::closeDatabases();
    return 0;
}
