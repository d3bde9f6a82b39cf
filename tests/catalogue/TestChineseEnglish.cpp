#include "AllRecords.h"
#include "DictionaryFixture.h"
#include "OpenWindow.h"
#include "StoneFixture.h"
#include "TempProgramFolder.h"
#include "WindowTestWorld.h"

#include "app/TfrmTamsker.h"
#include "catalogue/TfrmChineseEnglish.h"
#include "catalogue/TfrmNaturalStones.h"
#include "dovra/Dovra.h"
#include "dovra/SqliteDatabase.h"
#include "localdb/LocalDb.h"
#include "platform/ClientDataSet.h"
#include "platform/Connectivity.h"
#include "ui/SetViewPage.h"
#include "ui/SharedState.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

QStringList gridColumn(QTableView* view, int column)
{
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        out << view->model()->index(r, column).data().toString();
    return out;
}

void clickCell(QTableView* view, int row, int column)
{
    const QRect cell = view->visualRect(view->model()->index(row, column));
    QVERIFY(cell.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

// Typing character by character, Chinese characters included.
void typeText(QWidget* box, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QString buttonStates(TfrmChineseEnglish& w)
{
    QString s;
    for (QPushButton* b : {w.FirstButton, w.PriorButton, w.NextButton, w.LastButton})
        s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}
} // namespace

// The dictionary window over the fixture's dictionary (and the demo
// dictionary): searching by typing, Enter and the button, paging through the
// buttons and the Go box, the type box, "View" and the copy menu.
class TestChineseEnglish : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void texts_data();
    void texts();
    void pagingThroughButtons_data();
    void pagingThroughButtons();
    void goBox_data();
    void goBox();
    void noMatchButtonsDoNothing();
    void typeBoxUsesStoredValue();
    void typingSearchesAfterPause();
    void enterSearchesAtOnce();
    void literalText();
    void viewButtonNamesTheRow();
    void viewFillsTheCatalogue();
    void viewFindsTheStoneByAnyName_data();
    void viewFindsTheStoneByAnyName();
    void viewFindsDemoStones_data();
    void viewFindsDemoStones();
    void viewReopensClosedCatalogue();
    void copySelectedRows();
    void demoDictionary();
    void closingWhileTypingIsSafe();

private:
    void search(TfrmChineseEnglish& w, const QString& english);
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<WindowTestWorld> m_world;
    QTemporaryDir m_demo;
};

void TestChineseEnglish::initTestCase()
{
    // The demo catalogue and dictionary, written once; asking for a dictionary
    // of at least one entry leaves the demo's as it is and skips the portal files.
    QProcess generator;
    generator.start(QStringLiteral(VARNELLE_DEMODATA), {QStringLiteral("--program-dir"), m_demo.path(),
                                                        QStringLiteral("--dictionary"), QStringLiteral("1")});
    QVERIFY(generator.waitForFinished(240000));
    QVERIFY2(generator.exitCode() == 0, generator.readAllStandardError().constData());
}

void TestChineseEnglish::init()
{
    m_world = std::make_unique<WindowTestWorld>();
    m_folder = std::make_unique<TempProgramFolder>();
    m_folder->copyDeliveredData();
    StoneFixture::write(Dovra::databasePath(0));
    DictionaryFixture::addRows(Dovra::databasePath(0));
    m_world->settlePicturesAtOnce();
}

void TestChineseEnglish::cleanup()
{
    Dovra::closeDatabases();
    m_folder.reset();
    m_world.reset();
}

void TestChineseEnglish::search(TfrmChineseEnglish& w, const QString& english)
{
    w.edt_English->setText(english);
    QTest::mouseClick(w.BtnSearch, Qt::LeftButton);
}

void TestChineseEnglish::texts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("marble");
    QTest::addColumn<QString>("copy");
    QTest::addColumn<int>("chineseEditLeft");
    QTest::addColumn<int>("searchLeft");
    QTest::newRow("English") << 0 << QStringList{"Chinese Name", "English Name", "Country",  "Code",
                                                 "Type",         "Origin",       "Standard", ""}
                             << "View"
                             << "Marble"
                             << "Copy" << 100 << 820;
    QTest::newRow("Chinese") << 1 << QStringList{"中文名称", "英文名称", "国家", "编号", "类别", "产地", "标准", ""}
                             << "查看"
                             << "大理石"
                             << "复制" << 60 << 760;
}

