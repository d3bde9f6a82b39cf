#include "FileBytes.h"
#include "TempProgramFolder.h"

#include "member/DES.h"
#include "member/PasswordVerifier.h"
#include "member/RememberedLogins.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {
const QString Key = QStringLiteral("Wq4#Lz7!Rk");

} // namespace

class TestRememberedLogins : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void firstStartCreatesAnEmptyFile();
    void lastLoginGoesToTheEnd();
    void everyOldSectionOfTheUserGoes();
    void rememberedPasswordIsEnciphered();
    void forgottenPasswordLeavesOnlyAVerifier_data();
    void forgottenPasswordLeavesOnlyAVerifier();
    void passwordBeyondTheCipherKeepsOnlyAVerifier_data();
    void passwordBeyondTheCipherKeepsOnlyAVerifier();
    void passwordIsTrimmed();
    void unsafeUserNamesAreNotSaved_data();
    void unsafeUserNamesAreNotSaved();
    void companyIdCannotBreakTheFile();
    void existingFilesKeepWorking_data();
    void existingFilesKeepWorking();
    void damagedPasswordIsNoMatch();
    void nothingSavedWithoutTheFile();
    void onlyTheOwnerCanReadTheFile_data();
    void onlyTheOwnerCanReadTheFile();
    void verifierForm_data();
    void verifierForm();

private:
    std::unique_ptr<TempProgramFolder> m_folder;
    QString m_file;
};

void TestRememberedLogins::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true); // the key text setting is read from a test store
}

void TestRememberedLogins::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    m_file = m_folder->file(QStringLiteral("DUI"));
}

void TestRememberedLogins::cleanup()
{
    m_folder.reset();
}

void TestRememberedLogins::firstStartCreatesAnEmptyFile()
{
    const RememberedLogins logins = RememberedLogins::programDefault();
    QCOMPARE(logins.fileName(), m_file);
    QVERIFY(!logins.exists());
    logins.ensureExists();
    QVERIFY(QFile::exists(m_file));
    QCOMPARE(QFile(m_file).size(), qint64(0));
    QVERIFY(logins.userNames().isEmpty());
    QCOMPARE(logins.rememberedPassword(QStringLiteral("anyone")), QString());
    QVERIFY(!logins.rememberPassword(QStringLiteral("anyone")));
}

void TestRememberedLogins::lastLoginGoesToTheEnd()
{
    const RememberedLogins logins(m_file, Key);
    logins.ensureExists();
    QVERIFY(logins.save(QStringLiteral("alice"), QStringLiteral("pw-a"), QStringLiteral("C1"), true));
    QVERIFY(logins.save(QStringLiteral("Bob"), QStringLiteral("pw-b"), QStringLiteral("C2"), true));
    QCOMPARE(logins.userNames(), (QStringList{QStringLiteral("alice"), QStringLiteral("Bob")}));
    // The same user in other letters replaces the old section, at the end.
    QVERIFY(logins.save(QStringLiteral("ALICE"), QStringLiteral("pw-new"), QStringLiteral("C9"), true));
    QCOMPARE(logins.userNames(), (QStringList{QStringLiteral("Bob"), QStringLiteral("ALICE")}));
    QCOMPARE(logins.rememberedPassword(QStringLiteral("alice")), QStringLiteral("pw-new"));
    QString company;
    QVERIFY(logins.offlineLogin(QStringLiteral("Alice"), QStringLiteral("pw-new"), &company));
    QCOMPARE(company, QStringLiteral("C9"));
    QVERIFY(!logins.offlineLogin(QStringLiteral("alice"), QStringLiteral("pw-a"), &company));
}

void TestRememberedLogins::everyOldSectionOfTheUserGoes()
{
    // Found by fuzzing: an edited file holding the user twice kept the second
    // section, whose verifier the next offline check found before the new entry.
    QVERIFY(m_folder->write(QStringLiteral("DUI"),
                            "[Fuzz User]\nUN=Fuzz User\nP=00\n[fuzz user]\nUN=x\nPV=x\n[other]\nUN=other\n"));
    const RememberedLogins logins(m_file, Key);
    QVERIFY(logins.save(QStringLiteral("FUZZ USER"), QStringLiteral("p\u00e4ss"), QStringLiteral("C12"), true));
    QCOMPARE(logins.userNames(), (QStringList{QStringLiteral("other"), QStringLiteral("FUZZ USER")}));
    QString company;
    QVERIFY(logins.offlineLogin(QStringLiteral("Fuzz User"), QStringLiteral("p\u00e4ss"), &company));
    QCOMPARE(company, QStringLiteral("C12"));
    QCOMPARE(logins.rememberedPassword(QStringLiteral("fuzz user")), QStringLiteral("p\u00e4ss"));
}

