// The whole update against the substitute portal: nothing is installed that
// was not completely downloaded and checked, a failure while installing puts
// every file back, "version.txt" changes only with a complete install. Only a
// description the publisher signed is followed; without a key only data files
// are installed.
#include "FileBytes.h"
#include "LocalPortal.h"
#include "MinisignSigner.h"
#include "UpdateFixtures.h"
#include "UpdateSigning.h"

#include "platform/Processes.h"
#include "portal/PortalServer.h"
#include "updatecore/FileReplace.h"
#include "updatecore/InstallJournal.h"
#include "updatecore/UpdateEntry.h"
#include "updatecore/UpdateInstaller.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace UpdateFixtures;

namespace {
using Files = QList<QPair<QString, QByteArray>>;

// Every file below a folder with its content, for before/after comparisons.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files are included and subfolders are walked. Folders are not entries, so an empty
    // folder such as c.dat/inside never appears in a snapshot.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to the folder, so two snapshots of the program folder compare path by
        // path.
        files.insert(QDir(folder).relativeFilePath(path), FileBytes::read(path));
    }
    return files;
}

// While alive, replaces how Processes starts a program: nothing is launched, the handler records
// the last program and counts calls. Declared before the installer so it covers the whole run; the
// destructor clears the handler, whose lambda captures this.
struct Started
{
    QString program;
    int count = 0;
    Started()
    {
        // Returning true reports a successful start, so the installer's programStarted() turns
        // true without any process being launched.
        Processes::setStartHandler([this](const QString& p, const QStringList&) {
            program = p;
            ++count;
            return true;
        });
    }
    ~Started() { Processes::setStartHandler({}); }
};

// Publishes version 2.0 with these [updatelist] lines as they stand, and a good
// package for every name they list (content "new <name>"), so that only the
// list itself can be refused.
bool publishList(const QString& portalRoot, const QStringList& lines)
{
    // The description is written line by line as given, so the test controls exactly what the
    // parser and the checks see.
    QByteArray text = "[update]\r\nVersion=2.0\r\n[updatelist]\r\n";
    bool ok = true;
    for (const QString& line : lines) {
        text += line.toUtf8() + "\r\n";
        // The key is what comes before the first '=' and the name is everything after it; for up2=
        // the name is empty.
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString name = line.section(QLatin1Char('='), 1);
        // Checksum lines and empty entries get no package.
        if (key.endsWith(QLatin1String("sha256")) || name.isEmpty())
            continue;
        const QString package = portalRoot + QStringLiteral("/Varnelle/Software/") + UpdateEntry::packageName(name);
        // A failed write clears ok, but the loop goes on to write every other package.
        ok = FileBytes::write(package, zlibStream("new " + name.toUtf8())) && ok;
    }
    // The description is signed after it has been written, so the signature covers exactly these
    // lines.
    return FileBytes::write(portalRoot + QStringLiteral("/Varnelle/Software/update.txt"), text) &&
           UpdateSigning::signDescription(portalRoot) && ok;
}

// The requests that fetched something other than the description and its signature.
QStringList packageRequests(const PortalServer& server)
{
    // Collects every request path except the description and its .minisig signature; an empty list
    // shows that no package was asked for.
    QStringList paths;
    for (const ReceivedRequest& request : server.requests()) {
        if (request.path != QLatin1String("/Varnelle/Software/update.txt") &&
            request.path != QLatin1String("/Varnelle/Software/update.txt.minisig"))
            paths << request.path;
    }
    return paths;
}

// Bytes that do not compress: their package is as large as they are.
QByteArray noise(int size, quint32 seed)
{
    // Seeded, so the same size and seed always give the same bytes; updateOverTheCapIsRefused
    // relies on this to rebuild the expected content.
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}
} // namespace

// init gives each test a fresh program folder holding version 1.0 and a fresh local portal.
// cleanup removes both after every test, whether it passed or not.
class TestUpdateInstaller : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void installsEverything();
    void upToDate_data();
    void upToDate();
    void badDownloadInstallsNothing_data();
    void badDownloadInstallsNothing();
    void failureOnThirdOfFiveRollsBack();
    void refusedListDownloadsNothing_data();
    void refusedListDownloadsNothing();
    void acceptedListInstalls_data();
    void acceptedListInstalls();
    void descriptionUnreachable();
    void packageManagedInstallTouchesNothing();
    void waitsForTheMainProgram();
    void hostileDescriptionRefused_data();
    void hostileDescriptionRefused();
    void withoutKeyOnlyDataFiles_data();
    void withoutKeyOnlyDataFiles();
    void slowDownloadIsAbandoned_data();
    void slowDownloadIsAbandoned();
    void updateOverTheCapIsRefused_data();
    void updateOverTheCapIsRefused();
    void failureRemovesTheDownloads_data();
    void failureRemovesTheDownloads();
    void cancelPutsEverythingBack_data();
    void cancelPutsEverythingBack();
    void killedInstallIsUndone_data();
    void killedInstallIsUndone();
    void hostileJournalRefused_data();
    void hostileJournalRefused();
    void updaterInAnyCaseIsStaged_data();
    void updaterInAnyCaseIsStaged();
    void installFlushesEveryRename();
    void recoveryFlushesBeforeTheJournalGoes();

private:
    UpdateInstaller::Settings settings() const;
    void installPrevious();

    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<LocalPortal> m_portal;
};

void TestUpdateInstaller::init()
{
    m_program = std::make_unique<QTemporaryDir>();
    m_portal = std::make_unique<LocalPortal>(); // the settings name it
    // The portal must be running before settings() asks it for its baseUrl.
    QVERIFY(m_portal->started());
    installPrevious();
}

void TestUpdateInstaller::cleanup()
{
    // installFlushesEveryRename and recoveryFlushesBeforeTheJournalGoes leave their observers
    // installed, and those observers capture lists that end with the test, so the observer is
    // cleared here.
    FileReplace::setFolderSyncObserver({});
    m_portal.reset();
    m_program.reset();
}

// An installed version 1.0 with a few files an update replaces.
void TestUpdateInstaller::installPrevious()
{
    const QString p = m_program->path() + QLatin1Char('/');
    QVERIFY(FileBytes::write(p + QStringLiteral("version.txt"), "[update]\r\nVersion=1.0\r\n"));
    // The layout follows installTarget: EnLogin.txt in Mui/1033, help.png in Mui/2052, a gif in
    // icon, and a.dat at the top level.
    QVERIFY(FileBytes::write(p + QStringLiteral("Mui/1033/EnLogin.txt"), "old english"));
    QVERIFY(FileBytes::write(p + QStringLiteral("Mui/2052/help.png"), "old picture"));
    QVERIFY(FileBytes::write(p + QStringLiteral("icon/admain.gif"), "old advert"));
    QVERIFY(FileBytes::write(p + QStringLiteral("a.dat"), "old a"));
    // DUI is a refused name; installsEverything checks that it survives an install unchanged.
    QVERIFY(FileBytes::write(p + QStringLiteral("DUI"), "remembered logins"));
}

UpdateInstaller::Settings TestUpdateInstaller::settings() const
{
    // pauseMs 0 and a 5 s timeout keep runs short, and the key lets the signed descriptions be
    // verified. Tests change the returned copy before handing it to an installer.
    UpdateInstaller::Settings s;
    s.programFolder = m_program->path() + QLatin1Char('/');
    s.baseUrl = m_portal->baseUrl();
    s.pauseMs = 0;
    s.timeoutMs = 5000;
    s.publicKeyFile = UpdateSigning::publicKeyFile();
    return s;
}

