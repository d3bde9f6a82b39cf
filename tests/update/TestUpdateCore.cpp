// The pieces the main program and the updater share: versions, entry names
// and their places, the description, the zlib packages, file replacement.
#include "FileBytes.h"
#include "UpdateFixtures.h"

#include "platform/Processes.h"
#include "updatecore/FileReplace.h"
#include "updatecore/ProcessWait.h"
#include "updatecore/StonePackage.h"
#include "updatecore/UpdateDescription.h"
#include "updatecore/UpdateEntry.h"
#include "updatecore/VersionNumber.h"
#include "updatecore/ZlibInflate.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace UpdateFixtures;

namespace {
// Compressed data that asks the work to stop once its first piece has been read,
// as closing the program does while a package is unpacked.
class CancellingBuffer : public QBuffer
{
public:
    // A null cancel pointer makes this buffer read exactly like a plain QBuffer; the rows that
    // leave the flag clear rely on that.
    CancellingBuffer(QByteArray* bytes, std::atomic_bool* cancel) : QBuffer(bytes), m_cancel(cancel) {}

protected:
    // The flag is set only after the first piece has been read, so the work under test always gets
    // some input before it can see the cancel. Once set, the flag stays set for every later read.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = QBuffer::readData(data, maxSize);
        if (m_cancel)
            *m_cancel = true;
        return n;
    }

private:
    // Not owned. It points at a flag on the test's stack that is declared before the buffer and so
    // outlives it, or it is null.
    std::atomic_bool* m_cancel;
};
} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the rows that
// QFETCH reads in the slot of the same name without it, and that slot runs once per row.
class TestUpdateCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionOrder_data();
    void versionOrder();
    void installTarget_data();
    void installTarget();
    void refusedNames_data();
    void refusedNames();
    void sameFileListedTwice_data();
    void sameFileListedTwice();
    void packageName();
    void description();
    void descriptionGap_data();
    void descriptionGap();
    void inflate_data();
    void inflate();
    void inflateLimit();
    void stonePackageUnpack_data();
    void stonePackageUnpack();
    void unpackCancelled_data();
    void unpackCancelled();
    void syncFolder_data();
    void syncFolder();
    void replaceFile();
    void copyOverKeepsTargetOnFailure();
    void waitForProcess();
};

void TestUpdateCore::versionOrder_data()
{
    QTest::addColumn<QString>("published");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<bool>("newer");
    QTest::newRow("1.10 after 1.9") << "1.10"
                                    << "1.9" << true;
    QTest::newRow("1.9 before 1.10") << "1.9"
                                     << "1.10" << false;
    QTest::newRow("2.1 after 2.0") << "2.1"
                                   << "2.0" << true;
    QTest::newRow("equal") << "2.0"
                           << "2.0" << false;
    QTest::newRow("trailing zero equal") << "2.0.0"
                                         << "2" << false;
    QTest::newRow("extra part newer") << "2.0.1"
                                      << "2.0" << true;
    QTest::newRow("leading zeros") << "1.010"
                                   << "1.9" << true;
    QTest::newRow("blanks around") << " 3.1 "
                                   << "3.0" << true;
    QTest::newRow("empty published") << ""
                                     << "1.0" << false;
    QTest::newRow("empty both") << ""
                                << "" << false;
    QTest::newRow("letters published") << "2.0beta"
                                       << "1.0" << false;
    QTest::newRow("text published") << "latest"
                                    << "" << false;
    QTest::newRow("empty part") << "2..1"
                                << "1.0" << false;
    QTest::newRow("negative") << "-2"
                              << "1" << false;
    // A ten-digit part is refused instead of being compared, so this published text is not newer
    // than 1.
    QTest::newRow("overlong part") << "1234567890"
                                   << "1" << false;
    // An empty or damaged installed version must not block an update: a valid published version
    // counts as newer against it.
    QTest::newRow("no installed version") << "1.0"
                                          << "" << true;
    QTest::newRow("damaged installed version") << "1.0"
                                               << "x.y" << true;
    QTest::newRow("older") << "1.2.3"
                           << "1.2.4" << false;
}