void TestChineseEnglish::texts()
{
    QFETCH(int, language);
    QFETCH(QStringList, headers);
    QFETCH(QString, view);
    QFETCH(QString, marble);
    QFETCH(QString, copy);
    QFETCH(int, chineseEditLeft);
    QFETCH(int, searchLeft);
    LanguageFlag = language;
    auto w = openWindow<TfrmChineseEnglish>(QSize(960, 640));
    QStringList shown;
    for (int c = 0; c < w->CardView_Search->model()->columnCount(); ++c)
        shown << w->CardView_Search->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(shown, headers);
    QCOMPARE(w->cbbCatalog->count(), 12);
    QCOMPARE(w->cbbCatalog->itemText(5), marble);
    QCOMPARE(w->cbbCatalog->itemData(5).toString(), QStringLiteral("Marble"));
    QCOMPARE(w->cbbCatalog->currentIndex(), 0);
    QCOMPARE(w->N1->text(), copy);
    QCOMPARE(w->edt_Chinese->x(), chineseEditLeft);
    QCOMPARE(w->BtnSearch->x(), searchLeft);
    // A new window: an empty list, no position, no page to turn to.
    QCOMPARE(w->CardView_Search->model()->rowCount(), 0);
    QVERIFY(w->IndexEdit->text().isEmpty());
    QCOMPARE(buttonStates(*w), QStringLiteral("0000"));

    search(*w, QStringLiteral("Black Galaxy"));
    QCOMPARE(w->CardView_Search->model()->index(0, 7).data().toString(), view);
    QCOMPARE(w->CardView_Search->model()->headerData(0, Qt::Vertical).toInt(), 1);
    QCOMPARE(w->CardView_Search->columnWidth(6), 200);
    QCOMPARE(w->CardView_Search->verticalHeader()->defaultSectionSize(), 25);
}

void TestChineseEnglish::pagingThroughButtons_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("firstStates");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("lastRows");
    QTest::addColumn<QString>("lastStates");
    QTest::newRow("22") << DictionaryFixture::Twentytwo << "1/22"
                        << "0000"
                        << "1/22" << 22 << "0000";
    QTest::newRow("44") << DictionaryFixture::Fortyfour << "1/44"
                        << "0011"
                        << "23/44" << 22 << "1100";
    QTest::newRow("45") << DictionaryFixture::Fortyfive << "1/45"
                        << "0011"
                        << "45/45" << 1 << "1100";
}

void TestChineseEnglish::pagingThroughButtons()
{
    QFETCH(QString, typed);
    QFETCH(QString, first);
    QFETCH(QString, firstStates);
    QFETCH(QString, last);
    QFETCH(int, lastRows);
    QFETCH(QString, lastStates);
    auto w = openWindow<TfrmChineseEnglish>(QSize(960, 640));
    search(*w, typed);
    QCOMPARE(w->IndexEdit->text(), first);
    QCOMPARE(buttonStates(*w), firstStates);
    QCOMPARE(w->CardView_Search->model()->rowCount(), qMin(22, w->dictionarySearch().matchCount()));

    // Last, as the button's own click handler runs it even when disabled: nothing breaks.
    w->LastButton->setEnabled(true);
    QTest::mouseClick(w->LastButton, Qt::LeftButton);
    QCOMPARE(w->IndexEdit->text(), last);
    QCOMPARE(w->CardView_Search->model()->rowCount(), lastRows);
    QCOMPARE(buttonStates(*w), lastStates);
    for (const QString& name : gridColumn(w->CardView_Search, 1))
        QVERIFY2(name.startsWith(typed), qPrintable(name));
    if (w->dictionarySearch().pageCount() > 1) {
        QTest::mouseClick(w->PriorButton, Qt::LeftButton);
        QCOMPARE(w->dictionarySearch().page(), w->dictionarySearch().pageCount() - 2);
        QTest::mouseClick(w->FirstButton, Qt::LeftButton);
        QCOMPARE(w->IndexEdit->text(), first);
        QTest::mouseClick(w->NextButton, Qt::LeftButton);
        QCOMPARE(w->IndexEdit->text(), QStringLiteral("23/%1").arg(w->dictionarySearch().matchCount()));
    }
    QVERIFY(m_world->boxes().isEmpty());
}

