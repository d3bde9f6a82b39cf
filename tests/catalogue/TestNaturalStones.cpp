#include "AllRecords.h"
#include "OpenWindow.h"
#include "StoneFixture.h"
#include "TempProgramFolder.h"
#include "WindowTestWorld.h"

#include "catalogue/StoneFinder.h"
#include "catalogue/TfrmNaturalStones.h"
#include "catalogue/TfrmSelectionSheet.h"
#include "dovra/Dovra.h"
#include "dovra/SqliteDatabase.h"
#include "dovra/StoneNameIndex.h"
#include "localdb/LocalDb.h"
#include "platform/ClientDataSet.h"
#include "ui/CardView.h"
#include "ui/SetViewPage.h"
#include "ui/SharedState.h"
#include "ui/WindowLinks.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>

#include <memory>

namespace {
QStringList ids(ClientDataSet* ds)
{
    QStringList out;
    for (int row = 0; ds && ds->isActive() && row < ds->recordCount(); ++row)
        out << ds->textAt(row, ds->fieldIndex(QStringLiteral("MaterialID")));
    return out;
}

// The caption of the group's checked button, "<none>" when none is checked.
QString checkedCaption(const QList<QRadioButton*>& buttons)
{
    for (QRadioButton* b : buttons) {
        if (b->isChecked())
            return b->text();
    }
    return QStringLiteral("<none>");
}

QStringList suggestionTexts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; list->isVisible() && i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList captions(const QList<QRadioButton*>& buttons)
{
    QStringList out;
    for (QRadioButton* b : buttons)
        out << (b->isHidden() ? QStringLiteral("<hidden>") : b->text());
    return out;
}
} // namespace

class TestNaturalStones : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void controlsFilledFromCatalogue();
    void searchWithoutName();
    void search_data();
    void search();
    void comboFilters_data();
    void comboFilters();
    void emptyResultDisablesAdding();
    void quickFilters();
    void suggestions();
    void suggestionsFindTheirStones_data();
    void suggestionsFindTheirStones();
    void suggestionChosen();
    void quickFiltersFollowTheComboBoxes_data();
    void quickFiltersFollowTheComboBoxes();
    void opensOnTheNewestStones_data();
    void opensOnTheNewestStones();
    void stoneDataLinkFollowsItsState();
    void placeholder();
    void chineseCards();
    void addToMyStones();
    void searchIsCountedWhileTheIndexIsMissing();
    void searchWaitsForTheOrderOfALargeCatalogue();
    void waitingSearchShowsAScannedFirstPage_data();
    void waitingSearchShowsAScannedFirstPage();
    void openingShowsAScannedFirstPage_data();
    void openingShowsAScannedFirstPage();
    void selectionSheetTakesTickedOrFirstStones();

private:
    std::unique_ptr<TfrmNaturalStones> openWindow();
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<WindowTestWorld> m_world;
};

void TestNaturalStones::init()
{
    m_world = std::make_unique<WindowTestWorld>();
    m_folder = std::make_unique<TempProgramFolder>();
    m_folder->copyDeliveredData();
    StoneFixture::write(Dovra::databasePath(0));
    // A stone whose name holds an apostrophe.
    SqliteDatabase db;
    db.open(Dovra::databasePath(0), SqliteDatabase::Mode::ReadWrite);
    db.execute(QStringLiteral("insert into StoneInfo_View (MaterialID, MaterialName, MaterialName_CN, CountryID, "
                              "CountryName, CountryName_en, CatalogName, CatalogName_en, ColorName, ColorName_en, "
                              "Pic, ReleaseDate, Selected) values (13, ?, ?, 0, ?, 'China', ?, 'Granite', ?, "
                              "'White', 'Picture/Stone/13B.jpg', '2005-05-05 00:00:00', 0)"),
               {QStringLiteral("Chef's Grey"), QStringLiteral("厨师灰"), QStringLiteral("中国"),
                QStringLiteral("花岗岩"), QStringLiteral("白色")});
    db.close();
    m_world->settlePicturesAtOnce();
}

void TestNaturalStones::cleanup()
{
    Dovra::closeDatabases();
    m_folder.reset();
    m_world.reset();
}

std::unique_ptr<TfrmNaturalStones> TestNaturalStones::openWindow()
{
    // Its lists filled, as the main window opens it.
    return ::openWindow<TfrmNaturalStones>(QSize(960, 620), [](TfrmNaturalStones& w) {
        w.GetControlText();
        w.SetdropdownAll();
    });
}