void TestRememberedLogins::rememberedPasswordIsEnciphered()
{
    const RememberedLogins logins(m_file, Key);
    logins.ensureExists();
    QVERIFY(logins.save(QStringLiteral("demo"), QStringLiteral("stone2026"), QStringLiteral("C-77"), true));
    const IniFile ini(m_file);
    QCOMPARE(ini.keys(QStringLiteral("demo")), (QStringList{QStringLiteral("UN"), QStringLiteral("P"),
                                                            QStringLiteral("CID"), QStringLiteral("IsRemPws")}));
    QCOMPARE(ini.readString(QStringLiteral("demo"), QStringLiteral("UN")), QStringLiteral("demo"));
    QCOMPARE(ini.readString(QStringLiteral("demo"), QStringLiteral("P")),
             QStringLiteral("609682c80919c977b7f29ac066986121"));
    QCOMPARE(ini.readString(QStringLiteral("demo"), QStringLiteral("CID")), QStringLiteral("C-77"));
    QCOMPARE(ini.readString(QStringLiteral("demo"), QStringLiteral("IsRemPws")), QStringLiteral("1"));
    QVERIFY(logins.rememberPassword(QStringLiteral("demo")));
    QCOMPARE(logins.rememberedPassword(QStringLiteral("demo")), QStringLiteral("stone2026"));
    QVERIFY(!FileBytes::read(m_file).contains("stone2026"));
}

void TestRememberedLogins::forgottenPasswordLeavesOnlyAVerifier_data()
{
    QTest::addColumn<bool>("rememberedBefore");
    QTest::newRow("new user") << false;
    QTest::newRow("remembered before") << true;
}

void TestRememberedLogins::forgottenPasswordLeavesOnlyAVerifier()
{
    QFETCH(bool, rememberedBefore);
    const RememberedLogins logins(m_file, Key);
    logins.ensureExists();
    if (rememberedBefore)
        QVERIFY(logins.save(QStringLiteral("demo"), QStringLiteral("stone2026"), QStringLiteral("C-77"), true));
    QVERIFY(logins.save(QStringLiteral("demo"), QStringLiteral("stone2026"), QStringLiteral("C-77"), false));

    const IniFile ini(m_file);
    QVERIFY(!ini.keyExists(QStringLiteral("demo"), QStringLiteral("P")));
    QVERIFY(ini.readString(QStringLiteral("demo"), QStringLiteral("PV")).startsWith(QLatin1String("pbkdf2-sha256$")));
    QCOMPARE(ini.readString(QStringLiteral("demo"), QStringLiteral("IsRemPws")), QStringLiteral("0"));
    const QByteArray content = FileBytes::read(m_file);
    QVERIFY(!content.contains("stone2026"));
    QVERIFY(!content.contains("609682c80919c977b7f29ac066986121")); // nor its enciphered form
    QCOMPARE(logins.rememberedPassword(QStringLiteral("demo")), QString());

    QString company;
    QVERIFY(logins.offlineLogin(QStringLiteral("demo"), QStringLiteral("stone2026"), &company));
    QCOMPARE(company, QStringLiteral("C-77"));
    company.clear();
    QVERIFY(!logins.offlineLogin(QStringLiteral("demo"), QStringLiteral("stone2027"), &company));
    QVERIFY(company.isEmpty());
}

void TestRememberedLogins::passwordBeyondTheCipherKeepsOnlyAVerifier_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enciphered");
    QTest::newRow("ASCII") << QStringLiteral("stone2026") << true;
    QTest::newRow("Latin-1 accents") << QStringLiteral("pierre-é-ü-ÿ") << true;
    QTest::newRow("Chinese") << QStringLiteral("石材2026") << false;
    QTest::newRow("Greek") << QStringLiteral("Ωmega") << false;
    QTest::newRow("one character beyond U+00FF at the end") << QStringLiteral("stone2026Ā") << false;
    QTest::newRow("emoji") << QStringLiteral("stone\U0001F48E") << false;
}

void TestRememberedLogins::passwordBeyondTheCipherKeepsOnlyAVerifier()
{
    QFETCH(QString, password);
    QFETCH(bool, enciphered);
    const RememberedLogins logins(m_file, Key);
    logins.ensureExists();
    QVERIFY(logins.save(QStringLiteral("demo"), password, QStringLiteral("C-77"), true));

    const IniFile ini(m_file);
    QCOMPARE(ini.keyExists(QStringLiteral("demo"), QStringLiteral("P")), enciphered);
    QCOMPARE(ini.keyExists(QStringLiteral("demo"), QStringLiteral("PV")), !enciphered);
    // The member asked to be remembered; a password the file cannot give back is left to be typed.
    QVERIFY(logins.rememberPassword(QStringLiteral("demo")));
    QCOMPARE(logins.rememberedPassword(QStringLiteral("demo")), enciphered ? password : QString());

    QString company;
    QVERIFY(logins.offlineLogin(QStringLiteral("demo"), password, &company));
    QCOMPARE(company, QStringLiteral("C-77"));
    QVERIFY(!logins.offlineLogin(QStringLiteral("demo"), password + QLatin1Char('x'), nullptr));
}

