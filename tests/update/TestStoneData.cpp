// The stone data package: streamed with its progress reported, unpacked with
// its length checked; a catalogue this program can open replaces the old one
// (kept as a backup), anything else is kept as "Stones" and the catalogue is
// left alone.
#include "FileBytes.h"
#include "LocalPortal.h"
#include "TempProgramFolder.h"
#include "UpdateFixtures.h"
#include "WindowTestWorld.h"

#include "app/TfrmTamsker.h"
#include "catalogue/TfrmNaturalStones.h"
#include "dovra/DatabaseSchema.h"
#include "dovra/Dovra.h"
#include "dovra/SqliteDatabase.h"
#include "portal/PortalServer.h"
#include "ui/MessageBox.h"
#include "update/StoneCatalogueCheck.h"
#include "update/StoneDataUpdate.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace UpdateFixtures;

namespace {
// A catalogue as the program builds it, with count stones.
QByteArray catalogue(int count)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.db"));
    {
        SqliteDatabase db;
        db.open(path, SqliteDatabase::Mode::ReadWriteCreate);
        DatabaseSchema::createStoneTables(db);
        for (int i = 0; i < count; ++i)
            db.execute(QStringLiteral("insert into StoneInfo_View (MaterialName, Pic) values (?, ?)"),
                       {QStringLiteral("Stone %1").arg(i), QStringLiteral("Picture/Stone/%1.jpg").arg(i)});
    }
    return FileBytes::read(path);
}
} // namespace

class TestStoneData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void catalogueReplacedBackupKept();
    void notACatalogueLeavesCatalogue_data();
    void notACatalogueLeavesCatalogue();
    void badPackageChangesNothing_data();
    void badPackageChangesNothing();
    void linkInMainWindow();

private:
    QString packagePath() const { return m_portal->dataFolder() + QStringLiteral("/Varnelle/Data/Stones.rar"); }
    QUrl packageUrl() const { return QUrl(m_portal->baseUrl() + QStringLiteral("Varnelle/Data/Stones.rar")); }
    QString cataloguePath() const { return m_folder->file(DatabaseSchema::stoneDataFile()); }

    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<LocalPortal> m_portal;
    QByteArray m_oldCatalogue;
};

void TestStoneData::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    m_portal = std::make_unique<LocalPortal>(*m_folder);
    QVERIFY(m_portal->started());
    m_oldCatalogue = catalogue(5);
    QVERIFY(m_folder->write(DatabaseSchema::stoneDataFile(), m_oldCatalogue));
}

void TestStoneData::cleanup()
{
    Dovra::closeDatabases();
    m_portal.reset();
    m_folder.reset();
}

void TestStoneData::catalogueReplacedBackupKept()
{
    const QByteArray fresh = catalogue(12);
    QVERIFY(FileBytes::write(packagePath(), stonePackage(fresh)));
    qint64 total = -1, last = 0;
    int steps = 0;
    bool ended = false;
    StoneDataUpdate::Progress progress;
    progress.begin = [&](qint64 t) { total = t; };
    progress.work = [&](qint64 received) {
        QVERIFY(received >= last);
        last = received;
        ++steps;
    };
    progress.end = [&] { ended = true; };
    const StoneDataUpdate::Downloaded d = StoneDataUpdate::download(packageUrl(), m_folder->path(), progress);
    QVERIFY2(d.ok, qPrintable(d.error));
    QVERIFY(d.isCatalogue);
    QCOMPARE(d.stones, qint64(12));
    QCOMPARE(total, qint64(stonePackage(fresh).size()));
    QCOMPARE(last, total);
    QVERIFY(steps >= 1);
    QVERIFY(ended);
    // Examined, not yet in place.
    QCOMPARE(FileBytes::read(cataloguePath()), m_oldCatalogue);

    const StoneDataUpdate::Installed installed = StoneDataUpdate::install(d, m_folder->path());
    QVERIFY2(installed.ok, qPrintable(installed.message));
    QVERIFY(installed.replacedCatalogue);
    QCOMPARE(installed.stonesBefore, qint64(5));
    QCOMPARE(installed.stonesAfter, qint64(12));
    QCOMPARE(installed.message, QStringLiteral("The stone catalogue was updated: 5 stones before, 12 stones now."));
    QCOMPARE(FileBytes::read(cataloguePath()), fresh);
    QCOMPARE(FileBytes::read(cataloguePath() + QStringLiteral(".backup")), m_oldCatalogue);
    QCOMPARE(StoneCatalogueCheck::countStones(cataloguePath()), qint64(12));
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("Stones"))));
    QVERIFY(!QFileInfo::exists(d.unpackedFile));
}