void TestNaturalStones::controlsFilledFromCatalogue()
{
    auto w = openWindow();
    QVERIFY(m_world->boxes().isEmpty());
    QCOMPARE(w->cbbCountry->itemText(0), QStringLiteral("All Countries"));
    QCOMPARE(w->cbbCountry->count(), 8);
    QCOMPARE(w->cbbCountry->itemText(1), QStringLiteral("Brazil")); // by English name in English
    QCOMPARE(w->cbbColor->itemText(0), QStringLiteral("All Colors"));
    QCOMPARE(w->cbbColor->count(), 7);
    // Seven countries in the catalogue: eight to eleven are hidden, and so is "All" (the walk reaches it last).
    QCOMPARE(captions(w->countryButtons),
             (QStringList{"China", "Italy", "India", "Spain", "Brazil", "Turkey", "United Kingdom", "<hidden>",
                          "<hidden>", "<hidden>", "<hidden>", "<hidden>"}));
    QCOMPARE(w->categoryButtons.first()->text(), QStringLiteral("Basalt"));
    QCOMPARE(w->categoryButtons[10]->text(), QStringLiteral("Travertine"));
    QCOMPARE(w->categoryButtons.last()->text(), QStringLiteral("All"));
    QCOMPARE(w->colorButtons.size(), 13);
    QVERIFY(!w->colorButtons[5]->text().isEmpty());
    QVERIFY(w->colorButtons[6]->text().isEmpty()); // beyond the six colours: caption kept
    QCOMPARE(w->colorButtons.last()->text(), QStringLiteral("All"));
    QCOMPARE(w->cbbCatalog->currentIndex(), 0);
}

void TestNaturalStones::searchWithoutName()
{
    auto w = openWindow();
    QCOMPARE(w->edtname->text(), QStringLiteral("Stone Name"));
    QVERIFY(!w->btnsavestone->isEnabled());
    QTest::mouseClick(w->sbSearch, Qt::LeftButton);
    // Every stone but the two ".gif" ones, newest release first.
    QCOMPARE(allIds(w->pager()), (QStringList{"7", "4", "9", "2", "3", "11", "1", "6", "8", "10", "13"}));
    QCOMPARE(w->CardView_Search->recordCount(), 10);
    QCOMPARE(w->PageConspan->findChild<QLineEdit*>(QStringLiteral("IndexEdit"))->text(), QStringLiteral("1/11"));
    QVERIFY(w->btnsavestone->isEnabled());
    QVERIFY(w->pager()->Cds()->hasField(QStringLiteral("MaterialName_1")));
    QVERIFY(w->pager()->Cds()->hasField(QStringLiteral("CountryName_en_2")));
    QVERIFY(!w->CardView_Search->rowByField(QStringLiteral("CountryName_en_4"))->visible);
    QCOMPARE(w->CardView_Search->row(0)->fieldName, QStringLiteral("Pic_Pic"));
}

void TestNaturalStones::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("part of a name, any letter case") << "black" << QStringList{"2", "11", "1"};
    QTest::newRow("name with an apostrophe") << "Chef's Grey" << QStringList{"13"};
    QTest::newRow("blanks around are trimmed") << "  Carrara  " << QStringList{"3"};
    QTest::newRow("Chinese name only") << "黑金沙" << QStringList{"2"};
    QTest::newRow("Chinese then Latin name") << "黑金沙 Black Galaxy" << QStringList{"2"};
    QTest::newRow("Chinese and Latin that disagree") << "黑金沙 Carrara" << QStringList{};
    QTest::newRow("percent is literal") << "%" << QStringList{};
    QTest::newRow("underscore is literal") << "_" << QStringList{};
    QTest::newRow("quote and comment") << "'; drop table StoneInfo_View; --" << QStringList{};
    QTest::newRow("gif stones never appear") << "Onyx" << QStringList{};
}

void TestNaturalStones::search()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    auto w = openWindow();
    w->edtname->setFocus();
    w->edtname->setText(typed);
    QTest::mouseClick(w->sbSearch, Qt::LeftButton);
    QVERIFY2(m_world->boxes().isEmpty(), m_world->boxes().isEmpty() ? "" : qPrintable(m_world->boxes().first().text));
    QCOMPARE(allIds(w->pager()), expected);
    QCOMPARE(w->btnsavestone->isEnabled(), !expected.isEmpty());
    // The catalogue is intact afterwards.
    w->edtname->setText(QStringLiteral("Carrara"));
    QTest::mouseClick(w->sbSearch, Qt::LeftButton);
    QCOMPARE(allIds(w->pager()), QStringList{"3"});
}

void TestNaturalStones::comboFilters_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("country") << "India"
                             << ""
                             << "" << QStringList{"2", "1"};
    QTest::newRow("category") << ""
                              << "Marble"
                              << "" << QStringList{"4", "9", "3", "10"};
    QTest::newRow("country and colour") << "China"
                                        << ""
                                        << "Black" << QStringList{"6"};
    QTest::newRow("all three") << "Brazil"
                               << "Granite"
                               << "Green" << QStringList{"8"};
}

void TestNaturalStones::comboFilters()
{
    QFETCH(QString, country);
    QFETCH(QString, category);
    QFETCH(QString, colour);
    QFETCH(QStringList, expected);
    auto w = openWindow();
    if (!country.isEmpty())
        w->cbbCountry->setCurrentText(country);
    if (!category.isEmpty())
        w->cbbCatalog->setCurrentText(category);
    if (!colour.isEmpty())
        w->cbbColor->setCurrentText(colour);
    QTest::mouseClick(w->sbSearch, Qt::LeftButton);
    QCOMPARE(allIds(w->pager()), expected);
}