void TestUpdateCore::versionOrder()
{
    QFETCH(QString, published);
    QFETCH(QString, installed);
    QFETCH(bool, newer);
    // The published version comes first and the installed one second. The comparison is not
    // symmetric for invalid text: an empty published version is not newer, while an empty
    // installed one is older.
    QCOMPARE(VersionNumber::isNewer(published, installed), newer);
}

// The place depends on the exact, lower-case extension. .txt and .png go below Mui: into Mui/1033
// when the name starts with En in that spelling, and into Mui/2052 otherwise. .gif and .bmp go
// into icon. Any other extension, the same ones in capitals, and a name without an extension stay
// at the top of the program folder.
void TestUpdateCore::installTarget_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("target");
    QTest::newRow("English language file") << "EnLogin.txt"
                                           << "Mui/1033/EnLogin.txt";
    QTest::newRow("Chinese language file") << "Tamsker.txt"
                                           << "Mui/2052/Tamsker.txt";
    QTest::newRow("en in lower case is Chinese") << "enLogin.txt"
                                                 << "Mui/2052/enLogin.txt";
    QTest::newRow("picture png") << "help.png"
                                 << "Mui/2052/help.png";
    QTest::newRow("gif") << "admainEn.gif"
                         << "icon/admainEn.gif";
    QTest::newRow("bmp") << "ContectUs.bmp"
                         << "icon/ContectUs.bmp";
    QTest::newRow("TXT in capitals") << "EnLogin.TXT"
                                     << "EnLogin.TXT";
    QTest::newRow("PNG in capitals") << "help.PNG"
                                     << "help.PNG";
    QTest::newRow("GIF in capitals") << "ad.GIF"
                                     << "ad.GIF";
    QTest::newRow("program") << "Varnelle.exe"
                             << "Varnelle.exe";
    QTest::newRow("library") << "libImbrel.so"
                             << "libImbrel.so";
    QTest::newRow("no extension") << "README"
                                  << "README";
    // The updater entry is placed under update1 so that the running updater's file is never the
    // target. On this platform both spellings come from Processes::executableName.
    QTest::newRow("updater for Windows") << "update.exe"
                                         << "update1.exe";
    QTest::newRow("updater of this platform")
        << Processes::executableName(QStringLiteral("update")) << Processes::executableName(QStringLiteral("update1"));
    // The updater never overwrites itself with an entry spelled in other letters.
    QTest::newRow("updater for Windows in capitals") << "UPDATE.EXE"
                                                     << "update1.exe";
    QTest::newRow("updater for Windows in mixed case") << "Update.Exe"
                                                       << "update1.exe";
    QTest::newRow("updater of this platform in capitals")
        << Processes::executableName(QStringLiteral("update")).toUpper()
        << Processes::executableName(QStringLiteral("update1"));
    QTest::newRow("updater of this platform in mixed case")
        << Processes::executableName(QStringLiteral("Update")) << Processes::executableName(QStringLiteral("update1"));
    // Only the whole name is matched, so updates.exe stays where it is.
    QTest::newRow("a name that only begins like the updater") << "updates.exe"
                                                              << "updates.exe";
    // update.txt is handled like any other .txt name: it does not start with En, so it goes to
    // Mui/2052.
    QTest::newRow("update description language file") << "update.txt"
                                                      << "Mui/2052/update.txt";
}

void TestUpdateCore::installTarget()
{
    QFETCH(QString, name);
    QFETCH(QString, target);
    QCOMPARE(UpdateEntry::installTarget(name), target);
}

