// The stone data package: streamed with its progress reported, unpacked with
// its length checked; a catalogue this program can open replaces the old one
// (kept as a backup), anything else is kept as "Stones" and the catalogue is
// left alone.
#include "FileBytes.h"
#include "LocalPortal.h"
#include "ReadOnlyInstall.h"
#include "TempProgramFolder.h"
#include "UpdateFixtures.h"
#include "WindowTestWorld.h"

#include "app/TfrmTamsker.h"
#include "catalogue/TfrmNaturalStones.h"
#include "dovra/DatabaseSchema.h"
#include "dovra/Dovra.h"
#include "dovra/ShippedCatalogue.h"
#include "dovra/SqliteDatabase.h"
#include "platform/DataLocation.h"
#include "portal/PortalServer.h"
#include "ui/MessageBox.h"
#include "update/StoneCatalogueCheck.h"
#include "update/StoneDataUpdate.h"
#include "update/TStoneDownLoadThread.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

using namespace UpdateFixtures;

namespace {
// A catalogue as the program builds it, with count stones.
QByteArray catalogue(int count)
{
    // The temporary folder is removed when the function returns, so the catalogue's bytes are read
    // back before then and outlive the folder.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.db"));
    {
        // Scoped so that db is destroyed before the file is read back, and every insert is already
        // in the bytes returned.
        SqliteDatabase db;
        db.open(path, SqliteDatabase::Mode::ReadWriteCreate);
        DatabaseSchema::createStoneTables(db);
        // Each stone gets its own name and picture path; for count 12 these are Stone 0 to Stone
        // 11.
        for (int i = 0; i < count; ++i)
            db.execute(QStringLiteral("insert into StoneInfo_View (MaterialName, Pic) values (?, ?)"),
                       {QStringLiteral("Stone %1").arg(i), QStringLiteral("Picture/Stone/%1.jpg").arg(i)});
    }
    return FileBytes::read(path);
}

// A catalogue as the program builds it, then changed by sql; its path in dir.
QString changedCatalogue(const QTemporaryDir& dir, const QString& sql)
{
    // The file lives in the caller's dir, so it lasts as long as that QTemporaryDir does.
    const QString path = dir.filePath(QStringLiteral("changed.db"));
    SqliteDatabase db;
    db.open(path, SqliteDatabase::Mode::ReadWriteCreate);
    DatabaseSchema::createStoneTables(db);
    // One stone and one country form the base every changed catalogue starts from, which is why a
    // genuine one counts exactly 1 stone.
    db.exec(QStringLiteral("insert into StoneInfo_View (MaterialName) values ('Stone');"
                           "insert into Sys_Country (countryname) values ('Spain');"));
    // Every column of StoneInfo_View as null, for a view that passes the column check.
    QStringList nulls;
    // For columns MaterialName and Pic this builds "null as MaterialName" and "null as Pic",
    // joined below with commas.
    for (const QString& column : db.tableColumns(QStringLiteral("StoneInfo_View")))
        nulls.append(QStringLiteral("null as ") + column);
    // A copy is made because replace changes the string in place and sql is const.
    QString text = sql;
    // Only the placeholder %nulls is replaced; an empty sql runs nothing, leaving the catalogue as
    // the program builds it.
    db.exec(text.replace(QLatin1String("%nulls"), nulls.join(QLatin1Char(','))));
    return path;
}
} // namespace

// Each test function, and each of its data rows, gets a fresh program folder, local portal and
// five-stone catalogue from init, removed again by cleanup.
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
    void genuinePackageAccepted_data();
    void genuinePackageAccepted();
    void packageSchemaRefused_data();
    void packageSchemaRefused();
    void cancelledCheckEnds_data();
    void cancelledCheckEnds();
    void swapWaitsForModalDialog_data();
    void swapWaitsForModalDialog();
    void stopEndsDownload_data();
    void stopEndsDownload();
    void leftOverInstalledAtStart_data();
    void leftOverInstalledAtStart();
    void leftOverInReadOnlyInstall();

