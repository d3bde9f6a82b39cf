#include "TempProgramFolder.h"

#include "platform/CharWidth.h"
#include "platform/DateText.h"
#include "platform/LanguageChoice.h"
#include "platform/LanguageManager.h"
#include "platform/ProgramTexts.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Stands in for a widget: a few text properties and a few that are not texts.
class Component : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString toolTip MEMBER toolTip)
    Q_PROPERTY(QString placeholderText MEMBER placeholderText)
    Q_PROPERTY(QString styleSheet MEMBER styleSheet)
    Q_PROPERTY(bool visible MEMBER visible)
    Q_PROPERTY(int maximum MEMBER maximum)

public:
    using QObject::QObject;
    QString text;
    QString toolTip;
    QString placeholderText;
    QString styleSheet;
    bool visible = true;
    int maximum = 10;
};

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
    void dateText_data();
    void dateText();
    void programTextsFollowTheLanguage_data();
    void programTextsFollowTheLanguage();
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
                         "Two=first<br>second<BR>third\nwin.objectName=renamed\n"
                         "child.toolTip=Natural stones\nCHILD.TEXT=Stones<br>here\nchild.placeholderText=Name\n"
                         "win.label.text=scoped\nother.label.text=elsewhere\n"
                         "child.styleSheet=color: red\nchild.visible=false\nchild.maximum=0\nchild.objectName=x\n"));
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
    Component child(&root);
    child.setObjectName(QStringLiteral("Child"));
    Component label(&root);
    label.setObjectName(QStringLiteral("label"));
    manager.translateComponents(&root);
    QCOMPARE(child.toolTip, QStringLiteral("Natural stones"));
    QCOMPARE(child.text, QStringLiteral("Stones\nhere"));
    QCOMPARE(child.placeholderText, QStringLiteral("Name"));
    // A key scoped to the window applies inside it; one scoped to another window does not.
    QCOMPARE(label.text, QStringLiteral("scoped"));
    // Only texts: names, style, visibility and numbers stay as the program set them.
    QCOMPARE(root.objectName(), QStringLiteral("win"));
    QCOMPARE(child.objectName(), QStringLiteral("Child"));
    QCOMPARE(child.styleSheet, QString());
    QCOMPARE(child.visible, true);
    QCOMPARE(child.maximum, 10);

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
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("chinesePart"); // mode "A"
    QTest::addColumn<QString>("latinPart");   // mode "B"

    // Accented Latin letters take two bytes in UTF-8 but are Latin: they stay in the Latin part.
    QTest::newRow("Marrón") << QStringLiteral("Marrón") << QString() << QStringLiteral("Marrón");
    QTest::newRow("Café Brown") << QStringLiteral("Café Brown") << QString() << QStringLiteral("Café Brown");
    QTest::newRow("Blanco Ibérico") << QStringLiteral("Blanco Ibérico") << QString()
                                    << QStringLiteral("Blanco Ibérico");
    QTest::newRow("Latin word and Chinese")
        << QStringLiteral("Granite 花岗") << QStringLiteral("花岗") << QStringLiteral("Granite ");
    QTest::newRow("accents and Chinese") << QStringLiteral("Crema Marfil 西班牙米黄 Ñ") << QStringLiteral("西班牙米黄")
                                         << QStringLiteral("Crema Marfil  Ñ");
    QTest::newRow("Chinese only") << QStringLiteral("大花白") << QStringLiteral("大花白") << QString();
    QTest::newRow("full-width punctuation is Chinese")
        << QStringLiteral("米黄，白") << QStringLiteral("米黄，白") << QString();
    QTest::newRow("ideographic space") << QStringLiteral("黑\u3000金沙") << QStringLiteral("黑\u3000金沙") << QString();
    QTest::newRow("Greek, Cyrillic, German")
        << QStringLiteral("Ωmega Гранит Straße") << QString() << QStringLiteral("Ωmega Гранит Straße");
    QTest::newRow("kana and hangul are wide")
        << QStringLiteral("aカ한b") << QStringLiteral("カ한") << QStringLiteral("ab");
    QTest::newRow("empty text") << QString() << QString() << QString();
    QTest::newRow("outside the basic plane")
        << QStringLiteral("a\U00020000b") << QStringLiteral("\U00020000") << QStringLiteral("ab");
    QTest::newRow("emoji is not Chinese")
        << QStringLiteral("a\U0001F600") << QString() << QStringLiteral("a\U0001F600");
}

void TestLanguage::splitByCharWidth()
{
    QFETCH(QString, text);
    QFETCH(QString, chinesePart);
    QFETCH(QString, latinPart);
    QCOMPARE(CharWidth::splitByCharWidth(text, QStringLiteral("A")), chinesePart);
    QCOMPARE(CharWidth::splitByCharWidth(text, QStringLiteral("B")), latinPart);
    QCOMPARE(CharWidth::splitByCharWidth(text, QStringLiteral("x")), latinPart); // any other mode is "B"
}

void TestLanguage::dateText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("December") << QDate(2026, 12, 13) << "Dec 13,2026"
                              << "2026年12月13日";
    QTest::newRow("one-digit day and month") << QDate(2012, 3, 5) << "Mar 05,2012"
                                             << "2012年3月5日";
    QTest::newRow("June spelled out") << QDate(2026, 6, 1) << "June 01,2026"
                                      << "2026年6月1日";
    QTest::newRow("July spelled out") << QDate(2026, 7, 31) << "July 31,2026"
                                      << "2026年7月31日";
    QTest::newRow("leap day") << QDate(2028, 2, 29) << "Feb 29,2028"
                              << "2028年2月29日";
    QTest::newRow("invalid date") << QDate(2026, 2, 30) << ""
                                  << "";
    QTest::newRow("no date") << QDate() << ""
                             << "";
}

void TestLanguage::dateText()
{
    QFETCH(QDate, date);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    QCOMPARE(DateText(0).format(date), english);
    QCOMPARE(DateText(1).format(date), chinese);
}

void TestLanguage::programTextsFollowTheLanguage_data()
{
    QTest::addColumn<bool>("delivered"); // the program folder holds the language files
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("English") << true << 0 << "CsvQuoteNotClosed"
                             << "a quoted field is never closed";
    QTest::newRow("Chinese") << true << 1 << "CsvQuoteNotClosed"
                             << "带引号的字段没有结束引号";
    QTest::newRow("keys ignore letter case") << true << 1 << "csvquotenotclosed"
                                             << "带引号的字段没有结束引号";
    QTest::newRow("Chinese file lacks the key: English") << false << 1 << "CsvQuoteNotClosed"
                                                         << "a quoted field is never closed";
    QTest::newRow("no files: the built-in English") << false << 0 << "DaysToGo"
                                                    << "%1 days to go";
    QTest::newRow("unknown key: the key itself") << true << 1 << "NoSuchMessage"
                                                 << "NoSuchMessage";
}

void TestLanguage::programTextsFollowTheLanguage()
{
    QFETCH(bool, delivered);
    QFETCH(int, language);
    QFETCH(QString, key);
    QFETCH(QString, text);
    TempProgramFolder folder;
    if (delivered)
        folder.copyDeliveredData();
    ProgramTexts::setLanguage(language);
    QCOMPARE(ProgramTexts::language(), language);
    QCOMPARE(ProgramTexts::text(key), text);
    ProgramTexts::setLanguage(0);
}

QTEST_GUILESS_MAIN(TestLanguage)
#include "TestLanguage.moc"