void TestUpdateInstaller::installsEverything()
{
    const QByteArray updater = "#!/bin/sh\necho new updater\n";
    // Seven entries cover each place installTarget knows: a language file, a picture, a gif, a
    // large data file, a file not yet installed, the updater, and a name that already ends in
    // .rar.
    const Files files{{QStringLiteral("EnLogin.txt"), "new english"},
                      {QStringLiteral("help.png"), "new picture"},
                      {QStringLiteral("admainEn.gif"), "new advert"},
                      {QStringLiteral("a.dat"), QByteArray(300000, 'a')},
                      {QStringLiteral("b.dat"), "brand new"},
                      {QStringLiteral("update.exe"), updater},
                      {QStringLiteral("notes.rar"), "named like a package"}};
    // 1.10 is newer than the installed 1.0. The extra line gives the checksum of the fifth entry,
    // b.dat.
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("1.10"), files,
                    {QStringLiteral("up5sha256=") + sha256("brand new")}));
    Started started;
    QStringList events;
    qint64 lastWork = 0;
    UpdateInstaller::Events ev;
    // Events are kept as text so that the order of download, unpack, install and success can be
    // checked at the end.
    ev.downloading = [&](int total, int n) { events << QStringLiteral("download %1/%2").arg(n).arg(total); };
    ev.unzipping = [&](const QString& f) { events << QStringLiteral("unzip ") + f; };
    ev.installing = [&] { events << QStringLiteral("installing"); };
    ev.succeeded = [&] { events << QStringLiteral("succeeded"); };
    // Only the largest count is kept. The check below expects it to equal the size of a.dat's
    // package, the largest one.
    ev.work = [&](qint64 received) { lastWork = qMax(lastWork, received); };
    UpdateInstaller installer(settings(), ev);

    QCOMPARE(installer.run(), UpdateInstaller::Outcome::Installed);
    QVERIFY2(installer.failure().isEmpty(), qPrintable(installer.failure()));
    const QString p = m_program->path() + QLatin1Char('/');
    QCOMPARE(FileBytes::read(p + QStringLiteral("Mui/1033/EnLogin.txt")), QByteArray("new english"));
    QCOMPARE(FileBytes::read(p + QStringLiteral("Mui/2052/help.png")), QByteArray("new picture"));
    QCOMPARE(FileBytes::read(p + QStringLiteral("icon/admainEn.gif")), QByteArray("new advert"));
    QVERIFY(!QFileInfo::exists(p + QStringLiteral("icon/admain.gif"))); // a new advert retires the old one
    QCOMPARE(FileBytes::read(p + QStringLiteral("a.dat")), QByteArray(300000, 'a'));
    QCOMPARE(FileBytes::read(p + QStringLiteral("b.dat")), QByteArray("brand new"));
    // The updater entry arrives as update1.exe, a name the running updater does not use.
    QCOMPARE(FileBytes::read(p + QStringLiteral("update1.exe")), updater);
    QCOMPARE(FileBytes::read(p + QStringLiteral("DUI")), QByteArray("remembered logins"));
    // version.txt carries the new version because the whole install succeeded.
    QCOMPARE(FileBytes::read(p + QStringLiteral("version.txt")), QByteArray("[update]\r\nVersion=1.10\r\n"));
    // The download folder is removed after a successful install.
    QVERIFY(!QFileInfo::exists(p + UpdateEntry::downloadFolderName()));
    QCOMPARE(lastWork, qint64(zlibStream(QByteArray(300000, 'a')).size()));
    // downloading is called with the total first and the entry number second, so the first event
    // reads 1 of 7.
    QCOMPARE(events.first(), QStringLiteral("download 1/7"));
    QCOMPARE(FileBytes::read(p + QStringLiteral("notes.rar")), QByteArray("named like a package"));
    QVERIFY(events.contains(QStringLiteral("unzip update.exe")));
    QCOMPARE(events.mid(events.size() - 2), (QStringList{QStringLiteral("installing"), QStringLiteral("succeeded")}));
    // Success starts the main program once, from the program folder, through the handler that
    // Started installed.
    QCOMPARE(started.count, 1);
    QCOMPARE(started.program, p + Processes::executableName(QStringLiteral("Varnelle")));
    QVERIFY(installer.programStarted());
    // Neither the install journal nor the backups outlive a finished install.
    QVERIFY(!QFileInfo::exists(p + InstallJournal::fileName()));
    QVERIFY(!QFileInfo::exists(p + UpdateEntry::backupFolderName()));
    // No temporary or backup file is left beside the installed ones.
    for (const QString& file : snapshot(p).keys())
        QVERIFY2(!file.endsWith(QLatin1String(".new")) && !file.endsWith(QLatin1String(".updating")), qPrintable(file));
}

// An installation the system's package tool owns is never changed here, even
// when the portal publishes a newer version.
void TestUpdateInstaller::packageManagedInstallTouchesNothing()
{
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("9.0"), {{QStringLiteral("a.dat"), "new a"}}));
    const auto before = snapshot(m_program->path());
    Started started;
    UpdateInstaller::Settings s = settings();
    // With the program folder marked not writable the run ends as PackageManaged: even version 9.0
    // downloads nothing and starts nothing.
    s.programFolderWritable = false;
    UpdateInstaller installer(s);
    QCOMPARE(installer.run(), UpdateInstaller::Outcome::PackageManaged);
    QCOMPARE(snapshot(m_program->path()), before);
    QVERIFY(!QFileInfo::exists(m_program->filePath(UpdateEntry::downloadFolderName())));
    QCOMPARE(started.count, 0);
}

// 0.10 is older than 1.0 when compared as numbers. An empty or invalid published version also
// counts as up to date, not as a failure.
void TestUpdateInstaller::upToDate_data()
{
    QTest::addColumn<QString>("published");
    QTest::newRow("same version") << "1.0";
    QTest::newRow("older version") << "0.9";
    QTest::newRow("1.9 is older than 1.10") << "0.10";
    QTest::newRow("no version") << "";
    QTest::newRow("not a version") << "new!";
}

void TestUpdateInstaller::upToDate()
{
    QFETCH(QString, published);
    QVERIFY(publish(m_portal->dataFolder(), published, {{QStringLiteral("a.dat"), "new a"}}));
    const auto before = snapshot(m_program->path());
    Started started;
    UpdateInstaller installer(settings());
    // An up-to-date run leaves no download folder behind.
    QCOMPARE(installer.run(), UpdateInstaller::Outcome::UpToDate);
    QCOMPARE(snapshot(m_program->path()), before);
    QVERIFY(!QFileInfo::exists(m_program->filePath(UpdateEntry::downloadFolderName())));
    QCOMPARE(started.count, 0);
}

// Each row breaks the third of four entries. The name rows give the third entry the refused name
// instead of c.dat.
void TestUpdateInstaller::badDownloadInstallsNothing_data()
{
    QTest::addColumn<QString>("broken"); // what happens to the third package
    QTest::newRow("truncated package") << "truncated";
    QTest::newRow("bad Adler-32") << "adler";
    QTest::newRow("SHA-256 mismatch") << "sha256";
    QTest::newRow("missing package") << "missing";
    QTest::newRow("not a zlib stream") << "garbage";
    QTest::newRow("refused name ../x") << "../x";
    QTest::newRow("refused name /etc/x") << "/etc/x";
    QTest::newRow("refused name C:\\x") << "C:\\x";
    QTest::newRow("refused name a/b") << "a/b";
    QTest::newRow("refused name DUI") << "DUI";
    QTest::newRow("refused name version.txt") << "version.txt";
}

