#include "DataSets.h"
#include "OpenWindow.h"
#include "StoneWorld.h"
#include "WindowTestWorld.h"
#include "WindowTexts.h"

#include "app/Startup.h"
#include "app/TfrmTamsker.h"
#include "catalogue/ProductTabs.h"
#include "catalogue/TInfo_Pic.h"
#include "catalogue/TfrmChineseEnglish.h"
#include "catalogue/TfrmCompare.h"
#include "catalogue/TfrmNaturalStones.h"
#include "catalogue/TproductForm.h"
#include "dovra/Dovra.h"
#include "fairs/TfrmStoneFairs.h"
#include "favourites/TfrmMyStones.h"
#include "favourites/TfrmMySuppliers.h"
#include "member/TfrmContact.h"
#include "member/TfrmLogin.h"
#include "member/TfrmOutbox.h"
#include "member/Tfrm_ContactUs.h"
#include "member/Tfrmsender_Email.h"
#include "platform/ClientDataSet.h"
#include "platform/LanguageManager.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramTexts.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBox.h"
#include "ui/SetViewPage.h"
#include "ui/SharedState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// The product window's tabs take their caption and their empty-list text from
// keys in its tab table.
QStringList productTabKeys()
{
    QStringList keys;
    for (const ProductTab& tab : ProductTabs::table())
        keys << tab.captionKey << tab.noneKey;
    return keys;
}

// One window of the table: how to open it, its language files as the window
// names them, the sources whose translate() keys it shows, and which of its
// widgets show data (names, addresses, dates) rather than interface texts.
struct WindowRow
{
    const char* name;
    QString englishFile;
    QString chineseFile;
    QStringList sources;            // relative to the source folder
    QStringList extraKeys;          // keys the sources compose at run time
    QString dataWidgets;            // pattern over object names
    bool titleIsData;               // the window title names the stone
    std::function<QWidget*()> open; // shows the window; the caller frees it
};

// A stone the product window and the stone details window are opened on.
std::unique_ptr<ClientDataSet> oneStone()
{
    return table(stoneViewFields(), {{"1",
                                      "Absolute Black",
                                      "黑金沙",
                                      "0",
                                      "中国",
                                      "China",
                                      "花岗岩",
                                      "Granite",
                                      "黑色",
                                      "Black",
                                      "Black Galaxy",
                                      "Flooring",
                                      "A fine black granite.",
                                      "2.9",
                                      "0.1",
                                      "1800",
                                      "160",
                                      "Picture/Stone/1B.jpg",
                                      "2005-05-05 00:00:00",
                                      "0"}});
}

// Where hosted windows live while tested.
QWidget* host()
{
    static QPointer<QWidget> widget;
    if (!widget) {
        widget = new QWidget;
        widget->resize(1000, 700);
    }
    return widget;
}

template <typename Window> QWidget* hosted(std::function<void(Window*)> prepare = {})
{
    auto* window = new Window(host());
    window->resize(960, 640);
    if (prepare)
        prepare(window);
    host()->show();
    window->show();
    return window;
}

// Stones and suppliers shown on the product window's tabs are data; so are
// the stone's own fields.
const QString productData = QStringLiteral("^(Ed\\w+|img1|Image1|EDRecom|StatusBar1|RzProgressStatus1)$");

