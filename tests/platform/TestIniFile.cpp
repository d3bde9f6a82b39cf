#include "FileBytes.h"

#include "platform/IniFile.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
const QByteArray versionFile = "; installed files\r\n"
                               "[Version]\r\n"
                               "Ver=1.0.3\r\n"
                               "\r\n"
                               "[Files]\r\n"
                               "Varnelle.exe = \"2012-03-05\"\r\n"
                               "Imbrel.dll=2012-02-01\r\n"
                               "\r\n"
                               "[Notes]\r\n"
                               "text=first line\r\n";
} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void lookupIgnoresLetterCase_data();
    void lookupIgnoresLetterCase();
    void sectionsKeepFileOrder();
    void writeExistingKeyInPlace();
    void newKeyEndsItsSection();
    void eraseAndRewriteGoesToEnd();
    void missingFileReadsEmptyAndIsCreatedOnWrite();
    void integers();

private:
    QTemporaryDir m_dir;
    QString m_file;
};

void TestIniFile::init()
{
    m_file = m_dir.filePath(QStringLiteral("version.txt"));
    QVERIFY(FileBytes::write(m_file, versionFile));
}

void TestIniFile::lookupIgnoresLetterCase_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("as written") << "Version"
                                << "Ver"
                                << "1.0.3";
    QTest::newRow("upper case") << "VERSION"
                                << "VER"
                                << "1.0.3";
    QTest::newRow("lower case") << "files"
                                << "imbrel.dll"
                                << "2012-02-01";
    QTest::newRow("blanks and quotes trimmed") << "Files"
                                               << "Varnelle.exe"
                                               << "2012-03-05";
    QTest::newRow("missing key") << "Files"
                                 << "update.exe"
                                 << "<none>";
    QTest::newRow("missing section") << "Nope"
                                     << "Ver"
                                     << "<none>";
    QTest::newRow("comment is no key") << ""
                                       << "; installed files"
                                       << "<none>";
}

void TestIniFile::lookupIgnoresLetterCase()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const IniFile ini(m_file);
    QCOMPARE(ini.readString(section, key, QStringLiteral("<none>")), expected);
}

void TestIniFile::sectionsKeepFileOrder()
{
    const IniFile ini(m_file);
    QCOMPARE(ini.sections(), (QStringList{"Version", "Files", "Notes"}));
    QCOMPARE(ini.keys(QStringLiteral("FILES")), (QStringList{"Varnelle.exe", "Imbrel.dll"}));
}

void TestIniFile::writeExistingKeyInPlace()
{
    IniFile ini(m_file);
    QVERIFY(ini.writeString(QStringLiteral("files"), QStringLiteral("IMBREL.DLL"), QStringLiteral("2013-01-01")));
    const QByteArray written = FileBytes::read(m_file);
    // Same place, original spelling of the key, every other line untouched.
    QVERIFY(written.contains("Varnelle.exe = \"2012-03-05\"\r\nImbrel.dll=2013-01-01\r\n\r\n[Notes]"));
    QVERIFY(written.startsWith("; installed files\r\n[Version]\r\n"));
    QCOMPARE(IniFile(m_file).readString(QStringLiteral("Files"), QStringLiteral("Imbrel.dll")),
             QStringLiteral("2013-01-01"));
}

void TestIniFile::newKeyEndsItsSection()
{
    IniFile ini(m_file);
    QVERIFY(ini.writeString(QStringLiteral("Files"), QStringLiteral("update.exe"), QStringLiteral("2012-04-01")));
    const QByteArray written = FileBytes::read(m_file);
    QVERIFY(written.contains("Imbrel.dll=2012-02-01\r\nupdate.exe=2012-04-01\r\n\r\n[Notes]"));
    QCOMPARE(IniFile(m_file).keys(QStringLiteral("Files")), (QStringList{"Varnelle.exe", "Imbrel.dll", "update.exe"}));
}

void TestIniFile::eraseAndRewriteGoesToEnd()
{
    IniFile ini(m_file);
    QVERIFY(ini.eraseSection(QStringLiteral("VERSION")));
    QVERIFY(!ini.sectionExists(QStringLiteral("Version")));
    QVERIFY(ini.writeString(QStringLiteral("Version"), QStringLiteral("Ver"), QStringLiteral("1.0.4")));
    const IniFile reread(m_file);
    QCOMPARE(reread.sections(), (QStringList{"Files", "Notes", "Version"}));
    QCOMPARE(reread.readString(QStringLiteral("version"), QStringLiteral("ver")), QStringLiteral("1.0.4"));
    QVERIFY(FileBytes::read(m_file).endsWith("[Version]\r\nVer=1.0.4\r\n"));
    // Erasing what is not there is no error.
    QVERIFY(ini.eraseSection(QStringLiteral("Nothing")));
}

void TestIniFile::missingFileReadsEmptyAndIsCreatedOnWrite()
{
    const QString path = m_dir.filePath(QStringLiteral("DUI"));
    IniFile ini(path);
    QVERIFY(ini.sections().isEmpty());
    QCOMPARE(ini.readString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")), QStringLiteral("d"));
    QVERIFY(ini.writeString(QStringLiteral("Login"), QStringLiteral("user"), QStringLiteral("王")));
    QCOMPARE(FileBytes::read(path), QByteArray("[Login]\r\nuser=\xE7\x8E\x8B\r\n"));
}

void TestIniFile::integers()
{
    IniFile ini(m_file);
    ini.writeString(QStringLiteral("N"), QStringLiteral("count"), QStringLiteral("12"));
    ini.writeString(QStringLiteral("N"), QStringLiteral("bad"), QStringLiteral("x1"));
    QCOMPARE(ini.readInteger(QStringLiteral("n"), QStringLiteral("COUNT"), -1), 12);
    QCOMPARE(ini.readInteger(QStringLiteral("n"), QStringLiteral("bad"), -1), -1);
    QCOMPARE(ini.readInteger(QStringLiteral("n"), QStringLiteral("missing"), 7), 7);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "TestIniFile.moc"