void TestUpdateInstaller::badDownloadInstallsNothing()
{
    QFETCH(QString, broken);
    // Rows with a slash, a backslash or a reserved name change the third entry's name. The other
    // rows keep c.dat and then damage or remove its package.
    const bool refusedName = broken.contains(QLatin1Char('/')) || broken.contains(QLatin1Char('\\')) ||
                             broken == QLatin1String("DUI") || broken == QLatin1String("version.txt");
    Files files{{QStringLiteral("EnLogin.txt"), "new english"},
                {QStringLiteral("a.dat"), "new a"},
                {refusedName ? broken : QStringLiteral("c.dat"), QByteArray(100000, 'c')},
                {QStringLiteral("help.png"), "new picture"}};
    QStringList extra;
    // A checksum of other content makes the good c.rar fail its SHA-256 check.
    if (broken == QLatin1String("sha256"))
        extra << QStringLiteral("up3sha256=") + sha256("something else");
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("2.0"), files, extra));
    const QString package = m_portal->dataFolder() + QStringLiteral("/Varnelle/Software/c.rar");
    const QByteArray good = zlibStream(QByteArray(100000, 'c'));
    // Dropping the last 100 bytes loses the end of the stream, Adler-32 trailer included.
    if (broken == QLatin1String("truncated"))
        QVERIFY(FileBytes::write(package, good.left(good.size() - 100)));
    if (broken == QLatin1String("adler")) {
        QByteArray bad = good;
        // Flipping the lowest bit of the second-to-last byte changes only the Adler-32 trailer.
        bad[bad.size() - 2] = char(bad.at(bad.size() - 2) ^ 0x01);
        QVERIFY(FileBytes::write(package, bad));
    }
    if (broken == QLatin1String("missing"))
        QVERIFY(QFile::remove(package));
    // 5000 bytes of g are no zlib stream.
    if (broken == QLatin1String("garbage"))
        QVERIFY(FileBytes::write(package, QByteArray(5000, 'g')));

    const auto before = snapshot(m_program->path());
    Started started;
    UpdateInstaller installer(settings());
    // The whole update fails: nothing is installed, even though other packages were good.
    QCOMPARE(installer.run(), UpdateInstaller::Outcome::Failed);
    QVERIFY(!installer.failure().isEmpty());
    auto after = snapshot(m_program->path());
    // The download folder may hold what was fetched; everything else is as it was.
    for (const QString& file : after.keys()) {
        if (file.startsWith(UpdateEntry::downloadFolderName() + QLatin1Char('/')))
            after.remove(file);
    }
    QCOMPARE(after, before);
    QCOMPARE(started.count, 0);
    // The /etc/x rows must not leave a staged or temporary copy outside the program folder.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/etc/x.updating")));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/etc/x.new")));
}

void TestUpdateInstaller::failureOnThirdOfFiveRollsBack()
{
    const Files files{{QStringLiteral("a.dat"), "new a"},
                      {QStringLiteral("admainEn.gif"), "new advert"},
                      {QStringLiteral("c.dat"), "new c"},
                      {QStringLiteral("d.dat"), "new d"},
                      {QStringLiteral("EnLogin.txt"), "new english"}};
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("2.0"), files));
    // Something that is not a file stands where the third one goes.
    QVERIFY(QDir().mkpath(m_program->filePath(QStringLiteral("c.dat/inside"))));
    const auto before = snapshot(m_program->path());
    Started started;
    UpdateInstaller installer(settings());
    QCOMPARE(installer.run(), UpdateInstaller::Outcome::Failed);
    // The failure names the entry that could not be installed.
    QVERIFY2(installer.failure().contains(QLatin1String("c.dat")), qPrintable(installer.failure()));
    // The empty folder c.dat/inside appears in neither snapshot, and downloads are left out of the
    // comparison.
    auto after = snapshot(m_program->path());
    for (const QString& file : after.keys()) {
        if (file.startsWith(UpdateEntry::downloadFolderName() + QLatin1Char('/')))
            after.remove(file);
    }
    // The first two are back as they were: a.dat replaced, admain.gif retired, admainEn.gif new.
    QCOMPARE(after, before);
    QCOMPARE(FileBytes::read(m_program->filePath(QStringLiteral("a.dat"))), QByteArray("old a"));
    QCOMPARE(FileBytes::read(m_program->filePath(QStringLiteral("icon/admain.gif"))), QByteArray("old advert"));
    QVERIFY(!QFileInfo::exists(m_program->filePath(QStringLiteral("icon/admainEn.gif"))));
    QCOMPARE(FileBytes::read(m_program->filePath(QStringLiteral("version.txt"))),
             QByteArray("[update]\r\nVersion=1.0\r\n"));
    QCOMPARE(started.count, 0);
}

void TestUpdateInstaller::refusedListDownloadsNothing_data()
{
    QTest::addColumn<QStringList>("list"); // the [updatelist] lines
    QTest::addColumn<QString>("named");    // what the failure must name
    // Names the installer itself uses while it works: the copy staged beside its
    // place, a package being downloaded, the backup folder.
    QTest::newRow("a staged copy's name") << QStringList{"up1=K6.dat.new", "up2=K6.dat"} << "K6.dat.new";
    QTest::newRow("a staged copy's name in capitals") << QStringList{"up1=K6.dat.NEW", "up2=K6.dat"} << "K6.dat.NEW";
    QTest::newRow("the staged version file") << QStringList{"up1=version.txt.new"} << "version.txt.new";
    QTest::newRow("a package being downloaded") << QStringList{"up1=K6.rar.part", "up2=K6.dat"} << "K6.rar.part";
    QTest::newRow("a package in capitals") << QStringList{"up1=K6.RAR.PART", "up2=K6.dat"} << "K6.RAR.PART";
    QTest::newRow("the backup folder") << QStringList{"up1=backup", "up2=a.dat"} << "backup";
    QTest::newRow("the backup folder in capitals") << QStringList{"up1=BACKUP", "up2=a.dat"} << "BACKUP";
    // One file listed twice: only one of the entries could be the installed file, and its
    // checksum need not be the one that was checked.
    const QString checked = QStringLiteral("up1sha256=") + sha256("new EnDup.txt");
    QTest::newRow("a name listed twice") << QStringList{"up1=EnDup.txt", "up2=EnDup.txt", checked} << "EnDup.txt";
    QTest::newRow("a name listed twice in other letters")
        << QStringList{"up1=EnDup.txt", "up2=endup.txt", checked} << "endup.txt";
    QTest::newRow("listed twice further apart") << QStringList{"up1=a.dat", "up2=b.dat", "up3=A.DAT"} << "A.DAT";
    QTest::newRow("two names installed as one file")
        << QStringList{"up1=update.exe", "up2=update1.exe"} << "update1.exe";
    // A gap would leave out every later entry while the new version is still written.
    QTest::newRow("a gap") << QStringList{"up1=a.dat", "up3=b.dat"} << "up2 is missing";
    QTest::newRow("a gap after a valid list")
        << QStringList{"up1=a.dat", "up2=b.dat", "up3=EnLogin.txt", "up5=c.dat"} << "up4 is missing";
    QTest::newRow("a gap before up60") << QStringList{"up1=a.dat", "up2=b.dat", "up60=c.dat"} << "up3 is missing";
    QTest::newRow("no up1") << QStringList{"up2=a.dat"} << "up1 is missing";
    QTest::newRow("an empty entry") << QStringList{"up1=a.dat", "up2=", "up3=b.dat"} << "up2 is missing";
}