private:
    // The package sits in the portal's data folder at the same relative path that packageUrl
    // requests, so writing here sets what the portal serves.
    QString packagePath() const { return m_portal->dataFolder() + QStringLiteral("/Varnelle/Data/Stones.rar"); }
    QUrl packageUrl() const { return QUrl(m_portal->baseUrl() + QStringLiteral("Varnelle/Data/Stones.rar")); }
    // The installed catalogue in the temporary program folder; tests compare it with
    // m_oldCatalogue to see whether it changed.
    QString cataloguePath() const { return m_folder->file(DatabaseSchema::stoneDataFile()); }

    // Declared before m_portal, so on destruction the portal goes first; it was built from this
    // folder.
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<LocalPortal> m_portal;
    // The bytes init installed, the reference both for an unchanged catalogue and for the expected
    // backup.
    QByteArray m_oldCatalogue;
};

void TestStoneData::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    m_portal = std::make_unique<LocalPortal>(*m_folder);
    // A portal that did not start would make every download fail, so the test stops here.
    QVERIFY(m_portal->started());
    // Five stones, matching "5 stones before" in the expected messages.
    m_oldCatalogue = catalogue(5);
    QVERIFY(m_folder->write(DatabaseSchema::stoneDataFile(), m_oldCatalogue));
}

void TestStoneData::cleanup()
{
    // Databases are closed first, so no open handle remains on files in the folder when it is
    // removed.
    Dovra::closeDatabases();
    // Portal before folder, since the portal was built from the folder.
    m_portal.reset();
    m_folder.reset();
}

void TestStoneData::catalogueReplacedBackupKept()
{
    // Twelve stones, so the install message can show a change from 5 to 12.
    const QByteArray fresh = catalogue(12);
    QVERIFY(FileBytes::write(packagePath(), stonePackage(fresh)));
    // total starts at -1, so the comparison with the package size proves begin was called.
    qint64 total = -1, last = 0;
    int steps = 0;
    bool ended = false;
    StoneDataUpdate::Progress progress;
    progress.begin = [&](qint64 t) { total = t; };
    progress.work = [&](qint64 received) {
        // Progress must never go backwards; last ends equal to total once the whole package has
        // arrived.
        QVERIFY(received >= last);
        last = received;
        ++steps;
    };
    progress.end = [&] { ended = true; };
    // download only fetches, unpacks and examines; the catalogue is changed only by install.
    const StoneDataUpdate::Downloaded d = StoneDataUpdate::download(packageUrl(), m_folder->path(), progress);
    QVERIFY2(d.ok, qPrintable(d.error));
    QVERIFY(d.isCatalogue);
    QCOMPARE(d.stones, qint64(12));
    // The total reported is the size of the package as served, not of the unpacked catalogue.
    QCOMPARE(total, qint64(stonePackage(fresh).size()));
    QCOMPARE(last, total);
    QVERIFY(steps >= 1);
    QVERIFY(ended);
    // Examined, not yet in place.
    QCOMPARE(FileBytes::read(cataloguePath()), m_oldCatalogue);

    // install works from the Downloaded result, that is from the file download left and what its
    // examination found.
    const StoneDataUpdate::Installed installed = StoneDataUpdate::install(d, m_folder->path());
    QVERIFY2(installed.ok, qPrintable(installed.message));
    QVERIFY(installed.replacedCatalogue);
    QCOMPARE(installed.stonesBefore, qint64(5));
    QCOMPARE(installed.stonesAfter, qint64(12));
    // The counts before and after are read from the old and the new catalogue and give this exact
    // text.
    QCOMPARE(installed.message, QStringLiteral("The stone catalogue was updated: 5 stones before, 12 stones now."));
    QCOMPARE(FileBytes::read(cataloguePath()), fresh);
    // The old catalogue is kept beside the new one with ".backup" appended to its name.
    QCOMPARE(FileBytes::read(cataloguePath() + QStringLiteral(".backup")), m_oldCatalogue);
    QCOMPARE(StoneCatalogueCheck::countStones(cataloguePath()), qint64(12));
    // A catalogue is not also left as "Stones", and the unpacked file does not remain after
    // install.
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("Stones"))));
    QVERIFY(!QFileInfo::exists(d.unpackedFile));
}