void TestChineseEnglish::goBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("indicator");
    QTest::addColumn<QString>("pageText");
    QTest::newRow("page 2") << "2"
                            << "23/45"
                            << "2";
    QTest::newRow("beyond the last") << "9"
                                     << "45/45"
                                     << "3";
    QTest::newRow("before the first") << "0"
                                      << "1/45"
                                      << "1";
    QTest::newRow("not a number") << "two"
                                  << "1/45"
                                  << "1";
    QTest::newRow("empty") << ""
                           << "1/45"
                           << "1";
}

void TestChineseEnglish::goBox()
{
    QFETCH(QString, typed);
    QFETCH(QString, indicator);
    QFETCH(QString, pageText);
    auto w = openWindow<TfrmChineseEnglish>(QSize(960, 640));
    search(*w, DictionaryFixture::Fortyfive);
    w->PageEdit->setText(typed);
    QTest::keyClick(w->PageEdit, Qt::Key_Return); // Enter in the page box does nothing
    QCOMPARE(w->IndexEdit->text(), QStringLiteral("1/45"));
    QTest::mouseClick(w->GoButton, Qt::LeftButton);
    QCOMPARE(w->IndexEdit->text(), indicator);
    QCOMPARE(w->PageEdit->text(), pageText);
    QVERIFY(m_world->boxes().isEmpty());
}

void TestChineseEnglish::noMatchButtonsDoNothing()
{
    auto w = openWindow<TfrmChineseEnglish>(QSize(960, 640));
    search(*w, DictionaryFixture::Fortyfour);
    QCOMPARE(w->IndexEdit->text(), QStringLiteral("1/44"));
    search(*w, QStringLiteral("no such stone"));
    QCOMPARE(w->IndexEdit->text(), QStringLiteral("0/0"));
    QCOMPARE(w->CardView_Search->model()->rowCount(), 0);
    QCOMPARE(buttonStates(*w), QStringLiteral("0000"));
    for (QPushButton* b : {w->FirstButton, w->PriorButton, w->NextButton, w->LastButton, w->GoButton}) {
        b->setEnabled(true);
        w->PageEdit->setText(QStringLiteral("1"));
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(w->IndexEdit->text(), QStringLiteral("0/0"));
        QCOMPARE(w->CardView_Search->model()->rowCount(), 0);
    }
    QVERIFY(m_world->boxes().isEmpty());
}

void TestChineseEnglish::typeBoxUsesStoredValue()
{
    // In Chinese the type box shows Chinese texts; the search still compares the stored English type.
    LanguageFlag = 1;
    auto w = openWindow<TfrmChineseEnglish>(QSize(960, 640));
    const int marble = w->cbbCatalog->findData(QStringLiteral("Marble"));
    QCOMPARE(w->cbbCatalog->itemText(marble), QStringLiteral("大理石"));
    w->cbbCatalog->setCurrentIndex(marble);
    Q_EMIT w->cbbCatalog->activated(marble); // a choice searches at once
    QCOMPARE(w->IndexEdit->text(), QStringLiteral("1/16"));
    QCOMPARE(gridColumn(w->CardView_Search, 4), QStringList(16, QStringLiteral("Marble")));

    const int limestone = w->cbbCatalog->findData(QStringLiteral("Limestone"));
    w->cbbCatalog->setCurrentIndex(limestone);
    QTest::mouseClick(w->BtnSearch, Qt::LeftButton);
    QCOMPARE(w->IndexEdit->text(), QStringLiteral("1/45"));
    w->cbbCatalog->setCurrentIndex(0); // all types
    QTest::mouseClick(w->BtnSearch, Qt::LeftButton);
    QCOMPARE(w->dictionarySearch().matchCount(), DictionarySearch::countMatches({}));
}