// A refused list is refused as a whole, before the first download: the portal
// is asked for nothing but the description and every file stays as it was.
void TestUpdateInstaller::refusedListDownloadsNothing()
{
    // publishList writes a good package for every listed name, so the list itself is the only
    // possible cause of a refusal.
    QFETCH(QStringList, list);
    QFETCH(QString, named);
    QVERIFY(publishList(m_portal->dataFolder(), list));
    const auto before = snapshot(m_program->path());
    Started started;
    int downloads = 0;
    UpdateInstaller::Events ev;
    // Counting downloading calls shows that no download was begun.
    ev.downloading = [&](int, int) { ++downloads; };
    UpdateInstaller installer(settings(), ev);

    QCOMPARE(installer.run(), UpdateInstaller::Outcome::Failed);
    QVERIFY2(installer.failure().contains(named), qPrintable(installer.failure()));
    QCOMPARE(downloads, 0);
    // Only the description and its signature were requested from the portal.
    QCOMPARE(packageRequests(*m_portal->server()), QStringList());
    // Nothing below the program folder changed, the download folder included.
    QCOMPARE(snapshot(m_program->path()), before);
    QCOMPARE(FileBytes::read(m_program->filePath(QStringLiteral("version.txt"))),
             QByteArray("[update]\r\nVersion=1.0\r\n"));
    QCOMPARE(started.count, 0);
}

void TestUpdateInstaller::acceptedListInstalls_data()
{
    // Each name becomes up<n>=name in list order, with a checksum line numbered the same way from
    // 1.
    QTest::addColumn<QStringList>("names"); // up1, up2, ... each with its checksum
    QTest::newRow("several entries") << QStringList{"EnLogin.txt", "help.png", "admainEn.gif",
                                                    "a.dat",       "b.dat",    "update.exe"};
    // Names that contain new, backup, part or rar without being one of the refused forms.
    QTest::newRow("names near the installer's own")
        << QStringList{"a.new.dat", "new", "backup.dat", "backups", "x.part", "rar.part.dat"};
    // Sixty entries, the most the list holds, must all install.
    QStringList sixty;
    for (int n = 1; n <= 60; ++n)
        sixty << QStringLiteral("f%1.dat").arg(n);
    QTest::newRow("up1 to up60") << sixty;
}

// Lists near the refused ones still install completely.
void TestUpdateInstaller::acceptedListInstalls()
{
    QFETCH(QStringList, names);
    Files files;
    QStringList checksums;
    for (const QString& name : names) {
        files.append({name, "new " + name.toUtf8()});
        // files.size() is read after the append, so the first checksum line is up1sha256.
        checksums << QStringLiteral("up%1sha256=%2").arg(files.size()).arg(sha256(files.last().second));
    }
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("2.0"), files, checksums));
    Started started;
    UpdateInstaller installer(settings());

    QCOMPARE(installer.run(), UpdateInstaller::Outcome::Installed);
    QVERIFY2(installer.failure().isEmpty(), qPrintable(installer.failure()));
    for (const auto& file : files) {
        // Each file is looked for where installTarget places it, so the test goes through the same
        // placement rule as the installer.
        const QString target = m_program->filePath(UpdateEntry::installTarget(file.first));
        QCOMPARE(FileBytes::read(target), file.second);
    }
    // installedFiles holds one entry per listed name.
    QCOMPARE(installer.installedFiles().size(), names.size());
    QCOMPARE(FileBytes::read(m_program->filePath(QStringLiteral("version.txt"))),
             QByteArray("[update]\r\nVersion=2.0\r\n"));
    QCOMPARE(started.count, 1);
}

void TestUpdateInstaller::descriptionUnreachable()
{
    // Nothing published: 404 for the description.
    const auto before = snapshot(m_program->path());
    Started started;
    UpdateInstaller installer(settings());
    QCOMPARE(installer.run(), UpdateInstaller::Outcome::Failed);
    // The failure text carries the HTTP status of the description request.
    QVERIFY(installer.failure().contains(QLatin1String("404")));
    auto after = snapshot(m_program->path());
    QCOMPARE(after, before);
    QCOMPARE(started.count, 0);
}

// Both runs share one Started, so the count at the end covers both; only the second run starts the
// main program.
void TestUpdateInstaller::waitsForTheMainProgram()
{
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("2.0"), {{QStringLiteral("a.dat"), "new a"}}));
    Started started;
    {
        // A main program that does not end in time: nothing is installed.
        QProcess mainProgram;
        // sleep 30 outlasts the 200 ms the installer waits.
        mainProgram.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(mainProgram.waitForStarted());
        UpdateInstaller::Settings s = settings();
        s.mainProgramPid = mainProgram.processId();
        s.waitForMainProgramMs = 200;
        UpdateInstaller installer(s);
        QCOMPARE(installer.run(), UpdateInstaller::Outcome::Failed);
        QVERIFY(installer.failure().contains(QLatin1String("still running")));
        QCOMPARE(FileBytes::read(m_program->filePath(QStringLiteral("a.dat"))), QByteArray("old a"));
        // The child is killed and collected before its block ends.
        mainProgram.kill();
        mainProgram.waitForFinished();
    }
    {
        // One that ends while we wait: the install follows its end.
        QProcess mainProgram;
        // sleep 0.5 ends well within the 20 s the installer waits.
        mainProgram.start(QStringLiteral("sleep"), {QStringLiteral("0.5")});
        QVERIFY(mainProgram.waitForStarted());
        UpdateInstaller::Settings s = settings();
        s.mainProgramPid = mainProgram.processId();
        s.waitForMainProgramMs = 20000;
        UpdateInstaller installer(s);
        QCOMPARE(installer.run(), UpdateInstaller::Outcome::Installed);
        QCOMPARE(FileBytes::read(m_program->filePath(QStringLiteral("a.dat"))), QByteArray("new a"));
        mainProgram.waitForFinished();
    }
    QCOMPARE(started.count, 1);
}

// Each row changes what the portal serves after a correct publish. An empty reason means the run
// must install; any other text must appear in the refusal.
void TestUpdateInstaller::hostileDescriptionRefused_data()
{
    QTest::addColumn<QString>("attack");
    QTest::addColumn<QString>("reason"); // what the refusal names; empty: the update installs
    QTest::newRow("signed by the publisher") << "none"
                                             << "";
    QTest::newRow("no signature") << "unsigned"
                                  << "not signed";
    QTest::newRow("an empty signature") << "empty"
                                        << "not signed";
    QTest::newRow("signed with another key") << "stranger"
                                             << "not with the key";
    QTest::newRow("a byte changed after signing") << "tampered"
                                                  << "does not match";
    QTest::newRow("a line added after signing") << "appended"
                                                << "does not match";
    QTest::newRow("the signature of another description") << "other"
                                                          << "does not match";
    // A signed list whose second entry has no checksum line is refused, and the refusal names that
    // entry.
    QTest::newRow("an entry without its checksum") << "nochecksum"
                                                   << "a.dat";
}