void TestNaturalStones::emptyResultDisablesAdding()
{
    auto w = openWindow();
    QTest::mouseClick(w->sbSearch, Qt::LeftButton);
    QVERIFY(w->btnsavestone->isEnabled());
    w->edtname->setText(QStringLiteral("no such stone"));
    QTest::mouseClick(w->sbSearch, Qt::LeftButton);
    QVERIFY(!w->btnsavestone->isEnabled());
    QCOMPARE(w->PageConspan->findChild<QLineEdit*>(QStringLiteral("IndexEdit"))->text(), QStringLiteral("0/0"));
    QCOMPARE(w->CardView_Search->recordCount(), 0);
}

void TestNaturalStones::quickFilters()
{
    auto w = openWindow();
    QRadioButton* italy = w->countryButtons[1];
    QCOMPARE(italy->text(), QStringLiteral("Italy"));
    italy->click();
    QCOMPARE(allIds(w->pager()), (QStringList{"9", "3"}));
    QCOMPARE(w->cbbCountry->currentText(), QStringLiteral("Italy")); // the combo follows the quick filter

    QRadioButton* granite = w->categoryButtons[2];
    QCOMPARE(granite->text(), QStringLiteral("Granite"));
    granite->click();
    QCOMPARE(allIds(w->pager()), QStringList{}); // no Italian granite
    QCOMPARE(w->cbbCatalog->currentText(), QStringLiteral("Granite"));

    // "All" removes the group's condition.
    w->countryButtons.first()->click(); // China
    QCOMPARE(allIds(w->pager()), (QStringList{"7", "6", "13"}));
    w->countryButtons.last()->setChecked(true);
    w->categoryButtons.last()->click();
    QVERIFY(counted(w->pager()));
    QCOMPARE(w->pager()->recordCount(), 11);
    QCOMPARE(w->cbbCountry->currentIndex(), 0);
}

void TestNaturalStones::suggestions()
{
    auto w = openWindow();
    w->edtname->clear(); // as entering the box does
    QTest::keyClicks(w->edtname, QStringLiteral("bla"));
    QVERIFY(w->lstname->isVisible());
    QStringList entries;
    for (int i = 0; i < w->lstname->count(); ++i)
        entries << w->lstname->item(i)->text();
    entries.sort();
    // Not "Black Onyx": its picture is a ".gif", which the search leaves out.
    QCOMPARE(entries, (QStringList{"Absolute Black", "BRAZIL BLACK", "Black Galaxy"}));

    // The combo boxes limit the suggestions.
    w->cbbCountry->setCurrentText(QStringLiteral("India"));
    QTest::keyClick(w->edtname, Qt::Key_C);
    QCOMPARE(w->lstname->count(), 2);
    QVERIFY(w->lstname->count() <= 10);
    QTest::keyClick(w->edtname, Qt::Key_Backspace);
    w->edtname->clear();
    QTest::keyClicks(w->edtname, QStringLiteral("zzz"));
    QVERIFY(!w->lstname->isVisible());
}

void TestNaturalStones::suggestionsFindTheirStones_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("category"); // English name, empty: all
    QTest::addColumn<QString>("country");  // as the box shows it, empty: all
    QTest::addColumn<QString>("colour");   // as the box shows it, empty: all
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected"); // in the search's order, newest first

    QTest::newRow("gif pictures left out") << 0 << ""
                                           << ""
                                           << ""
                                           << "bla" << QStringList{"Black Galaxy", "BRAZIL BLACK", "Absolute Black"};
    QTest::newRow("only a gif picture") << 0 << ""
                                        << ""
                                        << ""
                                        << "onyx" << QStringList{};
    QTest::newRow("category in English, a gif marble left out")
        << 0 << "Marble"
        << ""
        << ""
        << "a" << QStringList{"Nero Marquina", "Rosso Levanto", "Carrara White", "Emperador Dark"};
    QTest::newRow("category in Chinese") << 1 << "Granite"
                                         << ""
                                         << ""
                                         << "黑"
                                         << QStringList{"黑金沙Black Galaxy", "巴西黑BRAZIL BLACK",
                                                        "印度黑Absolute Black", "芝麻黑G654 Padang Dark"};
    QTest::newRow("another category in Chinese") << 1 << "Marble"
                                                 << ""
                                                 << ""
                                                 << "黑" << QStringList{"黑白根Nero Marquina"};
    QTest::newRow("category and colour in Chinese") << 1 << "Granite"
                                                    << ""
                                                    << "白色"
                                                    << "白" << QStringList{"芝麻白G603 Sesame White"};
    QTest::newRow("country in Chinese") << 1 << ""
                                        << "印度"
                                        << ""
                                        << "黑" << QStringList{"黑金沙Black Galaxy", "印度黑Absolute Black"};
}