void TestStoneData::notACatalogueLeavesCatalogue_data()
{
    // Each row is unpacked content that must not be taken for a catalogue.
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("five bytes") << QByteArray("abcde");
    // An empty file is still a successful download, kept as an empty "Stones".
    QTest::newRow("empty") << QByteArray();
    QByteArray other;
    {
        QTemporaryDir dir;
        SqliteDatabase db;
        // A real SQLite database with a StoneInfo_View table of one column, so only the column
        // check can refuse it.
        db.open(dir.filePath(QStringLiteral("o.db")), SqliteDatabase::Mode::ReadWriteCreate);
        db.exec(QStringLiteral(
            "create table StoneInfo_View (MaterialName TEXT); insert into StoneInfo_View values ('x');"));
        // Closed before reading, so the bytes include the inserted row.
        db.close();
        other = FileBytes::read(dir.filePath(QStringLiteral("o.db")));
    }
    QTest::newRow("a database without the catalogue's columns") << other;
    // Thirty stones make the file big enough that the overwritten block lies inside it.
    QByteArray damaged = catalogue(30);
    // Overwrites 4096 bytes from the middle on with one filler byte; for a 40960-byte file that is
    // bytes 20480 to 24575.
    damaged.replace(damaged.size() / 2, 4096, QByteArray(4096, '\x5a'));
    QTest::newRow("a damaged catalogue") << damaged;
}

void TestStoneData::notACatalogueLeavesCatalogue()
{
    QFETCH(QByteArray, content);
    QVERIFY(FileBytes::write(packagePath(), stonePackage(content)));
    // Called without a progress argument, so download must also work with no progress reported.
    const StoneDataUpdate::Downloaded d = StoneDataUpdate::download(packageUrl(), m_folder->path());
    QVERIFY2(d.ok, qPrintable(d.error));
    QVERIFY(!d.isCatalogue);
    // A refusal always carries a reason, which install's message builds on.
    QVERIFY(!d.notCatalogueReason.isEmpty());
    const StoneDataUpdate::Installed installed = StoneDataUpdate::install(d, m_folder->path());
    // Keeping unknown content counts as success; only the replacement of the catalogue is skipped.
    QVERIFY(installed.ok);
    QVERIFY(!installed.replacedCatalogue);
    QVERIFY(installed.message.contains(QLatin1String("not a stone catalogue")));
    // The content is kept byte for byte under the name "Stones", even when empty.
    QCOMPARE(FileBytes::read(m_folder->file(QStringLiteral("Stones"))), content);
    QCOMPARE(FileBytes::read(cataloguePath()), m_oldCatalogue);
    // No backup is made when the catalogue is not replaced.
    QVERIFY(!QFileInfo::exists(cataloguePath() + QStringLiteral(".backup")));
}

void TestStoneData::badPackageChangesNothing_data()
{
    // Status 0 means the portal serves the file normally; any other value is an HTTP status the
    // download must report.
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<int>("status");
    const QByteArray good = stonePackage(catalogue(3));
    // The second argument is the length the package states: 6 stated, 5 bytes present.
    QTest::newRow("short stone package") << stonePackage("abcde", 6) << 0;
    // The opposite case, six bytes where five are stated; the length must match exactly, not
    // merely suffice.
    QTest::newRow("longer than stated") << stonePackage("abcdef", 5) << 0;
    // Cutting ten bytes off a genuine package leaves it short of its stated length.
    QTest::newRow("truncated") << good.left(good.size() - 10) << 0;
    // Two raw bytes not made by stonePackage.
    QTest::newRow("two bytes") << QByteArray("\x01\x00", 2) << 0;
    // A stated length at the top of the unsigned 32-bit range, far beyond the five bytes present.
    QTest::newRow("4 GB stated") << stonePackage("abcde", 0xFFFFFFFFu) << 0;
    // The empty package means no file is written, so the portal has nothing to serve.
    QTest::newRow("HTTP 404") << QByteArray() << 404;
    // A genuine package behind an error status must still be refused, so the status alone decides.
    QTest::newRow("HTTP 500 with a body") << good << 500;
}