// A portal that is not the publisher's cannot make the installer fetch a single
// package: the refusal names why and nothing changes.
void TestUpdateInstaller::hostileDescriptionRefused()
{
    QFETCH(QString, attack);
    QFETCH(QString, reason);
    const QString root = m_portal->dataFolder();
    const QString description = root + QStringLiteral("/Varnelle/Software/update.txt");
    const QString signature = description + QStringLiteral(".minisig");
    const Files files{{QStringLiteral("EnLogin.txt"), "new english"}, {QStringLiteral("a.dat"), "new a"}};
    // Every row starts from a correctly signed version 2.0 with two entries.
    QVERIFY(publish(root, QStringLiteral("2.0"), files));
    if (attack == QLatin1String("unsigned"))
        QVERIFY(QFile::remove(signature));
    if (attack == QLatin1String("empty"))
        QVERIFY(FileBytes::write(signature, QByteArray()));
    // The description is signed again with a key other than the one in settings().
    if (attack == QLatin1String("stranger"))
        QVERIFY(UpdateSigning::signDescription(root, UpdateSigning::stranger()));
    if (attack == QLatin1String("tampered")) {
        QByteArray text = FileBytes::read(description);
        // Changing the version after signing must break the match with the signature.
        text.replace("Version=2.0", "Version=3.0");
        QVERIFY(FileBytes::write(description, text));
    }
    if (attack == QLatin1String("appended"))
        QVERIFY(FileBytes::write(description, FileBytes::read(description) + "up3=evil.dat\r\n"));
    if (attack == QLatin1String("other")) {
        // A signature the publisher really made, for another description.
        QVERIFY(publish(root, QStringLiteral("1.5"), files));
        // The 1.5 signature is kept, 2.0 is published over it, and the older signature is put back
        // beside the new description.
        const QByteArray older = FileBytes::read(signature);
        QVERIFY(publish(root, QStringLiteral("2.0"), files));
        QVERIFY(FileBytes::write(signature, older));
    }
    if (attack == QLatin1String("nochecksum"))
        QVERIFY(publishList(root, {QStringLiteral("up1=EnLogin.txt"), QStringLiteral("up2=a.dat"),
                                   QStringLiteral("up1sha256=") + sha256("new EnLogin.txt")}));
    const auto before = snapshot(m_program->path());
    Started started;
    UpdateInstaller installer(settings());
    const UpdateInstaller::Outcome outcome = installer.run();

    // The unchanged row must install, which shows that each refusal comes from its change alone.
    if (reason.isEmpty()) {
        QCOMPARE(outcome, UpdateInstaller::Outcome::Installed);
        QCOMPARE(FileBytes::read(m_program->filePath(QStringLiteral("a.dat"))), QByteArray("new a"));
        QCOMPARE(FileBytes::read(m_program->filePath(QStringLiteral("version.txt"))),
                 QByteArray("[update]\r\nVersion=2.0\r\n"));
        return;
    }
    QCOMPARE(outcome, UpdateInstaller::Outcome::Failed);
    // Every refusal of the description begins with this same text, followed by the reason.
    QVERIFY2(installer.failure().startsWith(QLatin1String("The update could not be verified: ")),
             qPrintable(installer.failure()));
    QVERIFY2(installer.failure().contains(reason), qPrintable(installer.failure()));
    // A refused description leads to no package request.
    QCOMPARE(packageRequests(*m_portal->server()), QStringList());
    auto after = snapshot(m_program->path());
    for (const QString& file : after.keys()) {
        if (file.startsWith(UpdateEntry::downloadFolderName() + QLatin1Char('/')))
            after.remove(file);
    }
    QCOMPARE(after, before);
    QCOMPARE(started.count, 0);
}

// installed lists the install targets in entry order. It is empty when every entry is a program
// file, and then the run must fail.
void TestUpdateInstaller::withoutKeyOnlyDataFiles_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("installed"); // where the installed ones went; empty: the update fails
    QTest::newRow("data and program files")
        << QStringList{"EnLogin.txt", "a.dat", "help.png", "update.exe", "admainEn.gif"}
        << QStringList{"Mui/1033/EnLogin.txt", "Mui/2052/help.png", "icon/admainEn.gif"};
    QTest::newRow("data files only") << QStringList{"EnLogin.txt", "ContectUs.bmp"}
                                     << QStringList{"Mui/1033/EnLogin.txt", "icon/ContectUs.bmp"};
    QTest::newRow("the updater") << QStringList{UpdateEntry::updaterName()} << QStringList();
    QTest::newRow("the main program and a library")
        << QStringList{Processes::executableName(QStringLiteral("Varnelle")), "libvarnelle.so"} << QStringList();
}

// A build without a key trusts nothing the portal says about the program itself.
void TestUpdateInstaller::withoutKeyOnlyDataFiles()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, installed);
    Files files;
    for (const QString& name : names)
        files.append({name, "new " + name.toUtf8()});
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("2.0"), files));
    Started started;
    UpdateInstaller::Settings s = settings();
    // Clearing the key file leaves nothing to verify the description with.
    s.publicKeyFile.clear();
    UpdateInstaller installer(s);
    const UpdateInstaller::Outcome outcome = installer.run();

    // A program file here is any entry that installTarget leaves at the top of the program folder,
    // such as a.dat, the updater or a library. Data files go below Mui or icon.
    QStringList programFiles;
    for (const QString& name : names) {
        if (!UpdateEntry::installTarget(name).contains(QLatin1Char('/')))
            programFiles << name;
    }
    if (installed.isEmpty()) {
        QCOMPARE(outcome, UpdateInstaller::Outcome::Failed);
        QVERIFY2(installer.failure().startsWith(QLatin1String("The update could not be verified: ")),
                 qPrintable(installer.failure()));
        // Without a key and with no data file offered, not even a package is requested.
        QCOMPARE(packageRequests(*m_portal->server()), QStringList());
        QCOMPARE(started.count, 0);
    } else {
        QCOMPARE(outcome, UpdateInstaller::Outcome::Installed);
        // installedFiles names install targets, not entry names.
        QCOMPARE(installer.installedFiles(), installed);
        for (const QString& name : names) {
            if (!programFiles.contains(name))
                QCOMPARE(FileBytes::read(m_program->filePath(UpdateEntry::installTarget(name))),
                         QByteArray("new ") + name.toUtf8());
        }
    }
    // Every top-level entry is reported as refused, in entry order, whether or not the run fails.
    QCOMPARE(installer.refusedFiles(), programFiles);
    for (const QString& name : programFiles) {
        const QString target = m_program->filePath(UpdateEntry::installTarget(name));
        QVERIFY2(FileBytes::read(target) != QByteArray("new ") + name.toUtf8(), qPrintable(target));
    }
    // Only a verified description names the installed version.
    QCOMPARE(FileBytes::read(m_program->filePath(QStringLiteral("version.txt"))),
             QByteArray("[update]\r\nVersion=1.0\r\n"));
}

// The portal sends one byte every 100 ms, 10 bytes a second, of either the description or the
// package c.rar.
void TestUpdateInstaller::slowDownloadIsAbandoned_data()
{
    QTest::addColumn<QString>("path");   // what the portal drips, a byte every 100 ms
    QTest::addColumn<bool>("rateLimit"); // else the total time
    QTest::addColumn<QString>("message");
    const QString description = QStringLiteral("Varnelle/Software/update.txt");
    const QString package = QStringLiteral("Varnelle/Software/c.rar");
    QTest::newRow("description too slow") << description << true << "was too slow";
    QTest::newRow("package too slow") << package << true << "was too slow";
    QTest::newRow("description over its time") << description << false << "took longer than";
    QTest::newRow("package over its time") << package << false << "took longer than";
}

void TestUpdateInstaller::slowDownloadIsAbandoned()
{
    QFETCH(QString, path);
    QFETCH(bool, rateLimit);
    QFETCH(QString, message);
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("2.0"),
                    {{QStringLiteral("a.dat"), "new a"}, {QStringLiteral("c.dat"), QByteArray(100000, 'c')}}));
    // Only the named path is dripped; every other file is served normally.
    m_portal->server()->setBehaviour(path, PortalBehaviour::drip(1, 100));
    UpdateInstaller::Settings s = settings();
    // Small limits make the behaviour happen quickly; what is not tested here is off.
    s.rateWindowMs = 2000;
    // With a 2 s window and 1000 bytes a second required, a transfer of 10 bytes a second falls
    // short once the window has passed.
    s.minBytesPerSecond = rateLimit ? 1000 : 0;
    // In the time rows only the dripped file gets a 2000 ms limit; the other limit is 0.
    if (!rateLimit) {
        s.descriptionTimeMs = path.endsWith(QLatin1String("update.txt")) ? 2000 : 0;
        s.packageTimeMs = path.endsWith(QLatin1String(".rar")) ? 2000 : 0;
    }
    const auto before = snapshot(m_program->path());
    Started started;
    UpdateInstaller installer(s);
    QCOMPARE(installer.run(), UpdateInstaller::Outcome::Failed);
    QVERIFY2(installer.failure().contains(message), qPrintable(installer.failure()));
    // The failure also names the file by the last part of its path: update.txt or c.rar.
    QVERIFY2(installer.failure().contains(path.section(QLatin1Char('/'), -1)), qPrintable(installer.failure()));
    QCOMPARE(snapshot(m_program->path()), before);
    // downloadFolder() is removed even when the failure came during a download.
    QVERIFY(!QFileInfo::exists(installer.downloadFolder()));
    QCOMPARE(started.count, 0);
}