// A name is refused when it would leave the program folder or enter a subfolder (a slash, a
// backslash, a drive letter, . or ..). It is also refused when it names a file the installer keeps
// for itself or uses while it works, or when it is a device name, holds a control character, ends
// in a dot or starts with a blank. Matching ignores case.
void TestUpdateCore::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("parent folder") << "../x" << true;
    QTest::newRow("absolute") << "/etc/x" << true;
    QTest::newRow("drive") << "C:\\x" << true;
    QTest::newRow("drive relative") << "C:x" << true;
    QTest::newRow("sub folder") << "a/b" << true;
    QTest::newRow("backslash folder") << "a\\b" << true;
    QTest::newRow("dot dot") << ".." << true;
    QTest::newRow("dot") << "." << true;
    QTest::newRow("logins file") << "DUI" << true;
    QTest::newRow("logins file lower case") << "dui" << true;
    QTest::newRow("version file") << "version.txt" << true;
    QTest::newRow("version file capitals") << "VERSION.TXT" << true;
    QTest::newRow("data folder") << "Data" << true;
    QTest::newRow("portal settings") << "portal.ini" << true;
    // The download folder's name is taken from UpdateEntry itself, so this row follows any change
    // to it.
    QTest::newRow("the download folder") << UpdateEntry::downloadFolderName() << true;
    QTest::newRow("device") << "NUL.txt" << true;
    QTest::newRow("control character") << QStringLiteral("a\nb") << true;
    QTest::newRow("trailing dot") << "a." << true;
    QTest::newRow("leading blank") << " a.txt" << true;
    QTest::newRow("empty") << "" << true;
    // .new and .part are refused in any spelling. As the rows show, a .part name is refused when
    // what it ends is a package name such as K6.rar, while x.part is accepted.
    QTest::newRow("a staged copy") << "K6.dat.new" << true;
    QTest::newRow("a staged copy in capitals") << "K6.dat.New" << true;
    QTest::newRow("the staged version file") << "version.txt.new" << true;
    QTest::newRow("a package being downloaded") << "K6.rar.part" << true;
    QTest::newRow("a package in capitals") << "K6.Rar.PART" << true;
    QTest::newRow("the backup folder") << "backup" << true;
    QTest::newRow("the backup folder in capitals") << "Backup" << true;
    // Set-aside journals and backups are refused with or without a further number after .damaged,
    // matched without regard to case.
    QTest::newRow("the install journal set aside") << "update-journal.damaged" << true;
    QTest::newRow("the install journal set aside again") << "Update-Journal.damaged.2" << true;
    QTest::newRow("the backups set aside") << "backup.damaged" << true;
    QTest::newRow("the backups set aside again") << "BACKUP.DAMAGED.1" << true;
    QTest::newRow("new inside the name") << "a.new.dat" << false;
    QTest::newRow("named new") << "new" << false;
    QTest::newRow("named like the backup folder") << "backup.dat" << false;
    QTest::newRow("part that is no package") << "x.part" << false;
    QTest::newRow("language file") << "EnLogin.txt" << false;
    QTest::newRow("name with blank") << "EnJoin Us.txt" << false;
    QTest::newRow("program") << "Varnelle.exe" << false;
    QTest::newRow("dots inside") << "a..b.txt" << false;
    QTest::newRow("chinese name") << QStringLiteral("石材.txt") << false;
}

void TestUpdateCore::refusedNames()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    // An empty reason means the name is accepted and any text means it is refused, so only the
    // kind of result is checked, not the wording.
    QCOMPARE(!UpdateEntry::refusalReason(name).isEmpty(), refused);
}