void TestStoneData::badPackageChangesNothing()
{
    QFETCH(QByteArray, package);
    QFETCH(int, status);
    if (!package.isEmpty())
        QVERIFY(FileBytes::write(packagePath(), package));
    // Only the 500 row sets a behaviour; its body is the good package.
    if (status == 500)
        m_portal->server()->setBehaviour(QStringLiteral("Varnelle/Data/Stones.rar"),
                                         PortalBehaviour::httpStatus(500, package));
    const StoneDataUpdate::Downloaded d = StoneDataUpdate::download(packageUrl(), m_folder->path());
    QVERIFY(!d.ok);
    QVERIFY(!d.error.isEmpty());
    // A nonzero status must appear as a number in the error, for example "404".
    if (status)
        QVERIFY2(d.error.contains(QString::number(status)), qPrintable(d.error));
    QCOMPARE(FileBytes::read(cataloguePath()), m_oldCatalogue);
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("Stones"))));
    QVERIFY(!QFileInfo::exists(d.unpackedFile));
    // A failed download leaves no partial "Stones.rar.download" in the program folder.
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("Stones.rar.download"))));
}

void TestStoneData::linkInMainWindow()
{
    // The world is set connected and keeps the message boxes shown; boxes is held by reference, so
    // it sees boxes added later.
    WindowTestWorld world;
    world.setConnected(true);
    const QList<MessageBox::Shown>& boxes = world.boxes();
    // The expected backup is still m_oldCatalogue, so the window starts on init's five-stone
    // catalogue.
    m_folder->copyDeliveredData();
    QVERIFY(FileBytes::write(packagePath(), stonePackage(catalogue(12))));
    {
        // Scoped so the window is destroyed before cleanup closes the databases.
        TfrmTamsker window;
        window.show();
        QVERIFY(window.frmNaturalStones);
        // A QPointer turns null when its form is deleted, which shows below that the form was
        // replaced.
        QPointer<TfrmNaturalStones> before = window.frmNaturalStones;
        // Emitting linkActivated as the label would when clicked starts the download; "#" is only
        // a placeholder link.
        Q_EMIT before->sWebLabel24->linkActivated(QStringLiteral("#"));
        // The link is hidden at once, so it cannot be used again while the download runs.
        QVERIFY(!before->sWebLabel24->isVisible());
        // The download runs in the background, so the test polls until a box has been shown.
        QTRY_VERIFY(!boxes.isEmpty());
        QCOMPARE(boxes.last().kind, MessageBox::Kind::Information);
        QCOMPARE(boxes.last().text, QStringLiteral("The stone catalogue was updated: 5 stones before, 12 stones now."));
        // The catalogue window was opened again on the new catalogue.
        QVERIFY(!before);
        // A new catalogue form exists after the old one was deleted.
        QVERIFY(window.frmNaturalStones);
        QCOMPARE(FileBytes::read(cataloguePath() + QStringLiteral(".backup")), m_oldCatalogue);
    }
}

void TestStoneData::genuinePackageAccepted_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("indexes");
    // Empty sql: the base catalogue unchanged.
    QTest::newRow("as the program builds it") << "" << false;
    QTest::newRow("with the catalogue's indexes and statistics") << "" << true;
    // An extra table does not stop the check.
    QTest::newRow("with a table the program does not read") << "create table Notes (text TEXT);" << false;
}