void TestChineseEnglish::typingSearchesAfterPause()
{
    auto w = openWindow<TfrmChineseEnglish>(QSize(960, 640));
    QTimer* timer = w->findChild<QTimer*>(QStringLiteral("typingTimer"));
    QVERIFY(timer);
    QTest::keyClicks(w->edt_English, DictionaryFixture::Fortyfour);
    QVERIFY(timer->isActive());
    QVERIFY(w->IndexEdit->text().isEmpty()); // not for every key
    QTRY_COMPARE(w->IndexEdit->text(), QStringLiteral("1/44"));
    QVERIFY(!timer->isActive());

    QTest::keyClicks(w->edt_Code, QStringLiteral("ff-0"));
    QTRY_COMPARE(w->IndexEdit->text(), QStringLiteral("1/9")); // FF-01 .. FF-09
    typeText(w->edt_Chinese, QStringLiteral("不存在"));
    QTRY_COMPARE(w->IndexEdit->text(), QStringLiteral("0/0"));
}

void TestChineseEnglish::enterSearchesAtOnce()
{
    auto w = openWindow<TfrmChineseEnglish>(QSize(960, 640));
    QTest::keyClicks(w->edt_English, DictionaryFixture::Twentytwo);
    QTest::keyClick(w->edt_English, Qt::Key_Return);
    QCOMPARE(w->IndexEdit->text(), QStringLiteral("1/22"));
    QVERIFY(!w->findChild<QTimer*>(QStringLiteral("typingTimer"))->isActive());
    typeText(w->edt_Chinese, QStringLiteral("特殊"));
    QTest::keyClick(w->edt_Chinese, Qt::Key_Enter);
    QCOMPARE(w->IndexEdit->text(), QStringLiteral("0/0")); // both conditions hold
}

void TestChineseEnglish::literalText()
{
    auto w = openWindow<TfrmChineseEnglish>(QSize(960, 640));
    search(*w, QStringLiteral("chef's"));
    QCOMPARE(gridColumn(w->CardView_Search, 1), QStringList{QStringLiteral("Chef's Grey")});
    search(*w, QStringLiteral("100%"));
    QCOMPARE(gridColumn(w->CardView_Search, 1), QStringList{QStringLiteral("100% White")});
    search(*w, QStringLiteral("'); --"));
    QCOMPARE(w->IndexEdit->text(), QStringLiteral("0/0"));
    QVERIFY(m_world->boxes().isEmpty());
}

void TestChineseEnglish::viewButtonNamesTheRow()
{
    auto w = openWindow<TfrmChineseEnglish>(QSize(960, 640));
    QSignalSpy views(w.get(), &TfrmChineseEnglish::viewStone);
    search(*w, QStringLiteral("Black Galaxy"));
    QCOMPARE(gridColumn(w->CardView_Search, 1),
             (QStringList{QStringLiteral("Black Galaxy"), QStringLiteral("Black Galaxy Polished")}));
    clickCell(w->CardView_Search, 0, 0); // the Chinese name: nothing
    QCOMPARE(views.count(), 0);
    clickCell(w->CardView_Search, 1, 7);
    QCOMPARE(views.count(), 1);
    QCOMPARE(views.takeFirst().at(0).toString(), QStringLiteral("Black Galaxy Polished"));
}