// clashReason compares where the new name installs with where each earlier name installs, ignoring
// case. update.exe and update1.exe clash because both install as update1.exe. EnDup.txt and
// EnDup.png share the package EnDup.rar but install as different files, so they do not clash.
// a.dat2 is not taken for a.dat.
void TestUpdateCore::sameFileListedTwice_data()
{
    QTest::addColumn<QStringList>("earlier");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("first of the list") << QStringList{} << "EnDup.txt" << false;
    QTest::newRow("the same name") << QStringList{"EnDup.txt"} << "EnDup.txt" << true;
    QTest::newRow("the same name in other letters") << QStringList{"EnDup.txt"} << "endup.txt" << true;
    QTest::newRow("the same name further back") << QStringList{"a.dat", "EnDup.txt", "b.dat"} << "ENDUP.TXT" << true;
    QTest::newRow("the same installed file") << QStringList{"update.exe"} << "update1.exe" << true;
    QTest::newRow("the same installed file in other letters") << QStringList{"update.exe"} << "UPDATE1.EXE" << true;
    QTest::newRow("other names") << QStringList{"a.dat", "b.dat"} << "c.dat" << false;
    QTest::newRow("one package, two files") << QStringList{"EnDup.txt"} << "EnDup.png" << false;
    QTest::newRow("a longer name") << QStringList{"a.dat"} << "a.dat2" << false;
}

void TestUpdateCore::sameFileListedTwice()
{
    QFETCH(QStringList, earlier);
    QFETCH(QString, name);
    QFETCH(bool, refused);
    const QString reason = UpdateEntry::clashReason(name, earlier);
    // The reason is printed when the check fails, so an unexpected refusal shows why it was made.
    QVERIFY2(reason.isEmpty() != refused, qPrintable(reason));
}

// Only the last extension is replaced with .rar: a.b.c becomes a.b.rar. A name without a dot gets
// .rar appended, and blanks are kept as they are.
void TestUpdateCore::packageName()
{
    QCOMPARE(UpdateEntry::packageName(QStringLiteral("update.exe")), QStringLiteral("update.rar"));
    QCOMPARE(UpdateEntry::packageName(QStringLiteral("EnJoin Us.txt")), QStringLiteral("EnJoin Us.rar"));
    QCOMPARE(UpdateEntry::packageName(QStringLiteral("a.b.c")), QStringLiteral("a.b.rar"));
    QCOMPARE(UpdateEntry::packageName(QStringLiteral("update")), QStringLiteral("update.rar"));
}

// The text carries a UTF-8 byte order mark, a comment line, CRLF line ends, section and key names
// in mixed case and a quoted value; the parser must give back the plain values.
void TestUpdateCore::description()
{
    const QByteArray text = "\xEF\xBB\xBF; published by the portal\r\n"
                            "[Update]\r\nversion = \"2.1\"\r\n"
                            "[stonedata]\r\nEXITS=1\r\n"
                            "[UpdateList]\r\nup1=EnLogin.txt\r\nUP2=help.png\r\nup4=late.txt\r\n"
                            "up1sha256=ABCDEF\r\nup1=second.txt\r\n";
    const UpdateDescription d = UpdateDescription::parse(text);
    QCOMPARE(d.version(), QStringLiteral("2.1"));
    QVERIFY(d.stoneDataAvailable());
    // The list stops at the first missing number: up3 is absent, so up4 is left out. The later
    // up1=second.txt does not replace the first up1, since EnLogin.txt is kept.
    QCOMPARE(d.entries(), (QStringList{QStringLiteral("EnLogin.txt"), QStringLiteral("help.png")}));
    QCOMPARE(d.total(), 3); // up1, up2 and up4: a gap ends the list, not the count
    // Checksums come back in lower case. An entry without a sha256 line gives an empty text.
    QCOMPARE(d.sha256(1), QStringLiteral("abcdef"));
    QVERIFY(d.sha256(2).isEmpty());

    // With the value yes instead of 1 the stone data is not available. A text without an [update]
    // section or a list has no version and no entries.
    const UpdateDescription none = UpdateDescription::parse("[StoneData]\nExits=yes\n");
    QVERIFY(!none.stoneDataAvailable());
    QVERIFY(none.version().isEmpty());
    QVERIFY(none.entries().isEmpty());

    // Seventy entries are offered, but both the list and the count stop at 60, so numbers above
    // up60 are not read.
    QByteArray many = "[updatelist]\n";
    for (int n = 1; n <= 70; ++n)
        many += "up" + QByteArray::number(n) + "=f" + QByteArray::number(n) + ".dat\n";
    QCOMPARE(UpdateDescription::parse(many).entries().size(), 60);
    QCOMPARE(UpdateDescription::parse(many).total(), 60);
}