// What the schema comparison lets through: the catalogue as the demo data and the portal build it.
void TestStoneData::genuinePackageAccepted()
{
    QFETCH(QString, sql);
    QFETCH(bool, indexes);
    QTemporaryDir dir;
    const QString path = changedCatalogue(dir, sql);
    if (indexes) {
        SqliteDatabase db;
        db.open(path, SqliteDatabase::Mode::ReadWrite);
        DatabaseSchema::createStoneIndexes(db);
    }
    QString why;
    // Never set, so the check runs to its end.
    const std::atomic_bool cancel{false};
    // One stone: the row changedCatalogue inserts.
    QCOMPARE(StoneCatalogueCheck::countStones(path, &why, &cancel), qint64(1));
    // A genuine catalogue leaves the reason empty.
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void TestStoneData::packageSchemaRefused_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("reason");
    // A view with exactly the table's columns, refused only for being a view.
    QTest::newRow("StoneInfo_View is a view")
        << "create table Stones as select * from StoneInfo_View; drop table StoneInfo_View;"
           "create view StoneInfo_View as select * from Stones;"
        << "StoneInfo_View is a view";
    // A view with the column names the table had, so the column check alone would pass it.
    QTest::newRow("Country_View is a view")
        << "drop table Country_View;"
           "create view Country_View as select countryname, countryname_en, 1 as InfoCenterMaterialTotal "
           "from Sys_Country;"
        << "Country_View is a view";
    // A view with every StoneInfo_View column but endless rows; refused as a view, so its rows are
    // never counted.
    QTest::newRow("StoneInfo_View is a recursive view")
        << "drop table StoneInfo_View; create view StoneInfo_View as with recursive r(n) as "
           "(select 1 union all select n + 1 from r) select %nulls from r;"
        << "StoneInfo_View is a view";
    // A view is refused even under a name the program does not read, unlike an extra table.
    QTest::newRow("a view beside the tables") << "create view Extra as select * from Sys_Country;"
                                              << "Extra is a view";
    // A trigger is refused, and the reason names it.
    QTest::newRow("a trigger") << "create trigger Wipe after update on Sys_Country begin "
                                  "delete from StoneInfo_View; end;"
                               << "the trigger Wipe";
    // An instead-of trigger on a view; the expected reason is the trigger, though the view alone
    // would also be refused.
    QTest::newRow("a trigger on a view")
        << "create table Stones as select * from StoneInfo_View; drop table StoneInfo_View;"
           "create view StoneInfo_View as select * from Stones;"
           "create trigger Wipe instead of delete on StoneInfo_View begin delete from Stones; end;"
        << "the trigger Wipe";
}

// The package's schema is compared with the program's before anything of it runs.
void TestStoneData::packageSchemaRefused()
{
    QFETCH(QString, sql);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = changedCatalogue(dir, sql);
    QString why;
    const std::atomic_bool cancel{false};
    // -1 is the answer for a refused catalogue, with the reason written to why.
    QCOMPARE(StoneCatalogueCheck::countStones(path, &why, &cancel), qint64(-1));
    QVERIFY2(why.contains(reason), qPrintable(why));

    // Through the download: kept as "Stones", the catalogue untouched.
    QVERIFY(FileBytes::write(packagePath(), stonePackage(FileBytes::read(path))));
    const StoneDataUpdate::Downloaded d = StoneDataUpdate::download(packageUrl(), m_folder->path());
    QVERIFY2(d.ok, qPrintable(d.error));
    QVERIFY(!d.isCatalogue);
    QVERIFY2(d.notCatalogueReason.contains(reason), qPrintable(d.notCatalogueReason));
    const StoneDataUpdate::Installed installed = StoneDataUpdate::install(d, m_folder->path());
    // install still runs and keeps the file as "Stones" instead.
    QVERIFY(!installed.replacedCatalogue);
    QCOMPARE(FileBytes::read(cataloguePath()), m_oldCatalogue);
}