void TestChineseEnglish::viewFillsTheCatalogue()
{
    TfrmNaturalStones catalogue;
    catalogue.setAttribute(Qt::WA_DeleteOnClose, false);
    catalogue.resize(960, 620);
    catalogue.GetControlText();
    catalogue.show();
    // Filters the user left set: a category, a country and a colour that would hide the stone.
    catalogue.categoryButtons[4]->setChecked(true);
    catalogue.countryButtons[1]->setChecked(true);
    catalogue.cbbColor->setCurrentIndex(2);
    catalogue.cbbCountry->setCurrentIndex(3);

    auto w = openWindow<TfrmChineseEnglish>(QSize(960, 640));
    connect(w.get(), &TfrmChineseEnglish::viewStone, &catalogue,
            [&catalogue](const QString& name) { TfrmChineseEnglish::ViewInCatalogue(catalogue, name); });
    search(*w, QStringLiteral("  black galaxy"));
    clickCell(w->CardView_Search, 0, 7);

    QCOMPARE(catalogue.edtname->text(), QStringLiteral("Black Galaxy"));
    QVERIFY(catalogue.categoryButtons.last()->isChecked());
    QVERIFY(catalogue.countryButtons.last()->isChecked());
    QVERIFY(catalogue.colorButtons.last()->isChecked());
    QCOMPARE(catalogue.cbbCatalog->currentIndex(), 0);
    QCOMPARE(catalogue.cbbColor->currentIndex(), 0);
    QCOMPARE(catalogue.cbbCountry->currentIndex(), 0);
    QVERIFY(catalogue.lstname->isHidden());
    QVERIFY(catalogue.pager());
    QCOMPARE(allIds(catalogue.pager()), QStringList{QStringLiteral("2")});
    QVERIFY(catalogue.isVisible());
    QVERIFY(m_world->boxes().isEmpty());
}

void TestChineseEnglish::viewFindsTheStoneByAnyName_data()
{
    QTest::addColumn<QString>("english");   // the entry's English name
    QTest::addColumn<QString>("name");      // what the catalogue's name box then holds
    QTest::addColumn<QStringList>("found"); // the stones its search shows
    QTest::newRow("trade name") << "Black Galaxy"
                                << "Black Galaxy" << QStringList{"2"};
    QTest::newRow("another name") << "Star Galaxy"
                                  << "Black Galaxy" << QStringList{"2"};
    QTest::newRow("another name, letter case and blanks") << "  star GALAXY "
                                                          << "Black Galaxy" << QStringList{"2"};
    QTest::newRow("the second other name") << "Galaxy Black"
                                           << "Black Galaxy" << QStringList{"2"};
    QTest::newRow("names separated by a semicolon") << "Jet Black"
                                                    << "Absolute Black" << QStringList{"1"};
    QTest::newRow("with a finish") << "Absolute Black Polished"
                                   << "Absolute Black" << QStringList{"1"};
    QTest::newRow("another name with a finish") << "Star Galaxy Honed"
                                                << "Black Galaxy" << QStringList{"2"};
    QTest::newRow("a finish of two words") << "Nero Marquina Bush Hammered"
                                           << "Nero Marquina" << QStringList{"4"};
    QTest::newRow("a finish in lower case") << "carrara white flamed"
                                            << "carrara white" << QStringList{"3"};
    QTest::newRow("part of another name only") << "Star"
                                               << "Star" << QStringList{};
    QTest::newRow("another name of a stone the search leaves out") << "Onyx Nero"
                                                                   << "Onyx Nero" << QStringList{};
    QTest::newRow("no such stone") << "Jazz White Polished"
                                   << "Jazz White Polished" << QStringList{};
    QTest::newRow("a finish alone") << "Polished"
                                    << "Polished" << QStringList{};
}

// An entry may name its stone by another of its names (the catalogue's
// Synonyms) or with a surface finish; "View" shows the stone all the same.
void TestChineseEnglish::viewFindsTheStoneByAnyName()
{
    QFETCH(QString, english);
    QFETCH(QString, name);
    QFETCH(QStringList, found);
    {
        SqliteDatabase db;
        db.open(Dovra::databasePath(0), SqliteDatabase::Mode::ReadWrite);
        db.exec(QStringLiteral("update StoneInfo_View set Synonyms = 'Star Galaxy, Galaxy Black' where MaterialID = 2;"
                               "update StoneInfo_View set Synonyms = 'Nero Assoluto;Jet Black' where MaterialID = 1;"
                               "update StoneInfo_View set Synonyms = 'Onyx Nero' where MaterialID = 12;"));
    }
    TfrmNaturalStones catalogue;
    catalogue.setAttribute(Qt::WA_DeleteOnClose, false);
    catalogue.GetControlText();
    catalogue.show();
    TfrmChineseEnglish::ViewInCatalogue(catalogue, english);
    QCOMPARE(catalogue.edtname->text(), name);
    QVERIFY(catalogue.pager());
    QCOMPARE(allIds(catalogue.pager()), found);
    QVERIFY(m_world->boxes().isEmpty());
}