// Every suggestion names a stone that the search, with the same boxes, then finds.
void TestNaturalStones::suggestionsFindTheirStones()
{
    QFETCH(int, language);
    QFETCH(QString, category);
    QFETCH(QString, country);
    QFETCH(QString, colour);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    LanguageFlag = language;
    auto w = openWindow();
    if (!category.isEmpty())
        w->cbbCatalog->setCurrentIndex(w->cbbCatalog->findData(category));
    if (!country.isEmpty())
        w->cbbCountry->setCurrentText(country);
    if (!colour.isEmpty())
        w->cbbColor->setCurrentText(colour);
    w->edtname->clear(); // as entering the box does
    QTest::sendKeyEvent(QTest::Press, w->edtname, Qt::Key_unknown, typed, Qt::NoModifier);
    QCOMPARE(suggestionTexts(w->lstname), expected);

    for (int i = 0; i < expected.size(); ++i) {
        w->edtname->clear();
        QTest::sendKeyEvent(QTest::Press, w->edtname, Qt::Key_unknown, typed, Qt::NoModifier);
        w->lstname->setFocus();
        w->lstname->setCurrentRow(i);
        QTest::keyClick(w->lstname, Qt::Key_Return);
        QVERIFY2(w->pager() && w->pager()->recordCount() > 0, qPrintable(expected[i]));
    }
}

void TestNaturalStones::suggestionChosen()
{
    LanguageFlag = 1;
    auto w = openWindow();
    w->edtname->clear(); // as entering the box does
    QTest::sendKeyEvent(QTest::Press, w->edtname, Qt::Key_unknown, QStringLiteral("黑金"), Qt::NoModifier);
    QCOMPARE(w->lstname->count(), 1);
    QCOMPARE(w->lstname->item(0)->text(), QStringLiteral("黑金沙Black Galaxy"));
    QTest::keyClick(w->edtname, Qt::Key_Down);
    QCOMPARE(w->lstname->currentRow(), 0);
    QTest::keyClick(w->lstname, Qt::Key_Return);
    QCOMPARE(w->edtname->text(), QStringLiteral("Black Galaxy")); // the Latin name remains
    QVERIFY(!w->lstname->isVisible());
    QCOMPARE(allIds(w->pager()), QStringList{"2"});
}

void TestNaturalStones::quickFiltersFollowTheComboBoxes_data()
{
    QTest::addColumn<QString>("category");    // English name, empty: all
    QTest::addColumn<QString>("country");     // empty: all
    QTest::addColumn<QString>("colour");      // empty: all
    QTest::addColumn<QStringList>("checked"); // caption of each group's checked button
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("each value has its button") << "Marble"
                                               << "Italy"
                                               << "Red" << QStringList{"Marble", "Italy", "Red"} << QStringList{"9"};
    QTest::newRow("a country without a button") << "Marble"
                                                << "Greece"
                                                << "" << QStringList{"Marble", "<none>", "All"} << QStringList{};
    QTest::newRow("back to all") << ""
                                 << ""
                                 << "" << QStringList{"All", "All", "All"}
                                 << QStringList{"7", "4", "9", "2", "3", "11", "1", "6", "8", "10", "13"};
}

// After a search from the combo boxes the quick filters show the same choice,
// and a quick filter clicked next keeps the boxes' other choices.
void TestNaturalStones::quickFiltersFollowTheComboBoxes()
{
    QFETCH(QString, category);
    QFETCH(QString, country);
    QFETCH(QString, colour);
    QFETCH(QStringList, checked);
    QFETCH(QStringList, expected);
    {
        // A country of the list that has no stones and so no quick filter.
        SqliteDatabase db;
        db.open(Dovra::databasePath(0), SqliteDatabase::Mode::ReadWrite);
        db.execute(QStringLiteral("insert into Sys_Country values (7, ?, 'Greece')"), {QStringLiteral("希腊")});
    }
    auto w = openWindow();
    // An earlier choice through the quick filters.
    w->categoryButtons[2]->click(); // Granite
    w->countryButtons[2]->click();  // India
    w->colorButtons[0]->click();    // the first colour
    QCOMPARE(checkedCaption(w->countryButtons), QStringLiteral("India"));

    w->cbbCatalog->setCurrentIndex(category.isEmpty() ? 0 : w->cbbCatalog->findData(category));
    w->cbbCountry->setCurrentIndex(country.isEmpty() ? 0 : w->cbbCountry->findText(country));
    w->cbbColor->setCurrentIndex(colour.isEmpty() ? 0 : w->cbbColor->findText(colour));
    QTest::mouseClick(w->sbSearch, Qt::LeftButton);
    QCOMPARE(allIds(w->pager()), expected);
    QCOMPARE((QStringList{checkedCaption(w->categoryButtons), checkedCaption(w->countryButtons),
                          checkedCaption(w->colorButtons)}),
             checked);

    // The colour's quick filter clicked again: the boxes' choice stays, buttons or not.
    const QString countryShown = w->cbbCountry->currentText();
    for (QRadioButton* b : std::as_const(w->colorButtons)) {
        if (b->isChecked()) {
            b->click();
            break;
        }
    }
    QCOMPARE(allIds(w->pager()), expected);
    QCOMPARE(w->cbbCountry->currentText(), countryShown);
    QCOMPARE(checkedCaption(w->countryButtons), checked[1]);
}

