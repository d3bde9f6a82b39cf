// varnelle-demodata: writes the demo stone database into a program folder and
// the files the portal serves (pictures, flags, the stone data package) into
// the portal's web root. The output is the same on every run.
//
//   varnelle-demodata --program-dir DIR --portal-dir DIR [--synthetic N] [--dictionary N] [--updater FILE]
//
// Program folder:  Data/StoneData.db (the user's Data/UserData.db is left alone)
//                  update-key.pub (the demo's public key for the signed update)
// Portal web root: Picture/Stone/<name>-<id>B.jpg and ...S.jpg  (the Pic references)
//                  Picture/Nophoto.jpg
//                  Images/Country/<0..237>.jpg
//                  Varnelle/Data/Stones.rar  (length + zlib stream of the stone database)
//                  Varnelle/Software/update.txt, update.txt.minisig and the packages (a newer version:
//                  see UpdatePublisher)
// Beside the portal web root: update-signing.key (the demo's secret signing key, never served)
// --synthetic N writes a catalogue of N stones for measurements, without stone pictures.
// --dictionary N fills the dictionary to N entries for measurements.
// With either of them the portal folder may be left out.
#include "CatalogueWriter.h"
#include "DemoData.h"
#include "PictureMaker.h"
#include "UpdatePublisher.h"
#include "dovra/DatabaseSchema.h"
#include "dovra/DovraError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

void say(const QString& text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Runs work(i) for i in 0..count-1 on every core; each item stands alone.
template <typename Work> bool forEachParallel(int count, Work work)
{
    std::atomic<int> nextItem{0};
    std::atomic<bool> ok{true};
    const int threads = qMax(1, int(std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (int i = nextItem++; i < count; i = nextItem++) {
                if (!work(i))
                    ok = false;
            }
        });
    }
    for (std::thread& thread : pool)
        thread.join();
    return ok;
}

bool writePackage(const QString& database, const QString& package)
{
    QFile in(database);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = in.readAll();
    // qCompress prefixes a big-endian length; the package wants it little-endian.
    const QByteArray compressed = qCompress(content, 9);
    QByteArray out(4, '\0');
    qToLittleEndian(quint32(content.size()), out.data());
    out += compressed.mid(4);
    QDir().mkpath(QFileInfo(package).absolutePath());
    QSaveFile file(package);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size() && file.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("varnelle-demodata"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the demo stone catalogue and the portal's pictures."));
    parser.addHelpOption();
    const QCommandLineOption programDir(QStringLiteral("program-dir"),
                                        QStringLiteral("Program folder that receives Data/StoneData.db."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption portalDir(QStringLiteral("portal-dir"),
                                       QStringLiteral("The portal's web root that receives pictures and flags."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption synthetic(QStringLiteral("synthetic"),
                                       QStringLiteral("Write a catalogue of N stones, without stone pictures."),
                                       QStringLiteral("N"));
    const QCommandLineOption dictionary(QStringLiteral("dictionary"),
                                        QStringLiteral("Fill the dictionary to N entries."), QStringLiteral("N"));
    const QCommandLineOption updaterFile(QStringLiteral("updater"),
                                         QStringLiteral("The updater program to publish in the newer version."),
                                         QStringLiteral("FILE"));
    parser.addOptions({programDir, portalDir, synthetic, dictionary, updaterFile});
    parser.process(app);

    int count = 0;
    if (parser.isSet(synthetic)) {
        bool ok = false;
        count = parser.value(synthetic).toInt(&ok);
        if (!ok || count < 1) {
            std::fprintf(stderr, "--synthetic needs a positive number\n");
            return 2;
        }
    }
    int dictionaryRows = 0;
    if (parser.isSet(dictionary)) {
        bool ok = false;
        dictionaryRows = parser.value(dictionary).toInt(&ok);
        if (!ok || dictionaryRows < 1) {
            std::fprintf(stderr, "--dictionary needs a positive number\n");
            return 2;
        }
    }
    const bool measuring = count > 0 || dictionaryRows > 0;
    if (!parser.isSet(programDir) || (!parser.isSet(portalDir) && !measuring)) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }

    QElapsedTimer timer;
    timer.start();
    try {
        CatalogueWriter catalogue(count);
        catalogue.setDictionarySize(dictionaryRows);
        const QString database = QDir(parser.value(programDir)).absoluteFilePath(DatabaseSchema::stoneDataFile());
        catalogue.writeDatabase(database);
        say(QStringLiteral("%1: %2 stones, %3 countries, %4 dictionary entries (%5 ms)")
                .arg(QDir::toNativeSeparators(database))
                .arg(catalogue.stones().size())
                .arg(countries().size())
                .arg(catalogue.dictionarySize())
                .arg(timer.elapsed()));

        if (!parser.isSet(portalDir))
            return 0;
        const QDir portal(parser.value(portalDir));
        bool ok = PictureMaker::writeJpeg(PictureMaker::noPhoto(160, 120),
                                          portal.absoluteFilePath(QStringLiteral("Picture/Nophoto.jpg")));
        ok = forEachParallel(int(countries().size()),
                             [&](int i) {
                                 const Country& c = countries()[i];
                                 return PictureMaker::writeJpeg(
                                     PictureMaker::flag(c.id, c.english),
                                     portal.absoluteFilePath(QStringLiteral("Images/Country/%1.jpg").arg(c.id)), 92);
                             }) &&
             ok;
        if (count == 0) {
            const QVector<DemoStone>& stones = catalogue.stones();
            ok = forEachParallel(
                     int(stones.size()),
                     [&](int i) {
                         const DemoStone& s = stones[i];
                         if (!s.pic.endsWith(QLatin1String(".jpg")))
                             return true; // Qt writes no GIF; the catalogue hides these stones anyway
                         const QImage big = PictureMaker::stoneTexture(categories()[s.category].english,
                                                                       colours()[s.colour].english, s.seed, 480, 360);
                         const QImage small = big.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                         return PictureMaker::writeJpeg(big, portal.absoluteFilePath(s.pic)) &&
                                PictureMaker::writeJpeg(small,
                                                        portal.absoluteFilePath(CatalogueWriter::smallPicture(s.pic)));
                     }) &&
                 ok;
            ok = writePackage(database, portal.absoluteFilePath(QStringLiteral("Varnelle/Data/Stones.rar"))) && ok;
            ok = UpdatePublisher::publish(portal.absolutePath(), parser.value(programDir), parser.value(updaterFile)) &&
                 ok;
        }
        if (!ok) {
            std::fprintf(stderr, "Some portal files could not be written below %s\n",
                         qPrintable(QDir::toNativeSeparators(portal.absolutePath())));
            return 1;
        }
        say(QStringLiteral("%1: pictures, flags, the stone data package and a newer version written (%2 ms in all)")
                .arg(QDir::toNativeSeparators(portal.absolutePath()))
                .arg(timer.elapsed()));
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
