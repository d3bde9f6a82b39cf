// Measures the stone fairs window from the moment the portal's answers have
// arrived to the lists shown: the five fair lists of 500 fairs each are
// converted through their transformation files, handed to the window, and
// the window is painted, offscreen.
//
// The answers are the substitute portal's own, fetched once through the
// stone fair service and grown to 500 records by repeating their records,
// so they keep whatever shape the portal gives them.
//
//   fairs_bench [--fairs N] [--runs N]
#include "../BenchSupport.h"
#include "../BenchWindows.h"
#include "LocalPortal.h"
#include "OpenWindow.h"
#include "fairs/TfrmStoneFairs.h"
#include "imbrel/Imbrel.h"
#include "platform/ClientDataSet.h"
#include "platform/ProgramFolder.h"
#include "portal/PortalServer.h"
#include "portal/services/PortalServices.h"
#include "services/RegisterServices.h"
#include "services/SoapProxy.h"
#include "services/StoneFairSoap.h"
#include "services/TWebServerDone.h"
#include "ui/CardView.h"
#include "ui/SharedState.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QLayout>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void report(const char* what, const BenchSupport::Figures& f)
{
    std::printf("%-48s median %8.2f ms   p90 %8.2f ms   worst %8.2f ms\n", what, f.median, f.p90, f.worst);
}

// The answer with exactly `count` records, the portal's records repeated in turn.
QByteArray grown(const QByteArray& answer, int count)
{
    const int first = answer.indexOf("<Table");
    const int lastEnd = answer.lastIndexOf("</Table>");
    if (first < 0 || lastEnd < 0)
        return answer;
    const int end = lastEnd + int(qstrlen("</Table>"));
    QList<QByteArray> records;
    int pos = first;
    while (pos < end) {
        const int close = answer.indexOf("</Table>", pos);
        if (close < 0)
            break;
        records << answer.mid(pos, close + 8 - pos);
        pos = answer.indexOf("<Table", close);
        if (pos < 0 || pos > end)
            break;
    }
    QByteArray body;
    for (int i = 0; i < count; ++i)
        body += records.at(i % records.size());
    return answer.left(first) + body + answer.mid(end);
}

struct List
{
    const char* operation;
    const char* transformation;
};

const List kLists[] = {
    {"GetStoneFairs", "fair"},
    {"GetCommendStoneFairs", "CommendStoneFairs"},
    {"GetStoneFairsReports", "FairsReports"},
    {"GetRecentStoneFair", "RecentStoneFair"},
    {"GetHotStoneFair", "HotStoneFair"},
};

} // namespace

int main(int argc, char* argv[])
{
    BenchSupport::runOffscreen();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("fairs"), QStringLiteral("fairs per list"), QStringLiteral("n"), QStringLiteral("500")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("runs"), QStringLiteral("n"), QStringLiteral("31")});
    parser.addHelpOption();
    parser.process(app);
    const int fairs = qMax(1, parser.value(QStringLiteral("fairs")).toInt());
    const int runs = qMax(3, parser.value(QStringLiteral("runs")).toInt());

    QTemporaryDir programDir;
    ProgramFolder::setOverride(programDir.path());
    QDir().mkpath(programDir.filePath(QStringLiteral("XML")));
    for (const QString& name : QDir(QStringLiteral(VARNELLE_SOURCE_XML_DIR)).entryList(QDir::Files))
        QFile::copy(QStringLiteral(VARNELLE_SOURCE_XML_DIR "/") + name,
                    programDir.filePath(QStringLiteral("XML/") + name));
    BenchWindows::reportMessageBoxes();

    const LocalPortal portal(programDir.path());
    if (!portal.started()) {
        std::fprintf(stderr, "the portal did not start\n");
        return 1;
    }
    PortalServices::install(*portal.server(), PortalServicesSettings());
    RegisterServices();

    // The portal's answers, as they arrive, grown to the number of fairs.
    QHash<QString, QByteArray> answers;
    {
        auto proxy = std::make_shared<SoapProxy>();
        const auto service = GetStoneFairSoap(false, QString(), proxy);
        proxy->setOnAfterExecute(
            [&](const QString& method, const QByteArray& response) { answers.insert(method, grown(response, fairs)); });
        service->GetStoneFairs();
        service->GetCommendStoneFairs(10);
        service->GetStoneFairsReports(3);
        service->GetRecentStoneFair(6);
        service->GetHotStoneFair(6);
    }
    for (const List& list : kLists) {
        if (!answers.contains(QLatin1String(list.operation))) {
            std::fprintf(stderr, "no answer for %s\n", list.operation);
            return 1;
        }
    }

    NetFlag = QStringLiteral("N"); // the window starts no worker: the bench hands it the lists
    std::vector<double> conversion, shown, total, cpu;
    for (int run = 0; run < runs + 2; ++run) {
        auto window = openWindow<TfrmStoneFairs>(QSize(1280, 800));
        QApplication::processEvents();

        ClientDataSet sets[5];
        QElapsedTimer timer;
        const double cpuStart = BenchSupport::threadCpuMs();
        timer.start();
        for (int i = 0; i < 5; ++i)
            ConvertAnswer(answers.value(QLatin1String(kLists[i].operation)), QLatin1String(kLists[i].transformation),
                          sets[i]);
        const qint64 converted = timer.nsecsElapsed();
        TfrmStoneFairs::FairLists lists;
        lists.allFairs = &sets[0];
        lists.commendedFairs = &sets[1];
        lists.reports = &sets[2];
        lists.recentFairs = &sets[3];
        lists.hotFairs = &sets[4];
        window->FillFromLists(lists);
        // Shown: laid out and painted. The picture loads start right after.
        window->layout()->activate();
        window->repaint();
        const qint64 done = timer.nsecsElapsed();
        const double cpuDone = BenchSupport::threadCpuMs() - cpuStart;
        QApplication::processEvents();
        if (window->FairView->recordCount() != fairs || sets[0].recordCount() != fairs) {
            std::fprintf(stderr, "expected %d fairs, the view shows %d\n", fairs, window->FairView->recordCount());
            return 1;
        }
        if (run >= 2) { // the first runs warm the caches
            conversion.push_back(double(converted) / 1e6);
            shown.push_back(double(done - converted) / 1e6);
            total.push_back(double(done) / 1e6);
            cpu.push_back(cpuDone);
        }
        window->close();
        window.reset();
        QApplication::processEvents();
    }
    // Let the last picture set end before the folders go.
    QElapsedTimer wait;
    wait.start();
    while (Imbrel::liveThreadCount() > 0 && wait.elapsed() < 30000)
        QTest::qWait(20);

    std::printf("Stone fairs window, %d fairs in each of the five lists, %d runs\n", fairs, runs);
    report("answers converted (five lists)", BenchSupport::figures(conversion));
    report("lists filled and window painted", BenchSupport::figures(shown));
    report("answer arrived -> shown (goal <= 150 ms)", BenchSupport::figures(total));
    report("  the same, main-thread CPU time", BenchSupport::figures(cpu));
    return 0;
}