void TestStoneData::cancelledCheckEnds_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<qint64>("uncancelled"); // the answer while the flag is clear
    // A genuine catalogue counts 1 stone while the flag is clear.
    QTest::newRow("a genuine catalogue") << "" << qint64(1);
    // Refused by name already; were it not, the cancel would still end its count.
    QTest::newRow("a recursive view as StoneInfo_View")
        << "drop table StoneInfo_View; create view StoneInfo_View as with recursive r(n) as "
           "(select 1 union all select n + 1 from r) select %nulls from r;"
        << qint64(-1);
}

// A check whose download was cancelled answers at once, without a count.
void TestStoneData::cancelledCheckEnds()
{
    QFETCH(QString, sql);
    QFETCH(qint64, uncancelled);
    QTemporaryDir dir;
    const QString path = changedCatalogue(dir, sql);
    {
        // Enough rows and indexes that the integrity check takes many SQLite steps.
        SqliteDatabase db;
        db.open(path, SqliteDatabase::Mode::ReadWrite);
        // Inserts 3000 countries through a recursive query and indexes both name columns.
        db.exec(QStringLiteral("with recursive r(n) as (select 1 union all select n + 1 from r where n < 3000) "
                               "insert into Sys_Country (countryname, countryname_en) "
                               "select 'c' || n, 'C' || n from r;"
                               "create index Country_Names on Sys_Country (countryname, countryname_en);"));
    }
    // Clear, so the check runs to its end and gives the uncancelled answer.
    const std::atomic_bool running{false};
    QString why;
    QCOMPARE(StoneCatalogueCheck::countStones(path, &why, &running), uncancelled);
    // Set before the call, so the check must stop at its first look at the flag.
    const std::atomic_bool cancelled{true};
    why.clear();
    QCOMPARE(StoneCatalogueCheck::countStones(path, &why, &cancelled), qint64(-1));
    // The reason is this exact text, not a count or a schema fault.
    QCOMPARE(why, QStringLiteral("the check was cancelled"));
}

void TestStoneData::swapWaitsForModalDialog_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("a message box over the catalogue") << "message box";
    QTest::newRow("a file dialog over the catalogue") << "file dialog";
    // A box shown through MessageBox, answered by the world's callback while it is still open.
    QTest::newRow("one of our message boxes") << "our box";
}

// A new catalogue arriving while a dialog over the catalogue window is open
// waits for it: the window is swapped after the dialog has closed.
void TestStoneData::swapWaitsForModalDialog()
{
    QFETCH(QString, dialog);
    WindowTestWorld world;
    world.setConnected(true);
    const QList<MessageBox::Shown>& boxes = world.boxes();
    m_folder->copyDeliveredData();
    QVERIFY(FileBytes::write(packagePath(), stonePackage(catalogue(12))));
    const StoneDataUpdate::Downloaded d = StoneDataUpdate::download(packageUrl(), m_folder->path());
    QVERIFY(d.isCatalogue);
    TfrmTamsker window;
    window.show();
    QPointer<TfrmNaturalStones> before = window.frmNaturalStones;
    QVERIFY(before);
    if (dialog == QLatin1String("our box")) {
        bool keptWhileOpen = false;
        // The callback runs while the probe box is open, so finishing the update from inside it
        // tests that the swap waits.
        world.messageBoxes().answerWith([&](const MessageBox::Shown& box) {
            if (box.text == QLatin1String("probe")) {
                StoneDataUpdate::finishInMainWindow(d);
                // Lets any swap already queued run; keptWhileOpen then shows the old form and
                // catalogue survived it.
                QCoreApplication::processEvents();
                keptWhileOpen = before && FileBytes::read(cataloguePath()) == m_oldCatalogue;
            }
            return true;
        });
        MessageBox::information(before, QStringLiteral("probe"));
        QVERIFY(keptWhileOpen);
    } else {
        QPointer<QDialog> open;
        if (dialog == QLatin1String("message box")) {
            // Parented to the old form, so it is a dialog over the catalogue window.
            open = new QMessageBox(QMessageBox::Information, QStringLiteral("Stone"), QStringLiteral("probe"),
                                   QMessageBox::Ok, before);
        } else {
            auto* files = new QFileDialog(before);
            // A dialog Qt draws itself, so it is a widget the test can see and close.
            files->setOption(QFileDialog::DontUseNativeDialog);
            open = files;
        }
        // Deleted on close, so open turns null once it is rejected.
        open->setAttribute(Qt::WA_DeleteOnClose);
        // open() shows the dialog modally without blocking, unlike exec().
        open->open();
        // A modal widget must be present before the update is finished.
        QVERIFY(QApplication::activeModalWidget());
        StoneDataUpdate::finishInMainWindow(d);
        // Three retry periods pass; each retry must find the dialog open and put the swap off
        // again.
        QTest::qWait(3 * StoneDataUpdate::SwapRetryMs); // several retries come and go
        QVERIFY(before);
        QVERIFY(open);
        QCOMPARE(FileBytes::read(cataloguePath()), m_oldCatalogue);
        // No message yet, since nothing has been installed.
        QVERIFY(boxes.isEmpty());
        // Closing the dialog lets the next retry swap the window.
        open->reject();
    }
    // QTRY_VERIFY polls until the old form has been deleted.
    QTRY_VERIFY(!before);
    QVERIFY(window.frmNaturalStones);
    QCOMPARE(boxes.last().text, QStringLiteral("The stone catalogue was updated: 5 stones before, 12 stones now."));
    QCOMPARE(FileBytes::read(cataloguePath() + QStringLiteral(".backup")), m_oldCatalogue);
}