void TestNaturalStones::opensOnTheNewestStones_data()
{
    QTest::addColumn<QString>("before");       // what happens before the index answers
    QTest::addColumn<QStringList>("expected"); // the stones shown then
    QTest::newRow("the newest stones") << "" << QStringList{"7", "4", "9", "2", "3", "11", "1", "6", "8", "10", "13"};
    QTest::newRow("a search of the user's stays") << "search" << QStringList{"3"};
    // Without an index the opening would scan the whole catalogue: it shows nothing.
    QTest::newRow("no index can be built") << "no index" << QStringList{};
}

void TestNaturalStones::opensOnTheNewestStones()
{
    QFETCH(QString, before);
    QFETCH(QStringList, expected);
    if (before == QLatin1String("no index"))
        QVERIFY(QDir().mkpath(StoneNameIndex::indexPath())); // a folder where the index would go
    auto w = openWindow();
    QVERIFY(w->isOpeningPending());
    if (before == QLatin1String("search")) {
        w->edtname->setText(QStringLiteral("Carrara"));
        QTest::mouseClick(w->sbSearch, Qt::LeftButton);
    }
    QTRY_VERIFY(!w->isOpeningPending());
    // The index built (or given up): nothing that was waiting for it replaces what is shown.
    QTRY_VERIFY(!StoneNameIndex::instance().isBuilding());
    QCoreApplication::processEvents();
    QVERIFY(!w->isOpeningPending());
    QCOMPARE(allIds(w->pager()), expected);
    QCOMPARE(w->btnsavestone->isEnabled(), !expected.isEmpty());
    // "Searching…" went with the wait.
    QCOMPARE(w->CardView_Search->emptyText(), QStringLiteral("No data to display"));
    if (before.isEmpty()) {
        QCOMPARE(w->CardView_Search->recordCount(), 10);
        QCOMPARE(w->edtname->text(), w->placeholder()); // the name box is left as it was
    }
}

void TestNaturalStones::stoneDataLinkFollowsItsState()
{
    WindowLinks& links = WindowLinks::instance();
    QList<QProgressBar*> started;
    links.startStoneDataDownload = [&started](QProgressBar* bar) { started.append(bar); };
    auto w = openWindow();
    QVERIFY(!w->sWebLabel24->isVisibleTo(w.get())); // nothing offered yet
    links.setStoneDataOffered(true);
    QVERIFY(w->sWebLabel24->isVisibleTo(w.get()));

    Q_EMIT w->sWebLabel24->linkActivated(QStringLiteral("#"));
    QCOMPARE(started, QList<QProgressBar*>{w->sGauge1});
    QVERIFY(!w->sWebLabel24->isVisibleTo(w.get())); // while the download runs
    auto later = openWindow();                      // a window opened meanwhile
    QVERIFY(!later->sWebLabel24->isVisibleTo(later.get()));

    links.stoneDataDownloadEnded();
    QVERIFY(w->sWebLabel24->isVisibleTo(w.get()));
    QVERIFY(later->sWebLabel24->isVisibleTo(later.get()));
    auto opened = openWindow(); // and one opened afterwards
    QVERIFY(opened->sWebLabel24->isVisibleTo(opened.get()));

    links.setStoneDataOffered(false);
    QVERIFY(!w->sWebLabel24->isVisibleTo(w.get()));
    QVERIFY(!opened->sWebLabel24->isVisibleTo(opened.get()));
}

void TestNaturalStones::placeholder()
{
    auto w = openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(w->edtname->text(), QStringLiteral("Stone Name"));
    w->edtname->setFocus();
    QTRY_VERIFY(w->edtname->hasFocus());
    QCOMPARE(w->edtname->text(), QString());
    w->sbSearch->setFocus();
    QTRY_COMPARE(w->edtname->text(), QStringLiteral("Stone Name"));
}

void TestNaturalStones::chineseCards()
{
    LanguageFlag = 1;
    auto w = openWindow();
    QCOMPARE(w->edtname->text(), QStringLiteral("石材名称"));
    QCOMPARE(w->countryButtons.first()->text(), QStringLiteral("中国"));
    w->edtname->setText(QStringLiteral("黑金沙"));
    QTest::mouseClick(w->sbSearch, Qt::LeftButton);
    ClientDataSet* cds = w->pager()->Cds();
    QCOMPARE(ids(cds), QStringList{"2"});
    QCOMPARE(cds->textAt(0, cds->fieldIndex(QStringLiteral("MaterialName_1"))), QStringLiteral("黑金沙 Black Galaxy"));
    QCOMPARE(cds->textAt(0, cds->fieldIndex(QStringLiteral("CountryName_2"))), QStringLiteral("印度 -  花岗岩"));
    QVERIFY(!w->CardView_Search->rowByField(QStringLiteral("CountryName_4"))->visible);
    // The category quick filter shows the Chinese caption and compares with the English category name.
    w->categoryButtons[4]->click(); // Marble
    QCOMPARE(w->categoryButtons[4]->text(), QStringLiteral("大理石"));
    QCOMPARE(w->radioFilters().value(0).value, QStringLiteral("Marble"));
    QCOMPARE(w->pager()->recordCount(), 0); // the typed name stays: no marble called 黑金沙
    w->edtname->setText(w->placeholder());
    w->categoryButtons[4]->click();
    QCOMPARE(w->pager()->recordCount(), 4);
}