QList<WindowRow> windowTable()
{
    static std::unique_ptr<ClientDataSet> stone;
    stone = oneStone();
    const QStringList favourites{QStringLiteral("src/favourites/TfrmFavourites.cpp")};
    return {
        {"main window",
         "Mui\\1033\\EnBrisova",
         "Mui\\2052\\Tamsker",
         {"src/app/TfrmTamsker.cpp"},
         {},
         // The hosted windows have rows of their own; the clock, the version and the member's name are data.
         "^(mainPanel|RzClockStatus1|rzstspnversion|rzstspnUser)$",
         false,
         [] {
             auto* window = new TfrmTamsker;
             window->show();
             return window;
         }},
        {"catalogue",
         "Mui\\1033\\EnNaturalStones",
         "Mui\\2052\\NaturalStones",
         {"src/catalogue/TfrmNaturalStones.cpp", "src/catalogue/TfrmNaturalStones.h", "src/ui/Favourites.cpp"},
         {},
         "^(cbbCountry|cbbColor|sRadioButton(1[2-9]|2\\d|3[0-4])|lstname)$",
         false,
         [] {
             return hosted<TfrmNaturalStones>([](TfrmNaturalStones* w) {
                 w->GetControlText();
                 w->SetdropdownAll();
             });
         }},
        {"product window",
         "Mui\\1033\\EnProductInfo",
         "Mui\\2052\\ProductInfo",
         {"src/catalogue/TproductForm.cpp", "src/ui/Favourites.cpp"},
         productTabKeys(),
         productData,
         true,
         [] {
             return openWindow<TproductForm>(QSize(), [](TproductForm& w) { w.init(stone.get(), true); }).release();
         }},
        {"compare",
         "Mui\\1033\\EnCompare",
         "Mui\\2052\\Compare",
         {"src/catalogue/TfrmCompare.cpp"},
         // The table's rows, counts and marks, and what the opening rules tell.
         {"RowPicture",          "RowEnglishName", "RowChineseName", "RowCategory",        "RowColour",
          "RowCountry",          "RowUsage",       "RowDensity",     "RowWaterAbsorption", "RowCompressiveStrength",
          "RowFlexuralStrength", "RowSuppliers",   "RowPriceLists",  "RowBuyingLeads",     "RowVerdicts",
          "CountWaiting",        "CountFailed",    "CountOffline",   "MarkMeets",          "MarkBelow",
          "MarkUnknown",         "CompareTooFew",  "CompareTooMany"},
         "^(imgStone\\d|lstSubstitutes)$",
         false,
         [] {
             return TfrmCompare::open(nullptr, {1, 3, 4, 12});
         }},
        {"stone details",
         "Mui\\1033\\EnProductInfo",
         "Mui\\2052\\ProductInfo",
         {"src/catalogue/TInfo_Pic.cpp"},
         {},
         "^(EdName|EdCatalog|EdColor|EdCountry|EDRecom|EdSynon|EdDes|EdCompress|EdWater|EdBulk|EdFlex|Image\\d)$",
         false, // opened to print: the title says so

         [] {
             // The stone's picture and its country's flag, which the printout shows.
             const QString picture = ProgramFolder::file(QStringLiteral("Picture/Stone/1B.jpg"));
             for (const QString& file : {picture, ProgramFolder::file(QStringLiteral("country/0.jpg"))}) {
                 QDir().mkpath(QFileInfo(file).absolutePath());
                 QImage image(120, 80, QImage::Format_RGB32);
                 image.fill(Qt::darkGray);
                 image.save(file);
             }
             return openWindow<TInfo_Pic>(QSize(), [&](TInfo_Pic& w) { w.Init2(picture, stone.get()); }).release();
         }},
        {"e-mail",
         "Mui\\1033\\EnSendEmail",
         "Mui\\2052\\SendEmail",
         {"src/member/Tfrmsender_Email.cpp"},
         {},
         "^(img_stone|Image1)$",
         false,
         [] { return openWindow<Tfrmsender_Email>(QSize()).release(); }},
        {"complaints",
         "Mui\\1033\\EnBrisova",
         "Mui\\2052\\Needs",
         {"src/member/Tfrm_ContactUs.cpp"},
         {},
         {},
         false,
         [] {
             LoginFlag = QStringLiteral("Y"); // the window opens after a login
             return openWindow<Tfrm_ContactUs>(QSize()).release();
         }},
        {"contact",
         "Mui\\1033\\EnBrisova",
         "Mui\\2052\\Tamsker",
         {"src/member/TfrmContact.cpp"},
         {},
         {},
         false,
         [] { return openWindow<TfrmContact>(QSize()).release(); }},
        {"outbox",
         "Mui\\1033\\EnBrisova",
         "Mui\\2052\\Tamsker",
         {"src/member/TfrmOutbox.cpp"},
         // The kinds' names are composed from the kind kept with each message.
         {"OutboxKindContactUs", "OutboxKindInsertEmail", "OutboxKindWeBuy", "OutboxKindcontact_vendor"},
         {},
         false,
         [] {
             auto* window = new TfrmOutbox(nullptr);
             window->setAttribute(Qt::WA_DeleteOnClose, false);
             window->show();
             return window;
         }},
        {"login",
         "Mui\\1033\\EnLogin",
         "Mui\\2052\\Login",
         {"src/member/TfrmLogin.cpp"},
         {},
         "^(sUserEdit)$",
         false,
         [] { return openWindow<TfrmLogin>(QSize()).release(); }},
        {"stone fairs",
         "Mui\\1033\\Brisova",
         "Mui\\2052\\StoneFairs",
         {"src/fairs/TfrmStoneFairs.cpp"},
         {},
         // Fair names, countries, dates and reports come from the portal.
         "^(FairBox|FairCountryBox|sComboBox6|sWebLabel(4[7-9]|5\\d|6[0-4])|sPanel\\d+_(Title|Dates))$",
         false,
         [] { return hosted<TfrmStoneFairs>(); }},
        {"my stones",
         "Mui\\1033\\EnBrisova",
         "Mui\\2052\\Brisova",
         favourites,
         {"Nodatatodisplay", "AddTime"},
         {},
         false,
         [] { return hosted<TfrmMyStones>(); }},
        {"my suppliers",
         "Mui\\1033\\EnBrisova",
         "Mui\\2052\\Brisova",
         favourites,
         {"NoSupplier", "AddTime"},
         {},
         false,
         [] { return hosted<TfrmMySuppliers>(); }},
        {"dictionary",
         "Mui\\1033\\EnBrisova",
         "Mui\\2052\\ChineseEnglish",
         {"src/catalogue/TfrmChineseEnglish.cpp"},
         {},
         // The grid's rows and the page indicator are dictionary data.
         "^(cdsList|CardView_Search|IndexEdit|PageEdit)$",
         false,
         [] { return hosted<TfrmChineseEnglish>(); }},
    };
}