// firstGap gives the number of the first entry missing before a later one, or 0 when there is no
// hole. A trailing empty entry or a lone checksum line is no gap, because no entry follows it. An
// empty value or empty quotes between two entries is a gap. Entries above up60 are ignored, so
// up62 after a full list is no gap, while up60 right after up1 leaves up2 missing.
void TestUpdateCore::descriptionGap_data()
{
    QTest::addColumn<QByteArray>("list"); // the [updatelist] section
    QTest::addColumn<int>("gap");
    QByteArray full;
    for (int n = 1; n <= 60; ++n)
        full += "up" + QByteArray::number(n) + "=f" + QByteArray::number(n) + ".dat\n";
    QTest::newRow("no list") << QByteArray() << 0;
    QTest::newRow("no gap") << QByteArray("up1=a.dat\nup2=b.dat\n") << 0;
    QTest::newRow("up1 to up60") << full << 0;
    QTest::newRow("beyond up60 is no part of the list") << full + "up62=g.dat\n" << 0;
    QTest::newRow("an empty last entry") << QByteArray("up1=a.dat\nup2=\n") << 0;
    QTest::newRow("a checksum without its entry") << QByteArray("up1=a.dat\nup2sha256=abcd\n") << 0;
    QTest::newRow("a gap") << QByteArray("up1=a.dat\nup3=c.dat\n") << 2;
    QTest::newRow("a gap after a valid list") << QByteArray("up1=a.dat\nup2=b.dat\nup3=c.dat\nup5=e.dat\n") << 4;
    QTest::newRow("a gap before up60") << QByteArray("up1=a.dat\nup60=z.dat\n") << 2;
    QTest::newRow("no up1") << QByteArray("up2=b.dat\n") << 1;
    QTest::newRow("an empty entry") << QByteArray("up1=a.dat\nup2=\nup3=c.dat\n") << 2;
    QTest::newRow("an entry of empty quotes") << QByteArray("up1=a.dat\nup2=\"\"\nup3=c.dat\n") << 2;
}

void TestUpdateCore::descriptionGap()
{
    QFETCH(QByteArray, list);
    QFETCH(int, gap);
    // Each list is appended after a valid [update] section, so only the list decides the result.
    const UpdateDescription d = UpdateDescription::parse("[update]\nVersion=2.0\n[updatelist]\n" + list);
    QCOMPARE(d.firstGap(), gap);
}

// The content is 20000 numbers below 1000 separated by blanks: text that compresses well but is
// not one repeated byte. The damaged rows flip bits in the last byte, which lies in the Adler-32
// trailer, or in the middle of the compressed data. Each bad row must fail with an error text.
void TestUpdateCore::inflate_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("content");
    QByteArray content;
    for (int i = 0; i < 20000; ++i)
        content += QByteArray::number(i * 7919 % 1000) + ' ';
    const QByteArray good = zlibStream(content);
    QByteArray badAdler = good;
    badAdler[badAdler.size() - 1] = char(badAdler.at(badAdler.size() - 1) ^ 0x55);
    QByteArray damaged = good;
    damaged[damaged.size() / 2] = char(damaged.at(damaged.size() / 2) ^ 0xff);
    QTest::newRow("good") << good << true << content;
    QTest::newRow("empty content") << zlibStream(QByteArray()) << true << QByteArray();
    // A tiny input whose content fills the output pieces exactly: the last piece is still written.
    const QByteArray exact(3 * 256 * 1024, 'z');
    QTest::newRow("content a multiple of the piece size") << zlibStream(exact) << true << exact;
    QTest::newRow("truncated") << good.left(good.size() / 2) << false << QByteArray();
    // Dropping the last four bytes removes only the Adler-32 trailer, and the trailer must still
    // be required.
    QTest::newRow("without Adler-32") << good.left(good.size() - 4) << false << QByteArray();
    QTest::newRow("bad Adler-32") << badAdler << false << QByteArray();
    QTest::newRow("damaged") << damaged << false << QByteArray();
    // A single byte after the end of a good stream makes the whole input fail.
    QTest::newRow("trailing bytes") << good + "x" << false << QByteArray();
    QTest::newRow("not zlib") << QByteArray("PK\x03\x04 this is no zlib stream") << false << QByteArray();
    // Empty input is no stream at all. The stream of empty content above, by contrast, succeeds.
    QTest::newRow("empty input") << QByteArray() << false << QByteArray();
}