void TestStoneData::notACatalogueLeavesCatalogue_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("five bytes") << QByteArray("abcde");
    QTest::newRow("empty") << QByteArray();
    QByteArray other;
    {
        QTemporaryDir dir;
        SqliteDatabase db;
        db.open(dir.filePath(QStringLiteral("o.db")), SqliteDatabase::Mode::ReadWriteCreate);
        db.exec(QStringLiteral(
            "create table StoneInfo_View (MaterialName TEXT); insert into StoneInfo_View values ('x');"));
        db.close();
        other = FileBytes::read(dir.filePath(QStringLiteral("o.db")));
    }
    QTest::newRow("a database without the catalogue's columns") << other;
    QByteArray damaged = catalogue(30);
    damaged.replace(damaged.size() / 2, 4096, QByteArray(4096, '\x5a'));
    QTest::newRow("a damaged catalogue") << damaged;
}

void TestStoneData::notACatalogueLeavesCatalogue()
{
    QFETCH(QByteArray, content);
    QVERIFY(FileBytes::write(packagePath(), stonePackage(content)));
    const StoneDataUpdate::Downloaded d = StoneDataUpdate::download(packageUrl(), m_folder->path());
    QVERIFY2(d.ok, qPrintable(d.error));
    QVERIFY(!d.isCatalogue);
    QVERIFY(!d.notCatalogueReason.isEmpty());
    const StoneDataUpdate::Installed installed = StoneDataUpdate::install(d, m_folder->path());
    QVERIFY(installed.ok);
    QVERIFY(!installed.replacedCatalogue);
    QVERIFY(installed.message.contains(QLatin1String("not a stone catalogue")));
    QCOMPARE(FileBytes::read(m_folder->file(QStringLiteral("Stones"))), content);
    QCOMPARE(FileBytes::read(cataloguePath()), m_oldCatalogue);
    QVERIFY(!QFileInfo::exists(cataloguePath() + QStringLiteral(".backup")));
}

void TestStoneData::badPackageChangesNothing_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<int>("status");
    const QByteArray good = stonePackage(catalogue(3));
    QTest::newRow("short stone package") << stonePackage("abcde", 6) << 0;
    QTest::newRow("longer than stated") << stonePackage("abcdef", 5) << 0;
    QTest::newRow("truncated") << good.left(good.size() - 10) << 0;
    QTest::newRow("two bytes") << QByteArray("\x01\x00", 2) << 0;
    QTest::newRow("4 GB stated") << stonePackage("abcde", 0xFFFFFFFFu) << 0;
    QTest::newRow("HTTP 404") << QByteArray() << 404;
    QTest::newRow("HTTP 500 with a body") << good << 500;
}

void TestStoneData::badPackageChangesNothing()
{
    QFETCH(QByteArray, package);
    QFETCH(int, status);
    if (!package.isEmpty())
        QVERIFY(FileBytes::write(packagePath(), package));
    if (status == 500)
        m_portal->server()->setBehaviour(QStringLiteral("Varnelle/Data/Stones.rar"),
                                         PortalBehaviour::httpStatus(500, package));
    const StoneDataUpdate::Downloaded d = StoneDataUpdate::download(packageUrl(), m_folder->path());
    QVERIFY(!d.ok);
    QVERIFY(!d.error.isEmpty());
    if (status)
        QVERIFY2(d.error.contains(QString::number(status)), qPrintable(d.error));
    QCOMPARE(FileBytes::read(cataloguePath()), m_oldCatalogue);
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("Stones"))));
    QVERIFY(!QFileInfo::exists(d.unpackedFile));
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("Stones.rar.download"))));
}

void TestStoneData::linkInMainWindow()
{
    WindowTestWorld world;
    world.setConnected(true);
    const QList<MessageBox::Shown>& boxes = world.boxes();
    m_folder->copyDeliveredData();
    QVERIFY(FileBytes::write(packagePath(), stonePackage(catalogue(12))));
    {
        TfrmTamsker window;
        window.show();
        QVERIFY(window.frmNaturalStones);
        QPointer<TfrmNaturalStones> before = window.frmNaturalStones;
        Q_EMIT before->sWebLabel24->linkActivated(QStringLiteral("#"));
        QVERIFY(!before->sWebLabel24->isVisible());
        QTRY_VERIFY(!boxes.isEmpty());
        QCOMPARE(boxes.last().kind, MessageBox::Kind::Information);
        QCOMPARE(boxes.last().text, QStringLiteral("The stone catalogue was updated: 5 stones before, 12 stones now."));
        // The catalogue window was opened again on the new catalogue.
        QVERIFY(!before);
        QVERIFY(window.frmNaturalStones);
        QCOMPARE(FileBytes::read(cataloguePath() + QStringLiteral(".backup")), m_oldCatalogue);
    }
}

QTEST_MAIN(TestStoneData)
#include "TestStoneData.moc"