QHash<QString, QString> fileEntries(const QString& windowFile)
{
    QFile file(ProgramFolder::file(WindowTexts::languageFilePath(windowFile)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return LanguageManager::parse(file.readAll());
}

} // namespace

class TestLanguageFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void everyVisibleTextComesFromTheLanguageFile_data();
    void everyVisibleTextComesFromTheLanguageFile();
    void everyMessageKeyIsTranslated_data();
    void everyMessageKeyIsTranslated();
    void categoryFilterComparesTheEnglishName();
    void everyProgramTextIsInBothLanguages_data();
    void everyProgramTextIsInBothLanguages();
    void everySourceThatTranslatesIsChecked();
    void qtDialogsSpeakTheProgramsLanguage_data();
    void qtDialogsSpeakTheProgramsLanguage();
    void mainWindowNamesTheProgramOnce_data();
    void mainWindowNamesTheProgramOnce();

private:
    std::unique_ptr<WindowTestWorld> m_world;
    std::unique_ptr<StoneWorld> m_stones;
};

void TestLanguageFiles::init()
{
    m_world = std::make_unique<WindowTestWorld>();
    m_stones = std::make_unique<StoneWorld>();
    QVERIFY(m_stones->started());
    m_world->setConnected(true);
    m_world->settlePicturesAtOnce();
}

void TestLanguageFiles::cleanup()
{
    Startup::applyLanguage(0);
    delete host();
    m_stones.reset();
    m_world.reset();
}

static void addTableRows()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("language");
    const QList<WindowRow> table = windowTable();
    for (int i = 0; i < table.size(); ++i) {
        QTest::addRow("%s, English", table[i].name) << i << 0;
        QTest::addRow("%s, Chinese", table[i].name) << i << 1;
    }
}

void TestLanguageFiles::everyVisibleTextComesFromTheLanguageFile_data()
{
    addTableRows();
}

void TestLanguageFiles::everyVisibleTextComesFromTheLanguageFile()
{
    QFETCH(int, row);
    QFETCH(int, language);
    LanguageFlag = language;
    const WindowRow window = windowTable().at(row);
    const QHash<QString, QString> entries = fileEntries(language == 1 ? window.chineseFile : window.englishFile);
    QVERIFY2(!entries.isEmpty(), "the window's language file is missing or empty");
    QSet<QString> known;
    for (const QString& value : entries)
        known.insert(value.trimmed());

    std::unique_ptr<QWidget> opened(window.open());
    // The window's workers answer from the local portal; their texts settle within this time.
    QTest::qWait(1500);

    QStringList missing;
    const QRegularExpression data(window.dataWidgets);
    for (const WindowTexts::Shown& shown : WindowTexts::visibleTexts(opened.get(), data)) {
        if (window.titleIsData && shown.what == QLatin1String("window title"))
            continue;
        if (!known.contains(shown.text.trimmed()))
            missing << QStringLiteral("%1 %2: \"%3\"").arg(shown.widget, shown.what, shown.text);
    }
    opened.reset();
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("not in %1:\n  ").arg(language == 1 ? window.chineseFile : window.englishFile) +
                        missing.join(QStringLiteral("\n  "))));
}