void TestUpdateCore::inflate()
{
    QFETCH(QByteArray, stream);
    QFETCH(bool, ok);
    QFETCH(QByteArray, content);
    QByteArray out;
    // The 100 MiB limit is far above every row's content, so no row here reaches it; inflateLimit
    // covers the limit.
    const ZlibInflate::Result r = ZlibInflate::inflate(stream, out, 100 * 1024 * 1024);
    QCOMPARE(r.ok, ok);
    if (ok) {
        QCOMPARE(out, content);
        // written must equal the number of bytes that actually reached out.
        QCOMPARE(r.written, qint64(content.size()));
    } else {
        QVERIFY(!r.error.isEmpty());
    }
}

void TestUpdateCore::inflateLimit()
{
    // A small stream of a large content stops at the limit instead of filling the disk.
    const QByteArray bomb = zlibStream(QByteArray(8 * 1024 * 1024, '\0'));
    QByteArray out;
    // The limit is 1 MiB against 8 MiB of zeros. The result is not ok, tooLarge gives the reason,
    // and out holds at most 1048576 bytes.
    const ZlibInflate::Result r = ZlibInflate::inflate(bomb, out, 1024 * 1024);
    QVERIFY(!r.ok);
    QVERIFY(r.tooLarge);
    QVERIFY(out.size() <= 1024 * 1024);
}

// stonePackage wraps content together with a stated length, and its second argument states a
// length other than the content's. A length stated 6 or 4 for five bytes must fail both ways, as
// must content above the cap given to unpack.
void TestUpdateCore::stonePackageUnpack_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("content");
    const QByteArray five("abcde");
    QTest::newRow("five bytes") << UpdateFixtures::stonePackage(five) << qint64(1000) << true << five;
    QTest::newRow("stated longer than content")
        << UpdateFixtures::stonePackage(five, 6) << qint64(1000) << false << QByteArray();
    QTest::newRow("stated shorter than content")
        << UpdateFixtures::stonePackage(five, 4) << qint64(1000) << false << QByteArray();
    // Two bytes, the first four bytes and the first ten bytes of a good package cover a package
    // too short to start, one that ends after those four bytes, and one whose stream is cut.
    QTest::newRow("short package") << QByteArray("\x05\x00", 2) << qint64(1000) << false << QByteArray();
    QTest::newRow("length only") << UpdateFixtures::stonePackage(five).left(4) << qint64(1000) << false << QByteArray();
    QTest::newRow("truncated stream") << UpdateFixtures::stonePackage(five).left(10) << qint64(1000) << false
                                      << QByteArray();
    // 0xFFFFFFFF stated bytes against a cap of 1000 must fail.
    QTest::newRow("4 GB stated") << UpdateFixtures::stonePackage(five, 0xFFFFFFFFu) << qint64(1000) << false
                                 << QByteArray();
    // 2000 bytes of content against a cap of 1000 fail even though the package is well formed.
    QTest::newRow("above the cap") << UpdateFixtures::stonePackage(QByteArray(2000, 'x')) << qint64(1000) << false
                                   << QByteArray();
}

