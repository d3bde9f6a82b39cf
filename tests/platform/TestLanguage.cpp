#include "TempProgramFolder.h"

#include "platform/CharWidth.h"
#include "platform/LanguageChoice.h"
#include "platform/LanguageManager.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choiceFromValue_data();
    void choiceFromValue();
    void choiceFromStore_data();
    void choiceFromStore();
    void unreadableStoreIsEnglish();
    void translatesKeysAndComponents();
    void missingFileKeepsBuiltInTexts();
    void splitByCharWidth_data();
    void splitByCharWidth();
};

void TestLanguage::choiceFromValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("flag");
    QTest::newRow("zh_cn") << "zh_cn" << 1;
    QTest::newRow("Zh_Cn") << "Zh_Cn" << 1;
    QTest::newRow("ZH_CN") << "ZH_CN" << 1;
    QTest::newRow("ZH-CN") << "ZH-CN" << 0;
    QTest::newRow("zh") << "zh" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("en_us") << "en_us" << 0;
    QTest::newRow("padded") << " zh_cn" << 0;
}

void TestLanguage::choiceFromValue()
{
    QFETCH(QString, value);
    QFETCH(int, flag);
    QCOMPARE(LanguageChoice::fromValue(value), flag);
}

void TestLanguage::choiceFromStore_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("flag");
    QTest::newRow("Chinese") << QByteArray("[General]\nInstallLanguage=zh_cn\n") << 1;
    QTest::newRow("mixed case") << QByteArray("[General]\nInstallLanguage=Zh_Cn\n") << 1;
    QTest::newRow("English") << QByteArray("[General]\nInstallLanguage=en\n") << 0;
    QTest::newRow("missing value") << QByteArray("[General]\nOther=zh_cn\n") << 0;
    QTest::newRow("empty store") << QByteArray() << 0;
}

void TestLanguage::choiceFromStore()
{
    QFETCH(QByteArray, content);
    QFETCH(int, flag);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Varnelle.conf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    const QSettings settings(path, QSettings::IniFormat);
    QCOMPARE(LanguageChoice::fromSettings(settings), flag);
}

void TestLanguage::unreadableStoreIsEnglish()
{
    // A store the settings layer cannot parse reports an error: English, no message, no throw.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Varnelle.conf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General\nInstallLanguage=zh_cn\n\"\\");
    file.close();
    const QSettings settings(path, QSettings::IniFormat);
    QVERIFY(settings.status() != QSettings::NoError);
    QCOMPARE(LanguageChoice::fromSettings(settings), 0);
}

void TestLanguage::translatesKeysAndComponents()
{
    TempProgramFolder folder;
    QVERIFY(folder.write(QStringLiteral("Mui/1033/EnBrisova.txt"),
                         "# main window\nNotloggedin=Not logged in\nPrompt = Prompt\n"
                         "Two=first<br>second<BR>third\nwin.objectName=ignored-case-test\n"
                         "child.toolTip=Natural stones\nwin.label.objectName=scoped\nother.label.objectName=elsewhere\n"));
    QVERIFY(folder.write(QStringLiteral("Mui/2052/Tamsker.txt"), "Notloggedin=未登录\n"));

    LanguageManager manager(QStringLiteral("Mui\\1033\\EnBrisova"), QStringLiteral("Mui\\2052\\Tamsker"));
    manager.setCurrentLanguageIndex(LanguageManager::English);
    QVERIFY(manager.isLoaded());
    QCOMPARE(manager.translate(QStringLiteral("Notloggedin")), QStringLiteral("Not logged in"));
    QCOMPARE(manager.translate(QStringLiteral("NOTLOGGEDIN")), QStringLiteral("Not logged in"));
    QCOMPARE(manager.translate(QStringLiteral("Two")), QStringLiteral("first\nsecond\nthird"));
    QCOMPARE(manager.translate(QStringLiteral("Missing")), QString());

    QObject root;
    root.setObjectName(QStringLiteral("win"));
    QObject child(&root);
    child.setObjectName(QStringLiteral("Child"));
    child.setProperty("toolTip", QString()); // a dynamic property stands in for a widget's
    QObject label(&root);
    label.setObjectName(QStringLiteral("label"));
    manager.translateComponents(&root);
    QCOMPARE(root.objectName(), QStringLiteral("ignored-case-test"));
    // A key scoped to the window applies inside it; one scoped to another window does not.
    QCOMPARE(label.objectName(), QStringLiteral("scoped"));

    manager.setCurrentLanguageIndex(LanguageManager::Chinese);
    QCOMPARE(manager.translate(QStringLiteral("Notloggedin")), QStringLiteral("未登录"));
    QCOMPARE(manager.translate(QStringLiteral("Prompt")), QString());
}

void TestLanguage::missingFileKeepsBuiltInTexts()
{
    TempProgramFolder folder;
    LanguageManager manager(QStringLiteral("Mui\\1033\\EnBrisova"), QStringLiteral("Mui\\2052\\Tamsker"));
    manager.setCurrentLanguageIndex(LanguageManager::Chinese);
    QVERIFY(!manager.isLoaded());
    QCOMPARE(manager.translate(QStringLiteral("Notloggedin")), QString());
    QObject root;
    root.setObjectName(QStringLiteral("kept"));
    manager.translateComponents(&root);
    QCOMPARE(root.objectName(), QStringLiteral("kept"));
}

void TestLanguage::splitByCharWidth_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expected");

    const QString mixed = QStringLiteral("Granite 花岗");
    QTest::newRow("UTF-8, Chinese part") << QByteArray("UTF-8") << mixed << "A" << QStringLiteral("花岗");
    QTest::newRow("UTF-8, Latin part") << QByteArray("UTF-8") << mixed << "B" << QStringLiteral("Granite ");
    QTest::newRow("UTF-8, other mode is B") << QByteArray("UTF-8") << mixed << "x" << QStringLiteral("Granite ");
    QTest::newRow("GB18030, Chinese part") << QByteArray("GB18030") << mixed << "A" << QStringLiteral("花岗");
    QTest::newRow("GB18030, Latin part") << QByteArray("GB18030") << mixed << "B" << QStringLiteral("Granite ");
    QTest::newRow("Western, Chinese is single") << QByteArray("ISO-8859-1") << mixed << "A" << QString();
    QTest::newRow("Western, all kept by B") << QByteArray("ISO-8859-1") << mixed << "B" << mixed;
    QTest::newRow("empty text") << QByteArray("UTF-8") << QString() << "A" << QString();
    QTest::newRow("outside the basic plane") << QByteArray("UTF-8") << QStringLiteral("a\U00020000b") << "A"
                                             << QStringLiteral("\U00020000");
}

void TestLanguage::splitByCharWidth()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QString, text);
    QFETCH(QString, mode);
    QFETCH(QString, expected);
    if (!CharWidth::encodingAvailable(encoding))
        QSKIP("code page not available on this system");
    QCOMPARE(CharWidth::splitByCharWidth(text, mode, encoding), expected);
}

QTEST_GUILESS_MAIN(TestLanguage)
#include "TestLanguage.moc"