void TestLanguageFiles::everyMessageKeyIsTranslated_data()
{
    addTableRows();
}

void TestLanguageFiles::everyMessageKeyIsTranslated()
{
    QFETCH(int, row);
    QFETCH(int, language);
    const WindowRow window = windowTable().at(row);
    // A source that moved would silently take its keys out of the check.
    for (const QString& source : window.sources)
        QVERIFY2(QFileInfo::exists(QStringLiteral(VARNELLE_SOURCE_DIR) + QLatin1Char('/') + source),
                 qPrintable(source + QStringLiteral(" is not in the source tree")));
    const QStringList keys =
        WindowTexts::messageKeys(QStringLiteral(VARNELLE_SOURCE_DIR), window.sources) + window.extraKeys;
    LanguageManager manager(window.englishFile, window.chineseFile);
    manager.setCurrentLanguageIndex(language);
    QStringList empty;
    for (const QString& key : keys) {
        if (manager.translate(key).trimmed().isEmpty())
            empty << key;
    }
    QVERIFY2(empty.isEmpty(), qPrintable(QStringLiteral("translated to nothing: ") + empty.join(QStringLiteral(", "))));
}

// In Chinese the category buttons show Chinese captions, and the filter still
// compares the English name the catalogue keeps.
void TestLanguageFiles::categoryFilterComparesTheEnglishName()
{
    LanguageFlag = 1;
    std::unique_ptr<QWidget> opened(hosted<TfrmNaturalStones>([](TfrmNaturalStones* w) { w->GetControlText(); }));
    auto* catalogue = static_cast<TfrmNaturalStones*>(opened.get());
    QRadioButton* granite = nullptr;
    for (QRadioButton* b : std::as_const(catalogue->categoryButtons)) {
        if (b->text() == QStringLiteral("花岗岩"))
            granite = b;
    }
    QVERIFY(granite);
    granite->click();
    const QVector<StoneSearch::Filter> filters = catalogue->radioFilters();
    QCOMPARE(filters.size(), 1);
    QCOMPARE(filters[0].value, QStringLiteral("Granite"));
    QCOMPARE(catalogue->cbbCatalog->currentText(), QStringLiteral("花岗岩"));
    const QVector<StoneSearch::Filter> combo = catalogue->comboFilters();
    QCOMPARE(combo.size(), 1);
    QCOMPARE(combo[0].value, QStringLiteral("Granite"));
    // The search found the fixture's granites, whose English category is Granite.
    QVERIFY(catalogue->pager() && catalogue->pager()->Cds());
    QVERIFY(catalogue->pager()->recordCount() > 0);
}

// Every message the sources take from the program's messages has a text in
// both languages' files, not only the built-in English one.
void TestLanguageFiles::everyProgramTextIsInBothLanguages_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("English") << QString::fromLatin1(ProgramTexts::EnglishFile);
    QTest::newRow("Chinese") << QString::fromLatin1(ProgramTexts::ChineseFile);
}

void TestLanguageFiles::everyProgramTextIsInBothLanguages()
{
    QFETCH(QString, file);
    const QString root = QStringLiteral(VARNELLE_SOURCE_DIR);
    const QStringList keys = WindowTexts::programTextKeys(root, WindowTexts::allSources(root));
    // The scan itself must see the messages: a handful the sources are known to use.
    for (const char* known : {"CsvQuoteNotClosed", "StoneCatalogueUpdated", "SaveAsTitle", "ServiceUnreachable"})
        QVERIFY2(keys.contains(QLatin1String(known)), known);
    const QHash<QString, QString> entries = fileEntries(file);
    QStringList missing;
    for (const QString& key : keys) {
        if (entries.value(key.toLower()).trimmed().isEmpty())
            missing << key;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(file + QStringLiteral(" has no text for ") + missing.join(u", ")));
}

// A source whose translate() keys no window row lists would escape the key check.
void TestLanguageFiles::everySourceThatTranslatesIsChecked()
{
    const QString root = QStringLiteral(VARNELLE_SOURCE_DIR);
    QSet<QString> listed;
    for (const WindowRow& row : windowTable()) {
        for (const QString& source : row.sources)
            listed.insert(source);
    }
    QStringList unlisted;
    for (const QString& source : WindowTexts::allSources(root)) {
        if (!WindowTexts::messageKeys(root, {source}).isEmpty() && !listed.contains(source))
            unlisted << source;
    }
    QVERIFY2(unlisted.isEmpty(), qPrintable(QStringLiteral("in no window row: ") + unlisted.join(u", ")));
}