void TestUpdateInstaller::updateOverTheCapIsRefused_data()
{
    // Noise does not compress, so each package is slightly larger than its content. The rows fail
    // only if packages and contents count together: 400 + 400 bytes of content is 800, and the two
    // packages alone are a little over 800, both under 1000.
    QTest::addColumn<int>("firstSize"); // two files of noise, the cap 1000 bytes
    QTest::addColumn<int>("secondSize");
    QTest::newRow("one file over the cap") << 5000 << 10;
    QTest::newRow("a package within, unpacked over") << 600 << 10;
    QTest::newRow("together over the cap") << 400 << 400;
}

void TestUpdateInstaller::updateOverTheCapIsRefused()
{
    QFETCH(int, firstSize);
    QFETCH(int, secondSize);
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("2.0"),
                    {{QStringLiteral("a.dat"), noise(firstSize, 1)}, {QStringLiteral("c.dat"), noise(secondSize, 2)}}));
    UpdateInstaller::Settings s = settings();
    // The whole update may take 1000 bytes on the disk.
    s.maxUpdateBytes = 1000;
    const auto before = snapshot(m_program->path());
    Started started;
    UpdateInstaller installer(s);
    QCOMPARE(installer.run(), UpdateInstaller::Outcome::Failed);
    // The refusal states the cap in bytes.
    QVERIFY2(installer.failure().contains(QLatin1String("larger than the 1000 bytes it may take on the disk")),
             qPrintable(installer.failure()));
    QCOMPARE(snapshot(m_program->path()), before);
    QVERIFY(!QFileInfo::exists(installer.downloadFolder()));
    QCOMPARE(started.count, 0);

    // The same update within the cap installs.
    s.maxUpdateBytes = 100000;
    // The same settings, with a larger cap, run against the same published update and must
    // install.
    UpdateInstaller within(s);
    QCOMPARE(within.run(), UpdateInstaller::Outcome::Installed);
    QCOMPARE(FileBytes::read(m_program->filePath(QStringLiteral("a.dat"))), noise(firstSize, 1));
}

void TestUpdateInstaller::failureRemovesTheDownloads_data()
{
    // Each fault strikes at a different stage: checking the last package, installing the second
    // entry, or downloading the last package.
    QTest::addColumn<QString>("fault");
    QTest::newRow("checksum of the last file") << "sha256";
    QTest::newRow("installing the second file") << "in the way";
    QTest::newRow("last package missing") << "missing";
}

void TestUpdateInstaller::failureRemovesTheDownloads()
{
    QFETCH(QString, fault);
    QStringList extra;
    if (fault == QLatin1String("sha256"))
        extra << QStringLiteral("up3sha256=") + sha256("something else");
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("2.0"),
                    {{QStringLiteral("a.dat"), QByteArray(300000, 'a')},
                     {QStringLiteral("c.dat"), "new c"},
                     {QStringLiteral("EnLogin.txt"), "new english"}},
                    extra));
    // A folder with content at c.dat stops the second entry after a.dat has been installed.
    if (fault == QLatin1String("in the way"))
        QVERIFY(QDir().mkpath(m_program->filePath(QStringLiteral("c.dat/inside"))));
    if (fault == QLatin1String("missing"))
        QVERIFY(QFile::remove(m_portal->dataFolder() + QStringLiteral("/Varnelle/Software/EnLogin.rar")));
    const auto before = snapshot(m_program->path());
    Started started;
    UpdateInstaller installer(settings());
    QCOMPARE(installer.run(), UpdateInstaller::Outcome::Failed);
    QVERIFY(!installer.failure().isEmpty());
    // Unlike badDownloadInstallsNothing, the download folder itself must be gone, and the snapshot
    // must match without filtering.
    QVERIFY(!QFileInfo::exists(installer.downloadFolder()));
    QCOMPARE(snapshot(m_program->path()), before);
    QCOMPARE(started.count, 0);
}

void TestUpdateInstaller::cancelPutsEverythingBack_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("while a package downloads") << "downloading";
    QTest::newRow("as the install begins") << "installing";
}

void TestUpdateInstaller::cancelPutsEverythingBack()
{
    QFETCH(QString, when);
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("2.0"),
                    {{QStringLiteral("a.dat"), "new a"},
                     {QStringLiteral("c.dat"), QByteArray(100000, 'c')},
                     {QStringLiteral("EnLogin.txt"), "new english"}}));
    // The second package trickles, so that a cancel finds its download running.
    if (when == QLatin1String("downloading"))
        m_portal->server()->setBehaviour(QStringLiteral("Varnelle/Software/c.rar"), PortalBehaviour::drip(1, 100));
    // The installer reads this flag; the event handlers below set it at the chosen moment.
    std::atomic_bool cancel{false};
    UpdateInstaller::Settings s = settings();
    s.cancel = &cancel;
    UpdateInstaller::Events events;
    int current = 0;
    events.downloading = [&](int, int n) { current = n; };
    // Cancels during the second download once some of c.rar has arrived; the drip keeps that
    // download running long enough.
    events.work = [&](qint64 received) {
        if (when == QLatin1String("downloading") && current == 2 && received > 0)
            cancel = true;
    };
    // Cancels at the moment the install begins, after every package was downloaded.
    events.installing = [&] {
        if (when == QLatin1String("installing"))
            cancel = true;
    };
    const auto before = snapshot(m_program->path());
    Started started;
    UpdateInstaller installer(s, events);
    QCOMPARE(installer.run(), UpdateInstaller::Outcome::Failed);
    // The failure's wording is matched without regard to case.
    QVERIFY2(installer.failure().contains(QLatin1String("cancelled"), Qt::CaseInsensitive),
             qPrintable(installer.failure()));
    // Both rows put every file back and remove the downloads.
    QCOMPARE(snapshot(m_program->path()), before);
    QVERIFY(!QFileInfo::exists(installer.downloadFolder()));
    QCOMPARE(started.count, 0);
}

// The renames of the install below, numbered as the installer counts them: a.dat staged (1), moved
// aside (2), renamed in (3); Mui/1033/EnLogin.txt staged (4), moved aside (5), renamed in (6); the new
// b.dat staged (7), renamed in (8); version.txt moved aside (9), the new one renamed in (10).
void TestUpdateInstaller::killedInstallIsUndone_data()
{
    // stopAt picks seven of the ten counted renames. Each one runs twice: once recovered through
    // InstallJournal as the main program does, and once by a new updater run.
    QTest::addColumn<int>("stopAt");
    QTest::addColumn<bool>("mainProgram"); // whose start puts it right: the main program's or the updater's
    const QList<QPair<int, const char*>> steps{{1, "a file staged"},
                                               {2, "a file moved aside"},
                                               {3, "a new copy renamed in"},
                                               {5, "the second file moved aside"},
                                               {8, "a file that was not there renamed in"},
                                               {9, "the old version.txt moved aside"},
                                               {10, "version.txt written"}};
    for (const auto& step : steps) {
        QTest::addRow("updater, killed after %s", step.second) << step.first << false;
        QTest::addRow("main program, killed after %s", step.second) << step.first << true;
    }
}