void TestNaturalStones::addToMyStones()
{
    auto w = openWindow();
    QTest::mouseClick(w->sbSearch, Qt::LeftButton);
    QVERIFY(counted(w->pager())); // the pages beyond the first are reached once counted
    ClientDataSet* page = w->CardView_Search->dataSet();
    const int selected = page->fieldIndex(QStringLiteral("Selected"));

    // Nothing ticked.
    QTest::mouseClick(w->btnsavestone, Qt::LeftButton);
    QCOMPARE(m_world->boxes().size(), 1);
    QCOMPARE(m_world->boxes().last().text, QStringLiteral("Please tick the stones you want to add first."));

    // One stone already in My Stones, one new: one row added, success either way.
    page->setValueAt(0, selected, 1); // stone 7
    QTest::mouseClick(w->btnsavestone, Qt::LeftButton);
    page->setValueAt(3, selected, 1); // stone 2
    QTest::mouseClick(w->btnsavestone, Qt::LeftButton);
    QCOMPARE(m_world->boxes().last().text, QStringLiteral("The stones have been added to My Stones."));

    ClientDataSet mine;
    LocalDb::read(LocalDb::UserData, mine, QStringLiteral("select * from MyStone order by MaterialID"));
    QCOMPARE(ids(&mine), (QStringList{"2", "7"}));
    QCOMPARE(mine.textAt(1, mine.fieldIndex(QStringLiteral("MaterialName"))), QStringLiteral("G603 Sesame White"));
    QVERIFY(mine.textAt(1, mine.fieldIndex(QStringLiteral("InsertTime"))).endsWith(QLatin1Char(' ')));
    QVERIFY(mine.textAt(1, mine.fieldIndex(QStringLiteral("Selected"))).isEmpty());

    // Ticks on another page are not saved: only the shown page is walked.
    QTest::mouseClick(w->PageConspan->findChild<QPushButton*>(QStringLiteral("NextButton")), Qt::LeftButton);
    QTest::mouseClick(w->PageConspan->findChild<QPushButton*>(QStringLiteral("PriorButton")), Qt::LeftButton);
    page = w->CardView_Search->dataSet();
    QCOMPARE(page->valueAt(0, selected).toInt(), 0); // a new page load drops the ticks
    QTest::mouseClick(w->btnsavestone, Qt::LeftButton);
    QCOMPARE(m_world->boxes().last().text, QStringLiteral("Please tick the stones you want to add first."));
    LocalDb::read(LocalDb::UserData, mine, QStringLiteral("select * from MyStone"));
    QCOMPARE(mine.recordCount(), 2);
}