namespace {

// The texts of the modal dialog Qt shows, read as the user sees it: its title,
// and its visible labels and buttons that hold a letter.
struct DialogTexts
{
    QString title;
    QStringList texts;
};

// Shows a dialog through show() and reads it once it is up, then closes it.
DialogTexts readModalDialog(const std::function<void()>& show)
{
    DialogTexts read;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        read.title = dialog->windowTitle();
        const auto isShown = [dialog](QWidget* w) { return w->isVisibleTo(dialog); };
        const auto hasLetter = [](const QString& t) {
            return std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isLetter(); });
        };
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (isShown(label) && hasLetter(label->text()))
                read.texts << label->text();
        }
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (isShown(button) && hasLetter(button->text()))
                read.texts << button->text();
        }
        if (auto* d = qobject_cast<QDialog*>(dialog))
            d->reject();
        else
            dialog->close();
    });
    poll.start();
    show();
    return read;
}

bool hasChinese(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

} // namespace

// Qt's own dialogs (message box buttons, the file dialogs) speak the program's
// language, with the titles the program gives them.
void TestLanguageFiles::qtDialogsSpeakTheProgramsLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("title"); // empty: the program's name
    QTest::addColumn<int>("texts");     // how many texts at least
    for (int language : {0, 1}) {
        const char* name = language == 1 ? "Chinese" : "English";
        const bool zh = language == 1;
        QTest::addRow("message box, %s", name) << language << "information" << QString() << 2;
        QTest::addRow("question, %s", name) << language << "question" << QString() << 3;
        QTest::addRow("save picture, %s", name) << language << "picture" << (zh ? "另存为" : "Save as") << 4;
        QTest::addRow("export, %s", name) << language << "export" << (zh ? "导出" : "Export") << 4;
        QTest::addRow("import, %s", name) << language << "import" << (zh ? "导入" : "Import") << 4;
    }
}

void TestLanguageFiles::qtDialogsSpeakTheProgramsLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, dialog);
    QFETCH(QString, title);
    QFETCH(int, texts);
    Startup::applyLanguage(language);
    // The real dialogs, not the test's answers.
    MessageBox::setInterceptor({});
    const QString text = language == 1 ? QStringLiteral("中文") : QStringLiteral("Text");
    const DialogTexts read = readModalDialog([&] {
        if (dialog == QLatin1String("information"))
            MessageBox::information(nullptr, text);
        else if (dialog == QLatin1String("question"))
            MessageBox::question(nullptr, text);
        else if (dialog == QLatin1String("picture"))
            FileDialogs::savePictureFileName(nullptr, QStringLiteral("stone"));
        else if (dialog == QLatin1String("export"))
            FileDialogs::listFileName(nullptr, FileDialogs::ListFile::Save, QStringLiteral("favourites.csv"));
        else
            FileDialogs::listFileName(nullptr, FileDialogs::ListFile::Open, QString());
    });
    QCOMPARE(read.title, title.isEmpty() ? ProgramTexts::text(QStringLiteral("ProgramName")) : title);
    QVERIFY2(read.texts.size() >= texts, qPrintable(read.texts.join(u" | ")));
    QStringList wrong;
    for (const QString& shown : read.texts) {
        if (hasChinese(shown) != (language == 1))
            wrong << shown;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("in the other language: ") + wrong.join(u" | ")));
}

// Qt adds the program's name to a window title that does not end with it: the
// main window's title is that name, so it shows once.
void TestLanguageFiles::mainWindowNamesTheProgramOnce_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("English") << 0 << "Varnelle";
    QTest::newRow("Chinese") << 1 << "Varnelle 石材贸易通";
}

void TestLanguageFiles::mainWindowNamesTheProgramOnce()
{
    QFETCH(int, language);
    QFETCH(QString, title);
    Startup::applyLanguage(language);
    TfrmTamsker window;
    QCOMPARE(window.windowTitle(), title);
    QCOMPARE(QGuiApplication::applicationDisplayName(), title);
}

QTEST_MAIN(TestLanguageFiles)
#include "TestLanguageFiles.moc"