void TestRememberedLogins::passwordIsTrimmed()
{
    const RememberedLogins logins(m_file, Key);
    logins.ensureExists();
    QVERIFY(logins.save(QStringLiteral("remembered"), QStringLiteral("  stone2026 "), QString(), true));
    QVERIFY(logins.save(QStringLiteral("forgotten"), QStringLiteral("\tstone2026 "), QString(), false));
    QCOMPARE(logins.rememberedPassword(QStringLiteral("remembered")), QStringLiteral("stone2026"));
    for (const QString& user : {QStringLiteral("remembered"), QStringLiteral("forgotten")}) {
        QVERIFY(logins.offlineLogin(user, QStringLiteral("stone2026"), nullptr));
        QVERIFY(logins.offlineLogin(user, QStringLiteral(" stone2026  "), nullptr));
    }
}

void TestRememberedLogins::unsafeUserNamesAreNotSaved_data()
{
    QTest::addColumn<QString>("userName");
    QTest::newRow("opening bracket") << "a[b";
    QTest::newRow("closing bracket") << "demo]\nP=0";
    QTest::newRow("equals sign") << "a=b";
    QTest::newRow("line feed") << "demo\n[other]";
    QTest::newRow("carriage return") << "demo\rx";
    QTest::newRow("blanks only") << "   ";
}

void TestRememberedLogins::unsafeUserNamesAreNotSaved()
{
    QFETCH(QString, userName);
    const RememberedLogins logins(m_file, Key);
    logins.ensureExists();
    QVERIFY(logins.save(QStringLiteral("demo"), QStringLiteral("stone2026"), QStringLiteral("C-77"), true));
    const QByteArray before = FileBytes::read(m_file);
    QVERIFY(!RememberedLogins::isStorableUserName(userName));
    QVERIFY(!logins.save(userName, QStringLiteral("pw"), QStringLiteral("C-1"), true));
    QCOMPARE(FileBytes::read(m_file), before);
    QCOMPARE(logins.userNames(), QStringList{QStringLiteral("demo")});
}

void TestRememberedLogins::companyIdCannotBreakTheFile()
{
    const RememberedLogins logins(m_file, Key);
    logins.ensureExists();
    QVERIFY(
        logins.save(QStringLiteral("demo"), QStringLiteral("stone2026"), QStringLiteral("C-77\n[evil]\nUN=x"), true));
    QCOMPARE(logins.userNames(), QStringList{QStringLiteral("demo")});
    QString company;
    QVERIFY(logins.offlineLogin(QStringLiteral("demo"), QStringLiteral("stone2026"), &company));
    QVERIFY(!company.contains(QLatin1Char('\n')));
}

// Files written before the verifier existed hold the enciphered password of every user.
void TestRememberedLogins::existingFilesKeepWorking_data()
{
    QTest::addColumn<QString>("typedUser");
    QTest::addColumn<QString>("typedPassword");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same name") << "demo"
                               << "stone2026" << true;
    QTest::newRow("other letter case") << "DEMO"
                                       << "stone2026" << true;
    QTest::newRow("wrong password") << "demo"
                                    << "stone2025" << false;
    QTest::newRow("unknown user") << "other"
                                  << "stone2026" << false;
}

void TestRememberedLogins::existingFilesKeepWorking()
{
    QFETCH(QString, typedUser);
    QFETCH(QString, typedPassword);
    QFETCH(bool, matches);
    QVERIFY(m_folder->write(QStringLiteral("DUI"),
                            "[first]\r\nUN=first\r\nP=67ef0ab6d4c83b09\r\nCID=C-1\r\nIsRemPws=1\r\n"
                            "[demo]\r\nUN=demo\r\nP=609682c80919c977b7f29ac066986121\r\n"
                            "CID=C-77\r\nIsRemPws=0\r\n"));
    const RememberedLogins logins(m_file, Key);
    QCOMPARE(logins.userNames(), (QStringList{QStringLiteral("first"), QStringLiteral("demo")}));
    QCOMPARE(logins.rememberedPassword(QStringLiteral("first")), QStringLiteral("Granite1"));
    QString company;
    QCOMPARE(logins.offlineLogin(typedUser, typedPassword, &company), matches);
    QCOMPARE(company, matches ? QStringLiteral("C-77") : QString());
}

