/*
 * Checks where DataLocation sends reads and writes: into the program folder when it is writable,
 * otherwise into a per-user folder. Each test works in a TempProgramFolder and forces the decision
 * with setWritableOverride, where 0 means read-only, 1 writable and -1 decide by trying. init
 * points the user folder at a fresh temporary path and removes it, and cleanup lifts both
 * overrides. entriesBelow takes a snapshot of the program folder, so a test can show that nothing
 * was written there.
 */
#include "FileBytes.h"
#include "TempProgramFolder.h"

#include "platform/DataLocation.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {
// Every file and link below a folder, relative to it, sorted.
QStringList entriesBelow(const QString& folder)
{
    // Lists hidden and system files too, in every subfolder, but not the folders themselves;
    // sorting makes two snapshots comparable whatever the iteration order.
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}
} // namespace

class TestDataLocation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void writableProgramFolderKeepsEverything();
    void readOnlyProgramFolderWritesToUserFolder();
    void usersFileWinsOverShipped_data();
    void usersFileWinsOverShipped();
    void cacheFolderFindsShippedAndKeepsThem();
    void decisionTriesTheFolder();

private:
    QTemporaryDir m_user;
};

void TestDataLocation::init()
{
    // -1 lets isProgramFolderWritable decide for itself.
    DataLocation::setWritableOverride(-1);
    DataLocation::setUserFolderOverride(m_user.path() + QStringLiteral("/data"));
    // Removing the user folder lets writableProgramFolderKeepsEverything check that nothing made
    // it.
    QDir(m_user.path() + QStringLiteral("/data")).removeRecursively();
}

void TestDataLocation::cleanup()
{
    DataLocation::setWritableOverride(-1);
    DataLocation::setUserFolderOverride(QString());
}

// With a writable folder every path resolves into the program folder; backslashes in names become
// slashes, and folder paths end with a slash.
void TestDataLocation::writableProgramFolderKeepsEverything()
{
    TempProgramFolder program;
    QVERIFY(program.write(QStringLiteral("picture/a.jpg"), "shipped"));
    QVERIFY(DataLocation::isProgramFolderWritable());
    QCOMPARE(DataLocation::writeRoot(), program.path());
    QCOMPARE(DataLocation::writeFile(QStringLiteral("Data\\UserData.db")), program.file("Data/UserData.db"));
    QCOMPARE(DataLocation::writeFolder(QStringLiteral("XML")), program.file("XML/"));
    QCOMPARE(DataLocation::readFile(QStringLiteral("Data/StoneData.db")), program.file("Data/StoneData.db"));
    QCOMPARE(DataLocation::cacheFolder(QStringLiteral("picture/")), program.file("picture/"));
    // As today: no folder is created for the caller, nothing lands in the user's folder.
    QVERIFY(!QFileInfo::exists(program.file("XML")));
    QVERIFY(!QFileInfo::exists(DataLocation::userFolder()));
}

// Read-only sends writes to the user folder: writeFile creates the parent folder but not the file,
// writeFolder creates the folder itself, and the program folder matches its snapshot.
void TestDataLocation::readOnlyProgramFolderWritesToUserFolder()
{
    TempProgramFolder program;
    const QStringList before = entriesBelow(program.path());
    DataLocation::setWritableOverride(0);
    const QString user = DataLocation::userFolder();
    QVERIFY(!DataLocation::isProgramFolderWritable());
    QCOMPARE(DataLocation::writeRoot(), user);

    const QString db = DataLocation::writeFile(QStringLiteral("Data\\UserData.db"));
    QCOMPARE(db, user + "Data/UserData.db");
    QVERIFY2(QFileInfo(user + "Data").isDir(), "the parent folder is made for the writer");
    QVERIFY(!QFileInfo::exists(db)); // the file itself is the writer's

    const QString xml = DataLocation::writeFolder(QStringLiteral("XML"));
    QCOMPARE(xml, user + "XML/");
    QVERIFY(QFileInfo(xml).isDir());

    QCOMPARE(DataLocation::writeFile(QStringLiteral("DUI")), user + "DUI");
    QCOMPARE(entriesBelow(program.path()), before);
}

void TestDataLocation::usersFileWinsOverShipped_data()
{
    QTest::addColumn<bool>("shipped");
    QTest::addColumn<bool>("users");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("shipped only") << true << false << QByteArray("shipped");
    QTest::newRow("user's only") << false << true << QByteArray("user's");
    QTest::newRow("both: the user's wins") << true << true << QByteArray("user's");
}

