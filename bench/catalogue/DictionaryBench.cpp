// Measures the Chinese-English dictionary on 100,000 entries, offscreen:
//  - a keystroke to the first page shown: the search the typing pause ends in
//    (count and first page) with the grid repainted, for the texts a user
//    types letter by letter in each box and for a type chosen alone;
//  - a page turn (next, last, Go to a middle page) with the grid repainted;
//  - the same two through DictionarySearch alone, without the window.
//
//   dictionary_bench [--program-dir DIR] [--runs N]
//
// Without --program-dir a dictionary of 100,000 entries is generated into a
// temporary folder. The typing pause itself (TfrmChineseEnglish::TypingPause)
// is not part of the figures.
#include "../BenchSupport.h"
#include "../BenchWindows.h"
#include "catalogue/DictionarySearch.h"
#include "catalogue/TfrmChineseEnglish.h"
#include "dovra/Dovra.h"
#include "platform/ClientDataSet.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// One measurement: the time that passed, and the processor time this thread
// used (the machine may be shared: the second shows the work itself).
struct Sample
{
    double wall = 0;
    double cpu = 0;
};

struct Figures
{
    double median = 0;
    double worst = 0;
    double cpuMedian = 0;
    int samples = 0;
};

Figures summarise(const std::vector<Sample>& samples)
{
    std::vector<double> wall, cpu;
    for (const Sample& s : samples) {
        wall.push_back(s.wall);
        cpu.push_back(s.cpu);
    }
    return {BenchSupport::median(wall), BenchSupport::worst(wall), BenchSupport::median(cpu), int(samples.size())};
}

Sample timed(const std::function<void()>& work)
{
    QElapsedTimer timer;
    const double cpuStart = BenchSupport::threadCpuMs();
    timer.start();
    work();
    return {double(timer.nsecsElapsed()) / 1e6, BenchSupport::threadCpuMs() - cpuStart};
}

void paintNow(QWidget* widget)
{
    widget->repaint();
    QApplication::processEvents();
}

// What a user types, one prefix per keystroke, and the box it goes into.
struct Typing
{
    const char* label;
    QLineEdit* TfrmChineseEnglish::*box;
    QString text;
};

void print(const char* what, const Figures& f, const char* goal)
{
    std::printf("  %-40s median %7.2f ms  worst %7.2f ms  processor median %6.2f ms  (%d)%s\n", what, f.median, f.worst,
                f.cpuMedian, f.samples, goal);
}

} // namespace