void TestRememberedLogins::damagedPasswordIsNoMatch()
{
    QVERIFY(m_folder->write(QStringLiteral("DUI"),
                            "[demo]\nUN=demo\nP=60zz82c80919c977\nCID=C-77\nIsRemPws=1\n"
                            "[empty]\nUN=empty\nCID=C-8\nIsRemPws=1\n"
                            "[badpv]\nUN=badpv\nPV=pbkdf2-sha256$99999999999$00$00\nIsRemPws=0\n"));
    const RememberedLogins logins(m_file, Key);
    QVERIFY(!logins.offlineLogin(QStringLiteral("demo"), QStringLiteral("stone2026"), nullptr));
    QVERIFY(!logins.offlineLogin(QStringLiteral("empty"), QString(), nullptr)); // no password at all is no match
    QVERIFY(!logins.offlineLogin(QStringLiteral("badpv"), QStringLiteral("x"), nullptr));
    try {
        logins.rememberedPassword(QStringLiteral("demo"));
        QFAIL("a damaged password was read");
    } catch (const Exception& e) {
        QCOMPARE(e.message(), QStringLiteral("Error: not a Hex String"));
    }
}

void TestRememberedLogins::nothingSavedWithoutTheFile()
{
    const RememberedLogins logins(m_file, Key);
    QVERIFY(!logins.save(QStringLiteral("demo"), QStringLiteral("stone2026"), QStringLiteral("C-77"), true));
    QVERIFY(!QFile::exists(m_file));
}

void TestRememberedLogins::onlyTheOwnerCanReadTheFile_data()
{
    QTest::addColumn<bool>("olderFile");
    QTest::newRow("created by the program") << false;
    QTest::newRow("written before, readable by all") << true;
}

// The file holds enciphered passwords and verifiers: other users of the machine must not read it.
void TestRememberedLogins::onlyTheOwnerCanReadTheFile()
{
#ifndef Q_OS_UNIX
    QSKIP("file permissions are checked on Unix only");
#endif
    QFETCH(bool, olderFile);
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const RememberedLogins logins(m_file, Key);
    if (olderFile) {
        QVERIFY(m_folder->write(QStringLiteral("DUI"), "[other]\nUN=other\n"));
        QVERIFY(QFile::setPermissions(m_file, QFile::permissions(m_file) | QFile::ReadGroup | QFile::ReadOther));
    } else {
        logins.ensureExists();
        QCOMPARE(QFile::permissions(m_file) & others, QFile::Permissions());
    }
    QVERIFY(logins.save(QStringLiteral("demo"), QStringLiteral("stone2026"), QStringLiteral("C-77"), true));
    QCOMPARE(QFile::permissions(m_file) & others, QFile::Permissions());
    QVERIFY(QFile::permissions(m_file).testFlag(QFile::ReadOwner));
    QVERIFY(QFile::permissions(m_file).testFlag(QFile::WriteOwner));
    // Written again, through a temporary file: the permissions stay.
    QVERIFY(logins.save(QStringLiteral("second"), QStringLiteral("pw"), QStringLiteral("C-78"), false));
    QCOMPARE(QFile::permissions(m_file) & others, QFile::Permissions());
    QCOMPARE(logins.userNames(),
             olderFile ? (QStringList{QStringLiteral("other"), QStringLiteral("demo"), QStringLiteral("second")})
                       : (QStringList{QStringLiteral("demo"), QStringLiteral("second")}));
}

void TestRememberedLogins::verifierForm_data()
{
    QTest::addColumn<QString>("verifier");
    QTest::newRow("empty") << "";
    QTest::newRow("other scheme") << "md5$1$00$00";
    QTest::newRow("no iterations") << "pbkdf2-sha256$x$0011$00";
    QTest::newRow("zero iterations") << "pbkdf2-sha256$0$0011$00";
    QTest::newRow("short key") << "pbkdf2-sha256$10$0011$00ff";
    QTest::newRow("missing part") << "pbkdf2-sha256$10$0011";
}

void TestRememberedLogins::verifierForm()
{
    QFETCH(QString, verifier);
    QVERIFY(!PasswordVerifier::matches(verifier, QString()));
    QVERIFY(!PasswordVerifier::matches(verifier, QStringLiteral("pw")));
    // A good one, for contrast: salted (two verifiers of one password differ), checkable.
    const QString a = PasswordVerifier::make(QStringLiteral("pw"), 1000);
    const QString b = PasswordVerifier::make(QStringLiteral("pw"), 1000);
    QVERIFY(a != b);
    QVERIFY(a.startsWith(QLatin1String("pbkdf2-sha256$1000$")));
    QVERIFY(!a.contains(QLatin1Char('=')));
    QVERIFY(PasswordVerifier::matches(a, QStringLiteral("pw")));
    QVERIFY(PasswordVerifier::matches(b, QStringLiteral("pw")));
    QVERIFY(!PasswordVerifier::matches(a, QStringLiteral("pW")));
}

QTEST_GUILESS_MAIN(TestRememberedLogins)
#include "TestRememberedLogins.moc"