void TestStoneData::stopEndsDownload_data()
{
    QTest::addColumn<bool>("hang");
    QTest::newRow("the portal never answers") << true;
    QTest::newRow("the portal answers in a minute") << false;
}

// The end of the program cancels a running download and joins it; nothing is installed.
void TestStoneData::stopEndsDownload()
{
    QFETCH(bool, hang);
    QVERIFY(FileBytes::write(packagePath(), stonePackage(catalogue(12))));
    // Either the portal never answers, or it answers after 60000 ms, twice the 30000 ms the stop
    // is given.
    m_portal->server()->setBehaviour(QStringLiteral("Varnelle/Data/Stones.rar"),
                                     hang ? PortalBehaviour::hangUp() : PortalBehaviour::delayed(60000));
    QProgressBar bar;
    // Starts the background download, which reports its progress to bar.
    StartStoneDownLoad(&bar, packageUrl().toString(), m_folder->path(), QStringLiteral("Stone"));
    // Cancels the download and waits up to 30000 ms for it to end; true only if it ended in time.
    QVERIFY(StopStoneDownloads(30000));
    QCoreApplication::processEvents(); // a finish queued by the thread would run here
    QCOMPARE(FileBytes::read(cataloguePath()), m_oldCatalogue);
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("Stones"))));
    // Neither a partial catalogue nor a waiting file is left behind.
    QVERIFY(!QFileInfo::exists(cataloguePath() + QStringLiteral(".download")));
    QVERIFY(!QFileInfo::exists(m_folder->file(StoneDataUpdate::waitingFile())));
    // A zero wait succeeds when no download remains.
    QVERIFY(StopStoneDownloads(0)); // none left
}

void TestStoneData::leftOverInstalledAtStart_data()
{
    QTest::addColumn<QString>("left");    // what the last run left waiting
    QTest::addColumn<bool>("installed");  // it replaced the catalogue
    QTest::addColumn<QString>("message"); // a part of what is logged; empty: nothing was waiting
    QTest::newRow("a checked catalogue") << "catalogue" << true << "12 stones now";
    // Half a catalogue fails the second check, so nothing is installed and the message says so.
    QTest::newRow("a file damaged since") << "damaged" << false << "not installed";
    // With nothing waiting, the result is not ok and the message is empty.
    QTest::newRow("nothing") << "" << false << "";
}