// Without a complete search index a count reads every stone: the first page
// shows at once, the count follows from the background, and closing the
// window while it is counted is safe.
void TestNaturalStones::searchIsCountedWhileTheIndexIsMissing()
{
    // A folder holds the index's name: it cannot be built, every search reads the catalogue.
    QVERIFY(QDir().mkpath(StoneNameIndex::indexPath()));
    auto w = openWindow();
    auto* indicator = w->PageConspan->findChild<QLineEdit*>(QStringLiteral("IndexEdit"));
    auto* next = w->PageConspan->findChild<QPushButton*>(QStringLiteral("NextButton"));
    QTest::mouseClick(w->sbSearch, Qt::LeftButton);
    QVERIFY(w->pager()->isCounting());
    QCOMPARE(indicator->text(), QStringLiteral("1/counting…"));
    QCOMPARE(w->CardView_Search->recordCount(), 10);
    QVERIFY(w->btnsavestone->isEnabled());
    QVERIFY(!next->isEnabled());
    QVERIFY(counted(w->pager()));
    QCOMPARE(indicator->text(), QStringLiteral("1/11"));
    QVERIFY(next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(indicator->text(), QStringLiteral("11/11"));

    QTest::mouseClick(w->sbSearch, Qt::LeftButton);
    QVERIFY(w->pager()->isCounting());
    w.reset();
    QTest::qWait(50);
}

void TestNaturalStones::searchWaitsForTheOrderOfALargeCatalogue()
{
    auto w = openWindow();
    QTRY_VERIFY(!w->isOpeningPending());
    QVERIFY(StoneNameIndex::instance().waitUntilReady(30000));
    auto* indicator = w->PageConspan->findChild<QLineEdit*>(QStringLiteral("IndexEdit"));
    auto* next = w->PageConspan->findChild<QPushButton*>(QStringLiteral("NextButton"));
    QTest::mouseClick(w->sbSearch, Qt::LeftButton);
    QVERIFY(counted(w->pager()));
    QCOMPARE(indicator->text(), QStringLiteral("1/11"));

    // The index goes; its next build waits on a lock on the catalogue (for up
    // to the connections' busy timeout) before it writes the order. Every
    // catalogue counts as large.
    StoneNameIndex& index = StoneNameIndex::instance();
    index.stop();
    QVERIFY(QFile::remove(StoneNameIndex::indexPath()));
    const qint64 limit = StoneFinder::smallCatalogueBytes();
    StoneFinder::setSmallCatalogueBytes(0);
    SqliteDatabase lock;
    lock.open(Dovra::databasePath(0), SqliteDatabase::Mode::ReadWrite);
    lock.execute(QStringLiteral("begin exclusive"));
    const auto restore = qScopeGuard([&] {
        lock.close();
        StoneFinder::setSmallCatalogueBytes(limit);
    });
    index.prepare();
    QVERIFY(index.isBuilding());
    QVERIFY(StoneFinder::mustWaitForOrder());

    // No suggestions meanwhile: each would read the whole catalogue.
    w->edtname->clear();
    QTest::keyClicks(w->edtname, QStringLiteral("bla"));
    QVERIFY(!w->lstname->isVisible());
    // A search waits, its cards emptied; the last one asked for runs.
    w->search(true, QStringLiteral("black"), {});
    QVERIFY(w->isSearchWaiting());
    QCOMPARE(w->CardView_Search->recordCount(), 0);
    QCOMPARE(indicator->text(), QStringLiteral("counting…"));
    QCOMPARE(w->CardView_Search->emptyText(), QStringLiteral("Searching…"));
    QVERIFY(!next->isEnabled());
    QVERIFY(!w->btnsavestone->isEnabled());
    QVERIFY(!w->btnSheet->isEnabled());
    w->search(true, QStringLiteral("Chef"), {});
    QVERIFY(w->isSearchWaiting());
    QCOMPARE(w->shownSearch().name, QStringLiteral("Chef"));

    lock.execute(QStringLiteral("commit"));
    QTRY_VERIFY(!w->isSearchWaiting());
    QVERIFY(index.stage() != StoneNameIndex::Stage::None);
    QVERIFY(counted(w->pager()));
    QCOMPARE(ids(w->CardView_Search->dataSet()), QStringList{QStringLiteral("13")});
    QCOMPARE(indicator->text(), QStringLiteral("1/1"));
    QCOMPARE(w->CardView_Search->emptyText(), QStringLiteral("No data to display"));
    QVERIFY(w->btnsavestone->isEnabled());

    // A window closed while its search waits leaves nothing behind.
    QVERIFY(index.waitUntilReady(30000));
    index.stop();
    QVERIFY(QFile::remove(StoneNameIndex::indexPath()));
    lock.execute(QStringLiteral("begin exclusive"));
    index.prepare();
    w->search(false, QString(), {});
    QVERIFY(w->isSearchWaiting());
    w.reset();
    lock.execute(QStringLiteral("commit"));
    QVERIFY(index.waitUntilReady(30000));
}

void TestNaturalStones::waitingSearchShowsAScannedFirstPage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("indicator");
    QTest::addColumn<QString>("counted");
    QTest::newRow("a full page: counted once the order is there") << QString() << "1/counting…"
                                                                  << "1/11";
    QTest::newRow("a page that is not full: the whole result") << "black"
                                                               << "1/3"
                                                               << "1/3";
    QTest::newRow("nothing found") << "no such stone"
                                   << "0/0"
                                   << "0/0";
}

// While a search waits for the stones' order, its first page is read by a
// scan on another thread and shown: the scan's own first page, no page to
// turn to until the search itself runs on the order.
void TestNaturalStones::waitingSearchShowsAScannedFirstPage()
{
    QFETCH(QString, name);
    QFETCH(QString, indicator);
    QFETCH(QString, counted);
    auto w = openWindow();
    QTRY_VERIFY(!w->isOpeningPending());
    auto* shown = w->PageConspan->findChild<QLineEdit*>(QStringLiteral("IndexEdit"));
    auto* next = w->PageConspan->findChild<QPushButton*>(QStringLiteral("NextButton"));
    StoneFinder::setOrderAwaited(true);
    auto awaited = qScopeGuard([] { StoneFinder::setOrderAwaited(false); });

    // A search asked for first is dropped with its first page, whenever that comes.
    w->search(true, QStringLiteral("Chef"), {});
    w->search(!name.isEmpty(), name, {});
    QVERIFY(w->isSearchWaiting());
    QTRY_COMPARE(shown->text(), indicator);
    QTest::qWait(50);
    QVERIFY(w->isSearchWaiting());
    QCOMPARE(shown->text(), indicator);
    StoneSearch::Search search;
    search.nameGiven = !name.isEmpty();
    search.latinPart = name;
    ClientDataSet scanned;
    StoneFinder::page(scanned, search, 0, w->perPageItemCount(), false);
    QCOMPARE(ids(w->CardView_Search->dataSet()), ids(&scanned));
    QVERIFY(!next->isEnabled());
    QCOMPARE(w->btnsavestone->isEnabled(), scanned.recordCount() > 0);
    QVERIFY(!w->btnSheet->isEnabled()); // the sheet reads the search itself
    QCOMPARE(w->CardView_Search->emptyText(), QStringLiteral("No data to display"));

    // The order is there: the search runs on it, and is counted.
    awaited.dismiss();
    StoneFinder::setOrderAwaited(false);
    QTRY_VERIFY(!w->isSearchWaiting());
    QVERIFY(::counted(w->pager()));
    QCOMPARE(shown->text(), counted);
    QCOMPARE(ids(w->CardView_Search->dataSet()), ids(&scanned));
    QCOMPARE(w->btnSheet->isEnabled(), scanned.recordCount() > 0);
}