void TestUpdateCore::stonePackageUnpack()
{
    QFETCH(QByteArray, package);
    QFETCH(qint64, cap);
    QFETCH(bool, ok);
    QFETCH(QByteArray, content);
    QBuffer in(&package);
    in.open(QIODevice::ReadOnly);
    QByteArray outBytes;
    QBuffer out(&outBytes);
    out.open(QIODevice::WriteOnly);
    // unpack reads the whole package from in and writes the content to out; both buffers are
    // opened before the call.
    const StonePackage::Result r = StonePackage::unpack(in, out, cap);
    QCOMPARE(r.ok, ok);
    if (ok)
        QCOMPARE(outBytes, content);
    else
        QVERIFY(!r.error.isEmpty());
}

// Each kind of input runs once with the flag set during the first read and once with it never set,
// so the cancelled and the normal path share the same large content.
void TestUpdateCore::unpackCancelled_data()
{
    QTest::addColumn<bool>("stonePackage"); // the stone data package, or a plain zlib stream
    QTest::addColumn<bool>("cancel");       // the flag is set once reading has begun
    QTest::newRow("zlib stream, cancelled") << false << true;
    QTest::newRow("zlib stream, flag left clear") << false << false;
    QTest::newRow("stone package, cancelled") << true << true;
    QTest::newRow("stone package, flag left clear") << true << false;
}

// A small package of a large content stops soon after the cancel, not at its end.
void TestUpdateCore::unpackCancelled()
{
    QFETCH(bool, stonePackage);
    QFETCH(bool, cancel);
    // 16 MiB of zeros compress to a small package, so the first read holds little of the work and
    // an early stop shows in the output size.
    const QByteArray content(16 * 1024 * 1024, '\0');
    QByteArray package = stonePackage ? UpdateFixtures::stonePackage(content) : zlibStream(content);
    std::atomic_bool flag{false};
    // When cancel is false the buffer gets no flag, but flag is still passed to the work and stays
    // false.
    CancellingBuffer in(&package, cancel ? &flag : nullptr);
    in.open(QIODevice::ReadOnly);
    QByteArray outBytes;
    QBuffer out(&outBytes);
    out.open(QIODevice::WriteOnly);
    bool ok = false;
    bool cancelled = false;
    QString error;
    if (stonePackage) {
        // The stone package uses its default content cap. The uncancelled row expects all 16 MiB,
        // so that cap must be at least that large.
        const StonePackage::Result r = StonePackage::unpack(in, out, StonePackage::DefaultMaxContentBytes, &flag);
        ok = r.ok;
        cancelled = r.cancelled;
        error = r.error;
    } else {
        const ZlibInflate::Result r = ZlibInflate::inflate(in, out, content.size(), nullptr, &flag);
        ok = r.ok;
        cancelled = r.cancelled;
        error = r.error;
        // written must match what reached out, even after a cancel.
        QCOMPARE(r.written, qint64(outBytes.size()));
    }
    QCOMPARE(ok, !cancel);
    QCOMPARE(cancelled, cancel);
    if (cancel) {
        QVERIFY2(error.contains(QLatin1String("cancelled")), qPrintable(error));
        // A quarter of the content is 4 MiB; the stop must come before that much has been written.
        QVERIFY(outBytes.size() < content.size() / 4);
    } else {
        QCOMPARE(outBytes, content);
    }
}

// Only an existing folder is synced. A trailing slash still names that folder; a file or a missing
// path gives false.
void TestUpdateCore::syncFolder_data()
{
    QTest::addColumn<QString>("path"); // below a temporary folder
    QTest::addColumn<bool>("synced");
    QTest::newRow("a folder") << "folder" << true;
    QTest::newRow("a folder with a trailing slash") << "folder/" << true;
    QTest::newRow("a file") << "folder/file" << false;
    QTest::newRow("a missing folder") << "missing" << false;
}