void TestUpdateInstaller::killedInstallIsUndone()
{
    QFETCH(int, stopAt);
    QFETCH(bool, mainProgram);
    const Files files{{QStringLiteral("a.dat"), "new a"},
                      {QStringLiteral("EnLogin.txt"), "new english"},
                      {QStringLiteral("b.dat"), "brand new"}};
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("2.0"), files));
    const QString p = m_program->path() + QLatin1Char('/');
    const auto before = snapshot(p);

    // The public key is written to a file of its own for the child program.
    QTemporaryDir keyFolder;
    const QString key = keyFolder.filePath(QStringLiteral("update-key.pub"));
    QVERIFY(FileBytes::write(key, UpdateSigning::publicKeyFile()));
    QProcess child;
    // INSTALL_CHILD is a program path set at build time. It is given the program folder, the
    // portal address, the rename to stop after, and the key file.
    child.start(QStringLiteral(INSTALL_CHILD), {p, m_portal->baseUrl(), QString::number(stopAt), key});
    QVERIFY(child.waitForFinished(60000));
    // The child must end normally with code 3; otherwise its output is shown.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 3,
             qPrintable(QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError())));
    // The install stopped half-way, with its journal behind it.
    QVERIFY(QFileInfo::exists(p + InstallJournal::fileName()));
    // Some file differs from before, so the stop really came in the middle of the install.
    QVERIFY(snapshot(p) != before);

    // The portal no longer offers the update.
    QVERIFY(QFile::remove(m_portal->dataFile(QStringLiteral("Varnelle/Software/update.txt"))));
    auto after = snapshot(p);
    if (mainProgram) {
        // Recovery through InstallJournal alone, as the main program performs it, must restore the
        // files.
        QCOMPARE(InstallJournal::recover(p), InstallJournal::Recovery::Restored);
        // The downloads are the updater's to remove; everything else is as before.
        after = snapshot(p);
        for (const QString& file : after.keys()) {
            if (file.startsWith(UpdateEntry::downloadFolderName() + QLatin1Char('/')))
                after.remove(file);
        }
        // A second recovery finds nothing left to undo.
        QCOMPARE(InstallJournal::recover(p), InstallJournal::Recovery::Nothing);
    } else {
        bool restored = false;
        UpdateInstaller::Events events;
        events.restored = [&] { restored = true; };
        // A new updater run recovers first and reports restored, then fails because the
        // description is gone.
        UpdateInstaller installer(settings(), events);
        QCOMPARE(installer.run(), UpdateInstaller::Outcome::Failed);
        QVERIFY2(installer.failure().contains(QLatin1String("description")), qPrintable(installer.failure()));
        QVERIFY(restored);
        after = snapshot(p);
    }
    QCOMPARE(after, before);
    // Neither path leaves the backup folder behind.
    QVERIFY(!QFileInfo::exists(p + UpdateEntry::backupFolderName()));
}

// A journal that names anything outside the program folder, or in a way no
// install writes it, is refused: nothing it names is moved or removed, inside
// the folder or out of it. It is set aside with its backups, so that it does
// not block every later update: the verified update then installs.
void TestUpdateInstaller::hostileJournalRefused_data()
{
    // Journal lines are tab-separated: a kind (backup, new or staged) followed by its paths. Both
    // temporary folders are made in the same system temporary folder, so ../%2/victim from the
    // program folder reaches the outside file.
    QTest::addColumn<QString>("journal"); // %1 stands for the outside file's absolute path, %2 its folder's name
    QTest::addRow("a target above the folder") << QStringLiteral("backup\t../%2/victim\tbackup/0/a.dat\n");
    QTest::addRow("a backup above the folder") << QStringLiteral("backup\ta.dat\tbackup/../../%2/victim\n");
    QTest::addRow("an absolute new file") << QStringLiteral("new\t%1\n");
    QTest::addRow("an absolute staged file") << QStringLiteral("staged\t%1.new\n");
    // The backup named for a.dat is a program file, not one below backup.
    QTest::addRow("a backup outside the backup folder") << QStringLiteral("backup\ta.dat\tMui/1033/EnLogin.txt\n");
    // DUI is named as a staged copy although it has no staged name.
    QTest::addRow("a staged file that is not staged") << QStringLiteral("staged\tDUI\n");
    QTest::addRow("an unknown line") << QStringLiteral("new\tb.dat\nremove\tDUI\n");
    // A backup line with one path where two are needed.
    QTest::addRow("a damaged line") << QStringLiteral("backup\ta.dat\n");
}

void TestUpdateInstaller::hostileJournalRefused()
{
    QFETCH(QString, journal);
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim"));
    QVERIFY(FileBytes::write(victim, "not the program's"));
    QVERIFY(FileBytes::write(victim + QStringLiteral(".new"), "not the program's either"));
    const QString p = m_program->path() + QLatin1Char('/');
    // %1 becomes the victim's absolute path and %2 the outside folder's name.
    const QByteArray journalText = journal.arg(victim, QFileInfo(outside.path()).fileName()).toUtf8();
    // A backup the journal names exists, so the refusal has backups to set aside.
    QVERIFY(FileBytes::write(p + QStringLiteral("backup/0/a.dat"), "a backup"));
    QVERIFY(FileBytes::write(p + InstallJournal::fileName(), journalText));
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("2.0"), {{QStringLiteral("a.dat"), "new a"}}));
    // The folder as it must be after the refusal: the journal and its backups set aside, nothing else changed.
    auto aside = [&](int n) {
        // Built from the folder as it is when called, so it also holds whatever earlier steps left
        // there.
        auto files = snapshot(p);
        files.remove(InstallJournal::fileName());
        files.remove(QStringLiteral("backup/0/a.dat"));
        files.insert(InstallJournal::damagedName(n), journalText);
        files.insert(InstallJournal::damagedBackupName(n) + QStringLiteral("/0/a.dat"), "a backup");
        return files;
    };
    // Computed before recovery runs.
    const auto expected = aside(0);
    const auto outsideBefore = snapshot(outside.path());

    QString why;
    QCOMPARE(InstallJournal::recover(p, &why), InstallJournal::Recovery::Refused);
    // The refusal names where the journal was set aside.
    QVERIFY2(why.contains(InstallJournal::damagedName(0)), qPrintable(why));
    QCOMPARE(snapshot(p), expected);
    QCOMPARE(snapshot(outside.path()), outsideBefore);
    // With the journal set aside, a later recovery finds nothing.
    QCOMPARE(InstallJournal::recover(p), InstallJournal::Recovery::Nothing);

    Started started;
    UpdateInstaller installer(settings());
    // The verified update installs despite the refused journal, and the set-aside journal stays
    // where it is.
    QCOMPARE(installer.run(), UpdateInstaller::Outcome::Installed);
    QCOMPARE(FileBytes::read(p + QStringLiteral("a.dat")), QByteArray("new a"));
    QCOMPARE(FileBytes::read(p + InstallJournal::damagedName(0)), journalText);
    QCOMPARE(snapshot(outside.path()), outsideBefore);
    QCOMPARE(started.count, 1);

    // A second refused journal keeps the first one's place: it is numbered, with its backups.
    QVERIFY(FileBytes::write(p + QStringLiteral("backup/0/a.dat"), "a backup"));
    QVERIFY(FileBytes::write(p + InstallJournal::fileName(), journalText));
    // aside(1) is taken after the install, so it includes the first set-aside pair and the new
    // a.dat.
    const auto expectedAgain = aside(1);
    QCOMPARE(InstallJournal::recover(p), InstallJournal::Recovery::Refused);
    QCOMPARE(snapshot(p), expectedAgain);
    QCOMPARE(snapshot(outside.path()), outsideBefore);
}

