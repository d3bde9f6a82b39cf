// A read-only installation's shipped catalogue against the user's downloaded
// copy: the copy is read until the package tool ships a newer catalogue.
#include "FileBytes.h"
#include "ReadOnlyInstall.h"
#include "TempProgramFolder.h"

#include "dovra/DatabaseSchema.h"
#include "dovra/ShippedCatalogue.h"
#include "platform/DataLocation.h"

#include <QDateTime>
#include <QFile>
#include <QTest>

#include <memory>

class TestShippedCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newerShippedCatalogueWins_data();
    void newerShippedCatalogueWins();
    void writableFolderHasOneCatalogue();
};

namespace {
bool setModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}
} // namespace

void TestShippedCatalogue::newerShippedCatalogueWins_data()
{
    QTest::addColumn<bool>("shipped");       // the program folder holds a catalogue
    QTest::addColumn<bool>("downloaded");    // the user's data folder holds one
    QTest::addColumn<QString>("stamp");      // "shipped": the shipped one's as it is, "other", or none
    QTest::addColumn<int>("shippedAgeDays"); // how old the shipped file is; the download is a day old
    QTest::addColumn<bool>("shippedWins");
    QTest::newRow("downloaded over this shipped catalogue") << true << true << "shipped" << 30 << false;
    QTest::newRow("downloaded over this one, shipped file newer") << true << true << "shipped" << 0 << false;
    QTest::newRow("the package shipped another catalogue since") << true << true << "other" << 30 << true;
    QTest::newRow("no stamp, shipped file older") << true << true << "" << 30 << false;
    QTest::newRow("no stamp, shipped file newer") << true << true << "" << 0 << true;
    QTest::newRow("nothing shipped") << false << true << "other" << 0 << false;
    QTest::newRow("nothing downloaded") << true << false << "other" << 0 << true;
}

void TestShippedCatalogue::newerShippedCatalogueWins()
{
    QFETCH(bool, shipped);
    QFETCH(bool, downloaded);
    QFETCH(QString, stamp);
    QFETCH(int, shippedAgeDays);
    QFETCH(bool, shippedWins);
    const TempProgramFolder program;
    const ReadOnlyInstall install;
    const QString catalogue = DatabaseSchema::stoneDataFile();
    const QString shippedPath = program.file(catalogue);
    const QString copyPath = install.userFile(catalogue);
    const QDateTime now = QDateTime::currentDateTime();
    if (shipped) {
        QVERIFY(program.write(catalogue, "shipped"));
        QVERIFY(setModified(shippedPath, now.addDays(-shippedAgeDays)));
    }
    if (downloaded) {
        QVERIFY(install.write(catalogue, "downloaded"));
        QVERIFY(setModified(copyPath, now.addDays(-1)));
    }
    if (stamp == QLatin1String("shipped"))
        QVERIFY(FileBytes::write(ShippedCatalogue::stampFile(), ShippedCatalogue::stamp().toUtf8()));
    else if (stamp == QLatin1String("other"))
        QVERIFY(FileBytes::write(ShippedCatalogue::stampFile(), "7:1700000000000"));

    const bool setAside = ShippedCatalogue::preferNewer();
    QCOMPARE(setAside, shippedWins && downloaded);
    QCOMPARE(DataLocation::readFile(catalogue), shippedWins ? shippedPath : copyPath);
    if (setAside) {
        // The download is kept aside, not lost; its stamp goes with it.
        QCOMPARE(FileBytes::read(copyPath + QStringLiteral(".backup")), QByteArray("downloaded"));
        QVERIFY(!QFileInfo::exists(ShippedCatalogue::stampFile()));
    }
    if (shipped)
        QCOMPARE(FileBytes::read(shippedPath), QByteArray("shipped"));
    // An unstamped copy that stays is stamped now: a later package upgrade is seen by its stamp.
    if (shipped && downloaded && !shippedWins)
        QCOMPARE(QString::fromUtf8(FileBytes::read(ShippedCatalogue::stampFile())), ShippedCatalogue::stamp());
    // Decided once: the next start keeps what this one chose.
    QVERIFY(!ShippedCatalogue::preferNewer());
    QCOMPARE(DataLocation::readFile(catalogue), shippedWins ? shippedPath : copyPath);
}

// Where the program writes into its own folder there is one catalogue, and nothing is stamped or moved.
void TestShippedCatalogue::writableFolderHasOneCatalogue()
{
    const TempProgramFolder program;
    const ReadOnlyInstall install; // for its user folder of the test's own
    DataLocation::setWritableOverride(1);
    QVERIFY(program.write(DatabaseSchema::stoneDataFile(), "the catalogue"));
    QVERIFY(install.write(DatabaseSchema::stoneDataFile(), "a copy from elsewhere"));
    ShippedCatalogue::recordUserCopy();
    QVERIFY(!ShippedCatalogue::preferNewer());
    QCOMPARE(DataLocation::readFile(DatabaseSchema::stoneDataFile()), program.file(DatabaseSchema::stoneDataFile()));
    QCOMPARE(FileBytes::read(program.file(DatabaseSchema::stoneDataFile())), QByteArray("the catalogue"));
    QCOMPARE(FileBytes::read(install.userFile(DatabaseSchema::stoneDataFile())), QByteArray("a copy from elsewhere"));
    QVERIFY(!QFileInfo::exists(ShippedCatalogue::stampFile()));
}

QTEST_GUILESS_MAIN(TestShippedCatalogue)
#include "TestShippedCatalogue.moc"