void TestChineseEnglish::viewFindsDemoStones_data()
{
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("name");
    QTest::newRow("another name") << "Star Galaxy"
                                  << "Black Galaxy";
    QTest::newRow("with a finish") << "Absolute Black Polished"
                                   << "Absolute Black";
    QTest::newRow("another name of a Chinese stone") << "Absolute Black China"
                                                     << "Shanxi Black";
}

// The demo dictionary's entries against the demo catalogue: every stone they name is shown.
void TestChineseEnglish::viewFindsDemoStones()
{
    QFETCH(QString, english);
    QFETCH(QString, name);
    Dovra::closeDatabases();
    QFile::remove(Dovra::databasePath(0));
    QVERIFY(QFile::copy(m_demo.filePath(QStringLiteral("Data/StoneData.db")), Dovra::databasePath(0)));
    TfrmNaturalStones catalogue;
    catalogue.setAttribute(Qt::WA_DeleteOnClose, false);
    catalogue.GetControlText();
    catalogue.show();
    TfrmChineseEnglish::ViewInCatalogue(catalogue, english);
    QCOMPARE(catalogue.edtname->text(), name);
    QVERIFY(catalogue.pager());
    QVERIFY(catalogue.pager()->recordCount() > 0);
    QVERIFY(m_world->boxes().isEmpty());
}

void TestChineseEnglish::viewReopensClosedCatalogue()
{
    Connectivity::setOverride(true);
    TfrmTamsker mainWindow;
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    QPointer<TfrmNaturalStones> first = mainWindow.frmNaturalStones;
    QVERIFY(first);
    first->close();
    QTRY_VERIFY(!mainWindow.frmNaturalStones);

    mainWindow.findChild<QToolButton*>(QStringLiteral("BtnChineseToEnglish"))->click();
    QPointer<TfrmInherit> dictionaryWindow = mainWindow.frmChineseEnglish;
    auto* dictionary = qobject_cast<TfrmChineseEnglish*>(dictionaryWindow.data());
    QVERIFY(dictionary);
    QCOMPARE(dictionary->parentWidget(), mainWindow.mainPanel);
    mainWindow.findChild<QToolButton*>(QStringLiteral("BtnChineseToEnglish"))->click();
    QCOMPARE(mainWindow.frmChineseEnglish.data(), dictionaryWindow.data()); // created once
    QTest::qWait(0);
    search(*dictionary, QStringLiteral("Nero Marquina"));
    QCOMPARE(dictionary->IndexEdit->text(), QStringLiteral("1/2"));
    clickCell(dictionary->CardView_Search, 0, 7);

    QVERIFY(mainWindow.frmNaturalStones);
    QVERIFY(mainWindow.frmNaturalStones->isVisible());
    QCOMPARE(mainWindow.frmNaturalStones->edtname->text(), QStringLiteral("Nero Marquina"));
    QCOMPARE(allIds(mainWindow.frmNaturalStones->pager()), QStringList{QStringLiteral("4")});
    // The catalogue is in front of the dictionary.
    QWidget* front =
        mainWindow.mainPanel->childAt(mainWindow.mainPanel->width() / 2, mainWindow.mainPanel->height() / 2);
    QVERIFY(front == mainWindow.frmNaturalStones.data() || mainWindow.frmNaturalStones->isAncestorOf(front));
    Connectivity::setOverride(std::nullopt);
}