void TestUpdateInstaller::updaterInAnyCaseIsStaged_data()
{
    QTest::addColumn<QString>("name");   // the entry as the portal lists it
    QTest::addColumn<QString>("staged"); // where the new updater waits for the main program to swap it in
    // Windows spellings stage as update1.exe on every platform; this platform's own spellings
    // stage under its name for update1.
    const QString waiting = Processes::executableName(QStringLiteral("update1"));
    QTest::newRow("update.exe") << "update.exe"
                                << "update1.exe";
    QTest::newRow("Update.Exe") << "Update.Exe"
                                << "update1.exe";
    QTest::newRow("UPDATE.EXE") << "UPDATE.EXE"
                                << "update1.exe";
    QTest::newRow("this platform's updater") << Processes::executableName(QStringLiteral("update")) << waiting;
    QTest::newRow("this platform's updater in capitals")
        << Processes::executableName(QStringLiteral("update")).toUpper() << waiting;
    QTest::newRow("this platform's updater in mixed case")
        << Processes::executableName(QStringLiteral("Update")) << waiting;
}

// However the portal spells the updater, the running one is never replaced:
// the new one waits under the staged name.
void TestUpdateInstaller::updaterInAnyCaseIsStaged()
{
    QFETCH(QString, name);
    QFETCH(QString, staged);
    const QString p = m_program->path() + QLatin1Char('/');
    // A running updater is put in place first so the test can show that it is left alone.
    QVERIFY(FileBytes::write(p + UpdateEntry::updaterName(), "running updater"));
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("2.0"), {{name, "new updater"}}));
    Started started;
    UpdateInstaller installer(settings());
    QCOMPARE(installer.run(), UpdateInstaller::Outcome::Installed);
    // Exactly one file is installed, under the staged name.
    QCOMPARE(installer.installedFiles(), QStringList{staged});
    QCOMPARE(FileBytes::read(p + staged), QByteArray("new updater"));
    QCOMPARE(FileBytes::read(p + UpdateEntry::updaterName()), QByteArray("running updater"));
    // Nor is a second updater left beside it under the entry's spelling.
    if (name != UpdateEntry::updaterName())
        QVERIFY2(!QFileInfo::exists(p + name), qPrintable(name));
}

// Each rename of an install is flushed to the disk (its folder's entries)
// before the next step, and the journal's removal before the backups go.
void TestUpdateInstaller::installFlushesEveryRename()
{
    const Files files{{QStringLiteral("a.dat"), "new a"}, {QStringLiteral("EnLogin.txt"), "new english"}};
    QVERIFY(publish(m_portal->dataFolder(), QStringLiteral("2.0"), files));
    const QString p = m_program->path() + QLatin1Char('/');
    const QDir program(p);
    QStringList events;
    // Each flush is logged with its folder relative to the program folder, and marked when the
    // journal is already gone.
    FileReplace::setFolderSyncObserver([&](const QString& folder) {
        events << QStringLiteral("flush ") + program.relativeFilePath(folder) +
                      (QFileInfo::exists(p + InstallJournal::fileName()) ? QString() : QStringLiteral(" (no journal)"));
    });
    UpdateInstaller::Settings s = settings();
    // afterRename reports the installer's count after each rename. It is logged into the same list
    // so that the order of renames and flushes is visible.
    s.afterRename = [&](int n) { events << QStringLiteral("rename %1").arg(n); };
    Started started;
    UpdateInstaller installer(s);
    QCOMPARE(installer.run(), UpdateInstaller::Outcome::Installed);

    int renames = 0;
    // Every rename event must directly follow a flush, so each rename is flushed before
    // afterRename reports it.
    for (int i = 0; i < events.size(); ++i) {
        if (!events[i].startsWith(QLatin1String("rename")))
            continue;
        ++renames;
        QVERIFY2(i > 0 && events[i - 1].startsWith(QLatin1String("flush")),
                 qPrintable(QStringLiteral("%1 is not flushed: %2").arg(events[i], events.join(QStringLiteral(", ")))));
    }
    QVERIFY(renames >= 6); // two files and version.txt: staged, moved aside, renamed in
    // The folders renamed in: the program folder, the language folder and the backups.
    QVERIFY2(events.contains(QStringLiteral("flush .")), qPrintable(events.join(QStringLiteral(", "))));
    QVERIFY2(events.contains(QStringLiteral("flush Mui/1033")), qPrintable(events.join(QStringLiteral(", "))));
    // Backups are flushed in folders below backup/, so any flush with that prefix counts.
    bool backupFlushed = false;
    for (const QString& event : events)
        backupFlushed = backupFlushed || event.startsWith(QLatin1String("flush backup/"));
    QVERIFY2(backupFlushed, qPrintable(events.join(QStringLiteral(", "))));
    // The journal's end is on the disk.
    QCOMPARE(events.last(), QStringLiteral("flush . (no journal)"));
}

// A journal left behind is undone onto the disk before the journal goes, and
// the journal is gone from the disk before its backups are removed.
void TestUpdateInstaller::recoveryFlushesBeforeTheJournalGoes()
{
    // The state of a half-done install: a.dat already replaced, with its old copy in backup/0, and
    // EnNew.txt new. The backup line puts a.dat back; the new line removes EnNew.txt.
    const QString p = m_program->path() + QLatin1Char('/');
    const QDir program(p);
    QVERIFY(FileBytes::write(p + QStringLiteral("backup/0/a.dat"), "old a"));
    QVERIFY(FileBytes::write(p + QStringLiteral("a.dat"), "new a"));
    QVERIFY(FileBytes::write(p + QStringLiteral("Mui/1033/EnNew.txt"), "new english"));
    QVERIFY(
        FileBytes::write(p + InstallJournal::fileName(), "backup\ta.dat\tbackup/0/a.dat\nnew\tMui/1033/EnNew.txt\n"));
    QStringList withJournal;
    QStringList afterJournal; // flushed once the journal was removed, while the backups were still there
    // Each flush is sorted by when it happened: while the journal still exists, or after it is
    // gone while the backup folder remains.
    FileReplace::setFolderSyncObserver([&](const QString& folder) {
        const QString relative = program.relativeFilePath(folder);
        if (QFileInfo::exists(p + InstallJournal::fileName()))
            withJournal << relative;
        else if (QFileInfo::exists(p + UpdateEntry::backupFolderName()))
            afterJournal << relative;
    });
    QCOMPARE(InstallJournal::recover(p), InstallJournal::Recovery::Restored);
    QCOMPARE(FileBytes::read(p + QStringLiteral("a.dat")), QByteArray("old a"));
    QVERIFY(!QFileInfo::exists(p + QStringLiteral("Mui/1033/EnNew.txt")));
    QVERIFY(!QFileInfo::exists(p + UpdateEntry::backupFolderName()));
    QVERIFY2(withJournal.contains(QStringLiteral(".")), qPrintable(withJournal.join(QStringLiteral(", "))));
    QVERIFY2(withJournal.contains(QStringLiteral("Mui/1033")), qPrintable(withJournal.join(QStringLiteral(", "))));
    // After the journal goes, only the program folder is flushed, so the journal's removal is on
    // the disk before the backups are deleted.
    QCOMPARE(afterJournal, QStringList{QStringLiteral(".")});
}

// QTEST_GUILESS_MAIN creates a QCoreApplication before the tests run.
QTEST_GUILESS_MAIN(TestUpdateInstaller)
#include "TestUpdateInstaller.moc"
