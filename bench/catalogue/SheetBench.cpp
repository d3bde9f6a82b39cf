// Selection sheet benchmark: how long a PDF sheet of stones takes with their
// pictures in the cache, how much memory writing it adds, and whether the
// main thread stays free while the sheet is made on its worker thread.
//
//   selection_sheet_bench [--stones 60] [--picture 1024x768]
//
// The pictures are textures the benchmark draws into a temporary cache
// folder first (not timed); the sheet then reads them as the program does.
#include "../BenchSupport.h"

#include "catalogue/SheetJob.h"
#include "catalogue/SheetPainter.h"
#include "catalogue/SheetWriter.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// Resident memory now and at its peak (VmHWM), in MB; 0 when unknown (Linux only).
struct Memory
{
    double now = 0;
    double peak = 0;
};

Memory memory()
{
    Memory m;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            m.now = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        else if (line.startsWith("VmHWM:"))
            m.peak = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return m;
}

// Starts the peak (VmHWM) again from the memory resident now (Linux).
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

const char* verdict(double value, double goal)
{
    return value <= goal ? "met" : "NOT MET";
}

// A stone-like texture: grains of colour over a base, so the JPEG is as large as a photograph's.
QImage texture(const QSize& size, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_RGB32);
    const QColor base =
        QColor::fromHsv(int(random.bounded(360)), 40 + int(random.bounded(120)), 60 + int(random.bounded(160)));
    image.fill(base);
    QPainter painter(&image);
    for (int i = 0; i < size.width() * size.height() / 60; ++i) {
        const QColor grain = base.lighter(60 + int(random.bounded(90)));
        painter.fillRect(int(random.bounded(size.width())), int(random.bounded(size.height())),
                         1 + int(random.bounded(6)), 1 + int(random.bounded(4)), grain);
    }
    return image;
}

QVector<SheetStone> stones(int count, const QString& folder, const QSize& pictureSize)
{
    QVector<SheetStone> list;
    for (int i = 0; i < count; ++i) {
        SheetStone s;
        s.materialId = QString::number(i + 1);
        s.nameEn = QStringLiteral("Demo Granite %1 Polished Slab").arg(i + 1);
        s.nameCn = QStringLiteral("演示花岗石%1号").arg(i + 1);
        s.countryEn = QStringLiteral("China");
        s.countryCn = QStringLiteral("中国");
        s.catalogEn = QStringLiteral("Granite");
        s.catalogCn = QStringLiteral("花岗石");
        s.colorEn = QStringLiteral("Grey");
        s.colorCn = QStringLiteral("灰色");
        s.values = StoneTestValues::fromCatalogue(2.6 + (i % 5) * 0.05, 0.1 + (i % 7) * 0.05, 1200, 120);
        s.fitness = StoneFitness::check(s.catalogEn, s.values);
        s.pictureFile = folder + QStringLiteral("/%1B.jpg").arg(i + 1);
        if (!QFileInfo::exists(s.pictureFile))
            texture(pictureSize, quint32(i + 1)).save(s.pictureFile, "JPEG", 88);
        list << s;
    }
    return list;
}

SheetOptions options(SheetArrangement arrangement)
{
    SheetOptions o;
    o.title = QStringLiteral("Granites for the Harbour Hotel");
    o.client = QStringLiteral("Meridian Builders Ltd");
    o.note = QStringLiteral("Prices on request.");
    o.arrangement = arrangement;
    o.language = SheetLanguage::Both;
    o.date = QDate::currentDate();
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    BenchSupport::runOffscreen();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("stones"), QStringLiteral("Stones on the sheet."), QStringLiteral("n"), QStringLiteral("60")});
    parser.addOption({QStringLiteral("picture"), QStringLiteral("Size of each cached picture."), QStringLiteral("WxH"),
                      QStringLiteral("1024x768")});
    parser.addHelpOption();
    parser.process(app);
    const int count = std::max(1, parser.value(QStringLiteral("stones")).toInt());
    const QStringList wh = parser.value(QStringLiteral("picture")).split(QLatin1Char('x'));
    const QSize pictureSize(wh.value(0).toInt(), wh.value(1).toInt());

    QTemporaryDir dir;
    std::printf("Drawing %d cached pictures of %dx%d...\n", count, pictureSize.width(), pictureSize.height());
    std::fflush(stdout);
    const QVector<SheetStone> list = stones(std::max(count, 200), dir.path(), pictureSize);
    const QVector<SheetStone> sheet = list.mid(0, count);
    const SheetTexts texts = SheetTexts::load(false);
    // Fonts and the no-photo picture once, as a running program has them.
    {
        const SheetPainter warm(options(SheetArrangement::Grid2x3), texts, list.mid(0, 1));
        SheetWriter::writePdf(dir.filePath(QStringLiteral("warm.pdf")), warm);
    }

    std::printf("\n%-44s %10s %14s\n", "figure", "value", "goal");
    for (const SheetArrangement arrangement : {SheetArrangement::Grid2x3, SheetArrangement::OnePerPage}) {
        const char* name = arrangement == SheetArrangement::Grid2x3 ? "2 x 3" : "one per page";
        const SheetPainter painter(options(arrangement), texts, sheet);
        resetPeak();
        const Memory before = memory();
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = BenchSupport::threadCpuMs();
        const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
        const SheetWriter::Result result = SheetWriter::writePdf(path, painter);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const double cpu = BenchSupport::threadCpuMs() - cpuStart;
        const Memory after = memory();
        if (!result.written) {
            std::fprintf(stderr, "the sheet was not written: %s\n", qPrintable(result.error));
            return 1;
        }
        const double growth = after.peak - before.now;
        std::printf("%d-stone sheet, %-12s %-14s %7.0f ms %14s: %s\n", count, name, "elapsed", ms, "<= 2000 ms",
                    verdict(ms, 2000));
        std::printf("%d-stone sheet, %-12s %-14s %7.0f ms\n", count, name, "processor", cpu);
        std::printf("%d-stone sheet, %-12s %-14s %7.1f MB %14s: %s (peak %.1f MB, %.1f MB before)\n", count, name,
                    "memory growth", growth, "<= 100 MB", verdict(growth, 100), after.peak, before.now);
        std::printf("%d-stone sheet, %-12s %-14s %7.1f MB, %d pages\n", count, name, "file",
                    double(QFileInfo(path).size()) / 1048576.0, painter.pageCount());
    }

    // 200 stones on the worker thread: the main thread's longest wait for its events meanwhile.
    SheetJob job(options(SheetArrangement::OnePerPage), texts, list.mid(0, 200),
                 dir.filePath(QStringLiteral("200.pdf")), false);
    job.start();
    double elapsed = 0;
    const double stall = BenchSupport::longestStallUntil([&] { return job.isFinished(); }, 120000, &elapsed);
    job.wait();
    std::printf("200-stone sheet on its thread, one per page  %7.0f ms\n", elapsed);
    std::printf("main thread's longest stall meanwhile        %7.1f ms %14s: %s\n", stall, "<= 50 ms",
                verdict(stall, 50));
    return job.result().written ? 0 : 1;
}