void TestChineseEnglish::copySelectedRows()
{
    auto w = openWindow<TfrmChineseEnglish>(QSize(960, 640));
    search(*w, DictionaryFixture::Twentytwo);
    QTableView* grid = w->CardView_Search;
    QApplication::clipboard()->setText(QStringLiteral("before"));
    w->N1->trigger(); // nothing selected: the clipboard stays
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));

    // The third row, then (with Ctrl) the first.
    clickCell(grid, 2, 1);
    const QRect firstRow = grid->visualRect(grid->model()->index(0, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, firstRow.center());
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 2);
    w->N1->trigger();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("二十二灰1\tTwentytwo Stone 01\tNorway\tTT-01\tBasalt\tLarvik\tEN 12440:2017\n"
                            "二十二灰3\tTwentytwo Stone 03\tNorway\tTT-03\tBasalt\tLarvik\tEN 12440:2017\n"));

    // A right click opens the menu holding the copy item.
    QSignalSpy menu(grid, &QTableView::customContextMenuRequested);
    QContextMenuEvent event(QContextMenuEvent::Mouse, firstRow.center(),
                            grid->viewport()->mapToGlobal(firstRow.center()));
    QApplication::sendEvent(grid->viewport(), &event);
    QCOMPARE(menu.count(), 1);
    QTRY_VERIFY(w->PopupMenu1->isVisible());
    QCOMPARE(w->PopupMenu1->actions(), QList<QAction*>{w->N1});
    w->PopupMenu1->close();
}

void TestChineseEnglish::demoDictionary()
{
    Dovra::closeDatabases();
    QFile::remove(Dovra::databasePath(0));
    QVERIFY(QFile::copy(m_demo.filePath(QStringLiteral("Data/StoneData.db")), Dovra::databasePath(0)));
    ClientDataSet reference;

    auto w = openWindow<TfrmChineseEnglish>(QSize(960, 640));
    // Code search: G603 is sesame white.
    w->edt_Code->setText(QStringLiteral("G603"));
    QTest::keyClick(w->edt_Code, Qt::Key_Return);
    QVERIFY(w->dictionarySearch().matchCount() > 0);
    QCOMPARE(gridColumn(w->CardView_Search, 0).first(), QStringLiteral("芝麻白"));
    w->edt_Code->clear();

    // Type Marble alone: every page holds marbles only, as many as the table has.
    LocalDb::read(LocalDb::StoneData, reference,
                  QStringLiteral("select count(*) from Varnelle_ChineseToEnglish where StoneType='Marble'"));
    const int marbles = reference.valueAt(0, 0).toInt();
    QVERIFY(marbles > 44);
    w->cbbCatalog->setCurrentIndex(w->cbbCatalog->findData(QStringLiteral("Marble")));
    QTest::mouseClick(w->BtnSearch, Qt::LeftButton);
    QCOMPARE(w->IndexEdit->text(), QStringLiteral("1/%1").arg(marbles));
    int seen = 0;
    for (int page = 0; page < w->dictionarySearch().pageCount(); ++page) {
        if (page > 0)
            QTest::mouseClick(w->NextButton, Qt::LeftButton);
        const QStringList types = gridColumn(w->CardView_Search, 4);
        QCOMPARE(types.count(QStringLiteral("Marble")), types.size());
        seen += types.size();
    }
    QCOMPARE(seen, marbles);
    QCOMPARE(buttonStates(*w), QStringLiteral("1100"));

    // An English name part, all types: the count agrees with the table.
    w->cbbCatalog->setCurrentIndex(0);
    search(*w, QStringLiteral("galaxy"));
    LocalDb::read(LocalDb::StoneData, reference,
                  QStringLiteral("select count(*) from Varnelle_ChineseToEnglish where EnglishName like '%galaxy%'"));
    QCOMPARE(w->dictionarySearch().matchCount(), reference.valueAt(0, 0).toInt());
    QVERIFY(gridColumn(w->CardView_Search, 1).contains(QStringLiteral("Black Galaxy")));
    QVERIFY(m_world->boxes().isEmpty());
}

void TestChineseEnglish::closingWhileTypingIsSafe()
{
    auto* w = new TfrmChineseEnglish;
    QPointer<TfrmChineseEnglish> alive(w);
    w->show();
    QTest::keyClicks(w->edt_English, QStringLiteral("black"));
    w->close(); // frees itself with its pending search
    QTRY_VERIFY(!alive);
    QTest::qWait(TfrmChineseEnglish::TypingPause + 50);
    QVERIFY(m_world->boxes().isEmpty());
}

QTEST_MAIN(TestChineseEnglish)
#include "TestChineseEnglish.moc"