// A catalogue downloaded and checked, but not swapped in before the program
// ended (the swap waited for a dialog), is installed at the next start.
void TestStoneData::leftOverInstalledAtStart()
{
    QFETCH(QString, left);
    QFETCH(bool, installed);
    QFETCH(QString, message);
    const QByteArray fresh = catalogue(12);
    // The name under which a checked catalogue waits to be swapped in.
    const QString waiting = m_folder->file(StoneDataUpdate::waitingFile());
    if (left == QLatin1String("catalogue")) {
        QVERIFY(FileBytes::write(packagePath(), stonePackage(fresh)));
        const StoneDataUpdate::Downloaded d = StoneDataUpdate::download(packageUrl(), m_folder->path());
        QVERIFY2(d.ok && d.isCatalogue, qPrintable(d.error));
        // It waits whole, under its own name, and nothing of the download is left beside it.
        QCOMPARE(d.unpackedFile, waiting);
        QCOMPARE(FileBytes::read(waiting), fresh);
        QVERIFY(!QFileInfo::exists(cataloguePath() + QStringLiteral(".download")));
        QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("Stones.rar.download"))));
    } else if (left == QLatin1String("damaged")) {
        // Written directly, without download, as if damaged after its check.
        QVERIFY(FileBytes::write(waiting, fresh.left(fresh.size() / 2)));
    }

    // installLeftOver checks the waiting file again before it installs it, as the damaged row
    // shows.
    const StoneDataUpdate::Installed r = StoneDataUpdate::installLeftOver(m_folder->path());
    QCOMPARE(r.ok, installed);
    QCOMPARE(r.replacedCatalogue, installed);
    QVERIFY2(message.isEmpty() ? r.message.isEmpty() : r.message.contains(message), qPrintable(r.message));
    // The waiting file is gone after the call in every row, installed or not.
    QVERIFY(!QFileInfo::exists(waiting));
    // Replaced only for the checked catalogue; otherwise init's catalogue stays.
    QCOMPARE(FileBytes::read(cataloguePath()), installed ? fresh : m_oldCatalogue);
    if (installed)
        QCOMPARE(FileBytes::read(cataloguePath() + QStringLiteral(".backup")), m_oldCatalogue);
    // Once installed, nothing waits any more.
    QCOMPARE(StoneDataUpdate::installLeftOver(m_folder->path()).message, QString());
}

// In an installation the package tool owns, the waiting catalogue is the
// user's copy: installed in the user's data folder, beside the stamp of the
// shipped catalogue it was preferred to.
void TestStoneData::leftOverInReadOnlyInstall()
{
    // An installation whose shipped files the program may not write, with a separate user data
    // folder.
    const ReadOnlyInstall install;
    const QByteArray fresh = catalogue(12);
    // The waiting catalogue is placed inside that installation.
    QVERIFY(install.write(StoneDataUpdate::waitingFile(), fresh));
    // writeRoot is the folder the program may write in, here the user's.
    const StoneDataUpdate::Installed r = StoneDataUpdate::installLeftOver(DataLocation::writeRoot());
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(FileBytes::read(install.userFile(DatabaseSchema::stoneDataFile())), fresh);
    QCOMPARE(FileBytes::read(cataloguePath()), m_oldCatalogue); // the shipped one is never written
    // The stamp file holds the shipped catalogue's stamp, recording which shipped catalogue the
    // user's copy was preferred to.
    QCOMPARE(QString::fromUtf8(FileBytes::read(ShippedCatalogue::stampFile())), ShippedCatalogue::stamp());
    // With the stamp matching, the shipped catalogue is not preferred over the user's copy.
    QVERIFY(!ShippedCatalogue::preferNewer());
    // Reading the catalogue now finds the user's copy.
    QCOMPARE(DataLocation::readFile(DatabaseSchema::stoneDataFile()),
             install.userFile(DatabaseSchema::stoneDataFile()));
}

// QTEST_MAIN supplies main and a QApplication, which the windows and dialogs need.
QTEST_MAIN(TestStoneData)
#include "TestStoneData.moc"
