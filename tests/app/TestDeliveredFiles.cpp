/*
 * Tests DeliveredFiles::MoveUpdatedFiles on a temporary program folder. Listed files at the
 * folder's top are moved into their subfolders, replacing any older copies, and other files stay
 * where they are. Each test builds its own TempProgramFolder. listFiles gives a sorted list of
 * paths relative to the root, so whole trees can be compared.
 */
#include "FileBytes.h"
#include "TempProgramFolder.h"

#include "app/DeliveredFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

namespace {
QStringList listFiles(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // mid drops the root's characters, leaving the relative paths that the comparisons below
        // expect.
        const QString file = it.next().mid(root.size());
        if (file != QLatin1String("portal.ini")) // written by every test folder
            files << file;
    }
    // Sorted so that comparisons do not depend on the iterator's order.
    files.sort();
    return files;
}

} // namespace

class TestDeliveredFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void movesIntoItsFolder_data();
    void movesIntoItsFolder();
    void replacesAnOlderCopy();
    void nothingDeliveredChangesNothing();
    void unlistedFilesStay();
};

void TestDeliveredFiles::movesIntoItsFolder_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    // Each row gives a top-level file name and the subfolder it must end up in.
    QTest::newRow("English login texts") << "EnLogin.txt"
                                         << "Mui/1033";
    QTest::newRow("file name with a blank") << "EnJoin Us.txt"
                                            << "Mui/1033";
    QTest::newRow("Chinese dictionary texts") << "ChineseEnglish.txt"
                                              << "Mui/2052";
    QTest::newRow("Chinese button picture") << "ContactChs.png"
                                            << "Mui/2052";
    QTest::newRow("window picture") << "admainEn.gif"
                                    << "icon";
}

void TestDeliveredFiles::movesIntoItsFolder()
{
    QFETCH(QString, file);
    QFETCH(QString, folder);
    TempProgramFolder program;
    QVERIFY(program.write(file, "delivered"));
    DeliveredFiles::MoveUpdatedFiles(program.path());
    // The file must be gone from the top as well as present, with its content, in its subfolder.
    QVERIFY(!QFile::exists(program.file(file)));
    QCOMPARE(FileBytes::read(program.file(folder + QLatin1Char('/') + file)), QByteArray("delivered"));
}

void TestDeliveredFiles::replacesAnOlderCopy()
{
    TempProgramFolder program;
    QVERIFY(program.write(QStringLiteral("Mui/1033/EnLogin.txt"), "old"));
    QVERIFY(program.write(QStringLiteral("EnLogin.txt"), "new"));
    // This file has no older copy; it is moved too, so the tree ends with exactly two files.
    QVERIFY(program.write(QStringLiteral("Brisova.txt"), "chinese base"));
    DeliveredFiles::MoveUpdatedFiles(program.path());
    QCOMPARE(FileBytes::read(program.file(QStringLiteral("Mui/1033/EnLogin.txt"))), QByteArray("new"));
    QCOMPARE(FileBytes::read(program.file(QStringLiteral("Mui/2052/Brisova.txt"))), QByteArray("chinese base"));
    QCOMPARE(listFiles(program.path()), (QStringList{"Mui/1033/EnLogin.txt", "Mui/2052/Brisova.txt"}));
}

void TestDeliveredFiles::nothingDeliveredChangesNothing()
{
    TempProgramFolder program;
    QVERIFY(program.write(QStringLiteral("Mui/1033/EnLogin.txt"), "kept"));
    const QStringList before = listFiles(program.path());
    DeliveredFiles::MoveUpdatedFiles(program.path());
    QCOMPARE(listFiles(program.path()), before);
    QCOMPARE(FileBytes::read(program.file(QStringLiteral("Mui/1033/EnLogin.txt"))), QByteArray("kept"));
    // A run with nothing to move must not create any target folder either.
    QVERIFY(!QDir(program.file(QStringLiteral("icon"))).exists()); // no empty folders made
}

void TestDeliveredFiles::unlistedFilesStay()
{
    TempProgramFolder program;
    QVERIFY(program.write(QStringLiteral("version.txt"), "v"));
    // The name differs from a listed one only in case.
    QVERIFY(program.write(QStringLiteral("enlogin.TXT"), "other spelling")); // names are matched as listed
    DeliveredFiles::MoveUpdatedFiles(program.path());
    QVERIFY(QFile::exists(program.file(QStringLiteral("version.txt"))));
#ifndef Q_OS_WIN
    QVERIFY(QFile::exists(program.file(QStringLiteral("enlogin.TXT"))));
#endif
}

QTEST_GUILESS_MAIN(TestDeliveredFiles)
#include "TestDeliveredFiles.moc"