// With the folder read-only, readFile prefers a file the user wrote under the same name and
// otherwise falls back to the shipped one; backslashes are accepted here too.
void TestDataLocation::usersFileWinsOverShipped()
{
    QFETCH(bool, shipped);
    QFETCH(bool, users);
    QFETCH(QByteArray, expected);
    TempProgramFolder program;
    if (shipped)
        QVERIFY(program.write(QStringLiteral("Data/StoneData.db"), "shipped"));
    DataLocation::setWritableOverride(0);
    if (users) {
        // writeFile also creates the user's Data folder, so this open can succeed.
        QFile f(DataLocation::writeFile(QStringLiteral("Data/StoneData.db")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("user's");
    }
    QCOMPARE(FileBytes::read(DataLocation::readFile(QStringLiteral("Data\\StoneData.db"))), expected);

    // A writable program folder never looks at the user's folder.
    DataLocation::setWritableOverride(1);
    QCOMPARE(DataLocation::readFile(QStringLiteral("Data/StoneData.db")), program.file("Data/StoneData.db"));
}

// For a read-only program folder, cacheFolder returns the user's folder; shipped files appear in
// it where the user has none, and a user's file of the same name is kept.
void TestDataLocation::cacheFolderFindsShippedAndKeepsThem()
{
    TempProgramFolder program;
    QVERIFY(program.write(QStringLiteral("picture/s1.jpg"), "shipped 1"));
    QVERIFY(program.write(QStringLiteral("picture/s2.jpg"), "shipped 2"));
    DataLocation::setWritableOverride(0);
    const QString user = DataLocation::userFolder();
    // The user already has a newer s2.
    QVERIFY(QDir().mkpath(user + "picture"));
    {
        QFile f(user + "picture/s2.jpg");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("user's 2");
    }
    const QStringList before = entriesBelow(program.path());

    const QString cache = DataLocation::cacheFolder(QStringLiteral("picture"));
    QCOMPARE(cache, user + "picture/");
    QCOMPARE(FileBytes::read(cache + "s1.jpg"), QByteArray("shipped 1"));
    QCOMPARE(FileBytes::read(cache + "s2.jpg"), QByteArray("user's 2"));

    // A download is written beside and renamed into place: it replaces the
    // entry in the cache, never the shipped file.
    {
        QFile f(cache + "s1.tmp");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("downloaded 1");
    }
    QFile::remove(cache + "s1.jpg");
    QVERIFY(QFile::rename(cache + "s1.tmp", cache + "s1.jpg"));
    QCOMPARE(FileBytes::read(cache + "s1.jpg"), QByteArray("downloaded 1"));
    QCOMPARE(FileBytes::read(program.file("picture/s1.jpg")), QByteArray("shipped 1"));
    QCOMPARE(entriesBelow(program.path()), before);

    // A file shipped by an upgrade is found on the next run.
    QVERIFY(program.write(QStringLiteral("picture/s3.jpg"), "shipped 3"));
    // Setting the override again stands for a fresh run, after which cacheFolder brings in s3 as
    // well.
    DataLocation::setUserFolderOverride(user); // a new run
    QCOMPARE(FileBytes::read(DataLocation::cacheFolder(QStringLiteral("picture/")) + "s3.jpg"),
             QByteArray("shipped 3"));
}

// With no override the decision comes from trying the folder, and no entry named .varnelle-write
// is left behind.
void TestDataLocation::decisionTriesTheFolder()
{
    {
        TempProgramFolder program;
        QVERIFY(DataLocation::isProgramFolderWritable());
        QCOMPARE(entriesBelow(program.path()).filter(QStringLiteral(".varnelle-write")), QStringList());
        // Without write permission: read-only, except for the super-user, who writes anyway.
        QVERIFY(QFile::setPermissions(program.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        ProgramFolder::setOverride(program.path()); // the decision is taken again for a moved folder
        DataLocation::setWritableOverride(-1);
        // The super-user can still write into the folder, so the expected result follows the
        // effective user id.
        QCOMPARE(DataLocation::isProgramFolderWritable(), ::geteuid() == 0);
        // Write permission is restored so the temporary folder can be removed.
        QVERIFY(QFile::setPermissions(program.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    {
        // A folder no one can create files in, whoever runs the test.
        TempProgramFolder program;
        // /proc/self/ refuses new files for every user, so the trial gives read-only and DUI goes
        // to the user folder.
        ProgramFolder::setOverride(QStringLiteral("/proc/self/"));
        QVERIFY(!DataLocation::isProgramFolderWritable());
        QCOMPARE(DataLocation::writeFile(QStringLiteral("DUI")), DataLocation::userFolder() + "DUI");
        // Pointing at a new folder repeats the trial, and this time it succeeds.
        ProgramFolder::setOverride(program.path());
        QVERIFY(DataLocation::isProgramFolderWritable());
        // The override wins over what was tried.
        DataLocation::setWritableOverride(0);
        QVERIFY(!DataLocation::isProgramFolderWritable());
    }
}

QTEST_GUILESS_MAIN(TestDataLocation)
#include "TestDataLocation.moc"