// The renames of an install are made durable by flushing their folders; the
// tests see each flush through the observer.
void TestUpdateCore::syncFolder()
{
    QFETCH(QString, path);
    QFETCH(bool, synced);
    QTemporaryDir dir;
    QVERIFY(FileBytes::write(dir.filePath(QStringLiteral("folder/file")), "x"));
    QStringList observed;
    // The observer captures the local list by reference. It is cleared right after the call,
    // before any QCOMPARE, because a failing QCOMPARE returns at once and would leave the observer
    // pointing at a list that no longer exists.
    FileReplace::setFolderSyncObserver([&](const QString& folder) { observed << folder; });
    const bool result = FileReplace::syncFolder(dir.filePath(path));
    FileReplace::setFolderSyncObserver({});
    QCOMPARE(result, synced);
    // The observed path is the folder without its trailing slash, and nothing is observed when the
    // sync fails.
    QCOMPARE(observed, synced ? QStringList{dir.filePath(QStringLiteral("folder"))} : QStringList());
}

// replace moves a onto b: b gets the new content and a is gone. Replacing again with the source
// missing fails, fills why, and leaves b as it was.
void TestUpdateCore::replaceFile()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b"));
    QVERIFY(FileBytes::write(a, "new"));
    QVERIFY(FileBytes::write(b, "old"));
    QVERIFY(FileReplace::replace(a, b));
    QCOMPARE(FileBytes::read(b), QByteArray("new"));
    QVERIFY(!QFileInfo::exists(a));
    QString why;
    QVERIFY(!FileReplace::replace(a, b, &why)); // the source is gone now
    QVERIFY(!why.isEmpty());
    QCOMPARE(FileBytes::read(b), QByteArray("new"));
}

// copyOver keeps the source. It writes through a file beside the target named like the target plus
// .updating, which must not remain after either success or failure.
void TestUpdateCore::copyOverKeepsTargetOnFailure()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source")), target = dir.filePath(QStringLiteral("target"));
    QVERIFY(FileBytes::write(source, "fresh"));
    QVERIFY(FileBytes::write(target, "previous"));
    QVERIFY(FileReplace::copyOver(source, target));
    QCOMPARE(FileBytes::read(target), QByteArray("fresh"));
    QCOMPARE(FileBytes::read(source), QByteArray("fresh"));
    QVERIFY(!QFileInfo::exists(target + QStringLiteral(".updating")));

    // A folder where the file should go: the rename fails, nothing is left behind.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    // A folder with something inside stands where the copied file should go.
    QVERIFY(QDir().mkpath(blocked + QStringLiteral("/inside")));
    QString why;
    QVERIFY(!FileReplace::copyOver(source, blocked, &why));
    QVERIFY(!why.isEmpty());
    // The folder in the way is left as it was.
    QVERIFY(QFileInfo(blocked).isDir());
    QVERIFY(!QFileInfo::exists(blocked + QStringLiteral(".updating")));
}

// sleep is run from the search path as a child that ends after 0.3 s. The 50 ms wait must time out
// while it runs, and the 10 s wait must see its end. isRunning is checked again only after
// QProcess has collected the child, and a pid of 0 counts as not running.
void TestUpdateCore::waitForProcess()
{
    QVERIFY(ProcessWait::isRunning(QCoreApplication::applicationPid()));
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("0.3")});
    QVERIFY(sleeper.waitForStarted());
    const qint64 pid = sleeper.processId();
    QVERIFY(ProcessWait::isRunning(pid));
    QVERIFY(!ProcessWait::waitForEnd(pid, 50)); // still running: the wait times out
    QVERIFY(ProcessWait::waitForEnd(pid, 10000));
    sleeper.waitForFinished();
    QVERIFY(!ProcessWait::isRunning(pid));
    QVERIFY(!ProcessWait::isRunning(0));
}

// QTEST_GUILESS_MAIN builds main around a QCoreApplication, which waitForProcess needs for
// applicationPid.
QTEST_GUILESS_MAIN(TestUpdateCore)
#include "TestUpdateCore.moc"