int main(int argc, char* argv[])
{
    BenchSupport::runOffscreen();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("program-dir"), QStringLiteral("folder with Data/StoneData.db"), QStringLiteral("dir")});
    parser.addOption(
        {QStringLiteral("runs"), QStringLiteral("runs per text"), QStringLiteral("n"), QStringLiteral("5")});
    parser.addHelpOption();
    parser.process(app);
    const int runs = qMax(1, parser.value(QStringLiteral("runs")).toInt());

    QTemporaryDir temp;
    const QString programDir = BenchSupport::programFolder(parser.value(QStringLiteral("program-dir")), temp,
                                                           {QStringLiteral("--dictionary"), QStringLiteral("100000")});
    if (programDir.isEmpty())
        return 1;
    ProgramFolder::setOverride(programDir);
    BenchWindows::reportMessageBoxes();
    const int entries = DictionarySearch::countMatches({});

    TfrmChineseEnglish window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(960, 640);
    window.show();
    QApplication::processEvents();
    QWidget* grid = window.CardView_Search->viewport();

    const std::vector<Typing> typings{
        {"English name", &TfrmChineseEnglish::edt_English, QStringLiteral("black galaxy")},
        {"English name", &TfrmChineseEnglish::edt_English, QStringLiteral("white")},
        {"English name, no match at the end", &TfrmChineseEnglish::edt_English, QStringLiteral("emperador xq")},
        {"Chinese name", &TfrmChineseEnglish::edt_Chinese, QStringLiteral("芝麻白")},
        {"code", &TfrmChineseEnglish::edt_Code, QStringLiteral("G603-1")},
    };

    // Keystrokes: every prefix of every text, each run ending with the page painted.
    std::vector<Sample> keystrokes;
    std::vector<Sample> plainKeystrokes;
    int firstRows = 0;
    for (const Typing& typing : typings) {
        QLineEdit* box = window.*typing.box;
        for (int length = 1; length <= typing.text.size(); ++length) {
            const QString prefix = typing.text.left(length);
            box->setText(prefix);
            window.BtnSearchClick(); // warm
            for (int r = 0; r < runs; ++r) {
                keystrokes.push_back(timed([&] {
                    window.BtnSearchClick(); // what the end of the typing pause runs
                    paintNow(grid);
                }));
            }
            firstRows = std::max(firstRows, window.dictionarySearch().matchCount());
        }
        box->clear();
    }
    // Plain searches, the same texts without the window.
    for (const Typing& typing : typings) {
        for (int length = 1; length <= typing.text.size(); ++length) {
            DictionarySearch::Criteria criteria;
            const QString prefix = typing.text.left(length);
            if (typing.box == &TfrmChineseEnglish::edt_English)
                criteria.englishName = prefix;
            else if (typing.box == &TfrmChineseEnglish::edt_Chinese)
                criteria.chineseName = prefix;
            else
                criteria.code = prefix;
            DictionarySearch search;
            ClientDataSet rows;
            search.search(criteria, rows);
            for (int r = 0; r < runs; ++r)
                plainKeystrokes.push_back(timed([&] { search.search(criteria, rows); }));
        }
    }
    // A type chosen alone.
    std::vector<Sample> typeChoice;
    window.cbbCatalog->setCurrentIndex(window.cbbCatalog->findData(QStringLiteral("Marble")));
    window.BtnSearchClick();
    for (int r = 0; r < runs * 4; ++r)
        typeChoice.push_back(timed([&] {
            window.BtnSearchClick();
            paintNow(grid);
        }));
    const int marbles = window.dictionarySearch().matchCount();
    window.cbbCatalog->setCurrentIndex(0);

    // Page turns within broad searches: next page by page from the first, the
    // last page, and Go to a middle page.
    std::vector<Sample> nextTurns, lastTurns, goTurns, plainTurns;
    const QString broad[] = {QString(), QStringLiteral("white"), QStringLiteral("a")};
    int broadest = 0;
    for (const QString& text : broad) {
        window.edt_English->setText(text);
        window.BtnSearchClick();
        broadest = std::max(broadest, window.dictionarySearch().matchCount());
        for (int r = 0; r < runs * 4; ++r)
            nextTurns.push_back(timed([&] {
                window.NextButton->click();
                paintNow(grid);
            }));
        for (int r = 0; r < runs; ++r) {
            window.FirstButton->click();
            lastTurns.push_back(timed([&] {
                window.LastButton->click();
                paintNow(grid);
            }));
            window.PageEdit->setText(QString::number(window.dictionarySearch().pageCount() / 2));
            goTurns.push_back(timed([&] {
                window.GoButton->click();
                paintNow(grid);
            }));
        }
        DictionarySearch::Criteria criteria;
        criteria.englishName = text;
        DictionarySearch search;
        ClientDataSet rows;
        search.search(criteria, rows);
        for (int r = 0; r < runs * 4; ++r) {
            plainTurns.push_back(timed([&] { search.next(rows); }));
            plainTurns.push_back(timed([&] { search.last(rows); }));
            plainTurns.push_back(timed([&] { search.first(rows); }));
        }
    }

    std::vector<Sample> allTurns = nextTurns;
    allTurns.insert(allTurns.end(), lastTurns.begin(), lastTurns.end());
    allTurns.insert(allTurns.end(), goTurns.begin(), goTurns.end());

    std::printf("dictionary: %d entries; broadest search %d matches, %d marbles\n", entries, broadest, marbles);
    std::printf("keystroke to first page shown (window, grid painted):\n");
    print("every prefix of five typed texts", summarise(keystrokes), "  (goal <= 30 ms median)");
    print("type Marble chosen alone", summarise(typeChoice), "");
    print("search alone (count and first page)", summarise(plainKeystrokes), "");
    std::printf("page turn to the page shown (window, grid painted):\n");
    print("all turns", summarise(allTurns), "  (goal <= 10 ms median)");
    print("next", summarise(nextTurns), "");
    print("last", summarise(lastTurns), "");
    print("Go to a middle page", summarise(goTurns), "");
    print("page read alone (next, last, first)", summarise(plainTurns), "");
    Dovra::closeDatabases();
    return 0;
}