void TestNaturalStones::openingShowsAScannedFirstPage_data()
{
    QTest::addColumn<bool>("indexFails");
    QTest::newRow("then the newest stones on the order") << false;
    // The search that every search then makes: a scan.
    QTest::newRow("the index cannot be built: then by a scan") << true;
}

// The window opened while the stones' order of a large catalogue is built
// shows the newest stones' first page, read by a scan, until it is there.
void TestNaturalStones::openingShowsAScannedFirstPage()
{
    QFETCH(bool, indexFails);
    if (indexFails)
        QVERIFY(QDir().mkpath(StoneNameIndex::indexPath())); // a folder where the index would go
    StoneFinder::setOrderAwaited(true);
    auto awaited = qScopeGuard([] { StoneFinder::setOrderAwaited(false); });
    auto w = openWindow();
    auto* shown = w->PageConspan->findChild<QLineEdit*>(QStringLiteral("IndexEdit"));
    auto* next = w->PageConspan->findChild<QPushButton*>(QStringLiteral("NextButton"));
    QTRY_COMPARE(shown->text(), QStringLiteral("1/counting…"));
    QVERIFY(w->isOpeningPending());
    QCOMPARE(w->CardView_Search->emptyText(), QStringLiteral("No data to display"));
    ClientDataSet scanned;
    StoneFinder::page(scanned, StoneSearch::Search{}, 0, w->perPageItemCount(), false);
    QCOMPARE(scanned.recordCount(), w->perPageItemCount());
    QCOMPARE(ids(w->CardView_Search->dataSet()), ids(&scanned));
    QVERIFY(!next->isEnabled());
    QVERIFY(w->btnsavestone->isEnabled());
    QVERIFY(!w->btnSheet->isEnabled());

    awaited.dismiss();
    StoneFinder::setOrderAwaited(false);
    QTRY_VERIFY(!w->isOpeningPending());
    QCOMPARE(StoneNameIndex::instance().stage() == StoneNameIndex::Stage::None, indexFails);
    QVERIFY(::counted(w->pager()));
    QCOMPARE(shown->text(), QStringLiteral("1/11"));
    QCOMPARE(ids(w->CardView_Search->dataSet()), ids(&scanned));
    QVERIFY(next->isEnabled());
}

void TestNaturalStones::selectionSheetTakesTickedOrFirstStones()
{
    auto w = openWindow();
    QVERIFY(!w->btnSheet->isEnabled()); // nothing searched yet
    QTest::mouseClick(w->sbSearch, Qt::LeftButton);
    QVERIFY(w->btnSheet->isEnabled());
    // Nothing ticked: the search's first six, in its order.
    QCOMPARE(w->sheetStoneIds(), (QStringList{"7", "4", "9", "2", "3", "11"}));
    // Ticked cards win, in the page's order; the second page's first stone is no card shown.
    ClientDataSet* page = w->CardView_Search->dataSet();
    const int selected = page->fieldIndex(QStringLiteral("Selected"));
    page->setValueAt(8, selected, 1); // stone 8
    page->setValueAt(1, selected, 1); // stone 4
    QCOMPARE(w->sheetStoneIds(), (QStringList{"4", "8"}));

    // The button opens the dialog over the window with those stones.
    QTest::mouseClick(w->btnSheet, Qt::LeftButton);
    auto* sheet = w->findChild<TfrmSelectionSheet*>();
    QVERIFY(sheet);
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->stones().size(), 2);
    QCOMPARE(sheet->stones()[0].materialId, QStringLiteral("4"));
    QCOMPARE(sheet->stones()[1].nameEn, QStringLiteral("Verde Ubatuba"));
    sheet->close();

    // Fewer than six found: all of them.
    w->edtname->setText(QStringLiteral("black"));
    QTest::mouseClick(w->sbSearch, Qt::LeftButton);
    QCOMPARE(w->sheetStoneIds(), (QStringList{"2", "11", "1"}));
    // None found: no sheet to make.
    w->edtname->setText(QStringLiteral("no such stone"));
    QTest::mouseClick(w->sbSearch, Qt::LeftButton);
    QVERIFY(!w->btnSheet->isEnabled());
    QVERIFY(w->sheetStoneIds().isEmpty());
}

QTEST_MAIN(TestNaturalStones)
#include "TestNaturalStones.moc"
