#include "CardViewProbe.h"
#include "FavouritesFixture.h"
#include "OpenWindow.h"
#include "PortalAnswers.h"
#include "ServicePortal.h"
#include "TempProgramFolder.h"
#include "WindowTestWorld.h"

#include "app/FeatureLinks.h"
#include "app/TfrmTamsker.h"
#include "catalogue/TproductForm.h"
#include "dovra/Dovra.h"
#include "dovra/SqliteDatabase.h"
#include "favourites/TfrmMyStones.h"
#include "favourites/TfrmMySuppliers.h"
#include "platform/Connectivity.h"
#include "platform/PortalConfig.h"
#include "ui/CardView.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBox.h"
#include "ui/SetViewPage.h"
#include "ui/SharedState.h"
#include "ui/WindowLinks.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <memory>

using namespace FavouritesFixture;

namespace {

QStringList rowFields(const CardView* view)
{
    QStringList out;
    for (int i = 0; i < view->rowCount(); ++i)
        out << view->row(i)->fieldName + (view->row(i)->visible ? QString() : QStringLiteral(" (hidden)"));
    return out;
}

QString cardText(CardView* view, int record, const QString& field)
{
    ClientDataSet* page = view->dataSet();
    return page ? page->textAt(record, page->fieldIndex(field)) : QString();
}

QString indicator(QWidget* window)
{
    return window->findChild<QLineEdit*>(QStringLiteral("IndexEdit"))->text();
}

void click(QWidget* window, const char* button)
{
    QTest::mouseClick(window->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
}

void tick(CardView* view, int record)
{
    const QPoint at = cellCentre(*view, record, QStringLiteral("Selected"));
    QVERIFY(at.x() >= 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// My Stones and My Suppliers on a program folder with a prepared user
// database, driven through their buttons and cards, in both languages.
class TestFavouritesWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pagesAndIndicator();
    void deleteTickedCardsOfPageThree();
    void selectionSheetOfTickedOrAllStones();
    void deleteAfterSavingSupplierFromProductWindow();
    void failedDeleteSaysSo();
    void deleteAsksNamingHowMany_data();
    void deleteAsksNamingHowMany();
    void emptyTable_data();
    void emptyTable();
    void stoneCards_data();
    void stoneCards();
    void supplierCards_data();
    void supplierCards();
    void supplierAddresses();
    void supplierListReadOnShow();
    void exportAndImportThroughTheWindow();
    void malformedImportThroughTheWindow();
    void mainWindowButtonsReadAgain();

private:
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<WindowTestWorld> m_world;
    QString m_chosenFile;
};

void TestFavouritesWindows::init()
{
    m_world = std::make_unique<WindowTestWorld>();
    connectFeatureLinks(); // a picture in My Stones opens the product window
    m_folder = std::make_unique<TempProgramFolder>();
    m_folder->copyDeliveredData();
    m_chosenFile.clear();
    FileDialogs::setListFileChooser([this](QWidget*, FileDialogs::ListFile, const QString&) { return m_chosenFile; });
    m_world->settlePicturesAtOnce();
}

void TestFavouritesWindows::cleanup()
{
    Dovra::closeDatabases();
    m_folder.reset();
    m_world.reset();
}

void TestFavouritesWindows::pagesAndIndicator()
{
    writeStones(25);
    auto w = openExposedWindow<TfrmMyStones>();
    QVERIFY(w);
    QVERIFY(m_world->boxes().isEmpty());
    QCOMPARE(w->pager()->APageCount, 3);
    QCOMPARE(indicator(w.get()), QStringLiteral("1/25"));
    QCOMPARE(w->CardView_MyStone->recordCount(), 10);
    QCOMPARE(cardText(w->CardView_MyStone, 0, "MaterialID"), QStringLiteral("1"));
    QVERIFY(w->sbMyStoneDel->isEnabled());
    QVERIFY(!w->findChild<QPushButton*>("FirstButton")->isEnabled());

    click(w.get(), "LastButton");
    QCOMPARE(indicator(w.get()), QStringLiteral("21/25"));
    QCOMPARE(w->CardView_MyStone->recordCount(), 5);
    QCOMPARE(cardText(w->CardView_MyStone, 4, "MaterialID"), QStringLiteral("25"));
    QVERIFY(!w->findChild<QPushButton*>("NextButton")->isEnabled());
}

void TestFavouritesWindows::deleteTickedCardsOfPageThree()
{
    writeStones(30);
    auto w = openExposedWindow<TfrmMyStones>();
    QVERIFY(w);
    click(w.get(), "NextButton");
    click(w.get(), "NextButton");
    QCOMPARE(indicator(w.get()), QStringLiteral("21/30"));
    tick(w->CardView_MyStone, 1);
    tick(w->CardView_MyStone, 4);
    click(w.get(), "sbMyStoneDel");

    QCOMPARE(m_world->boxes().size(), 2); // asked, then done
    QCOMPARE(m_world->boxes()[1].text, QStringLiteral("Delete Success"));
    QStringList expected;
    for (int id = 1; id <= 30; ++id) {
        if (id != 22 && id != 25)
            expected << QString::number(id);
    }
    QCOMPARE(column("MyStone", "MaterialID"), expected);
    // The list is read again and shown from its first page.
    QCOMPARE(w->pager()->Cds()->recordCount(), 28);
    QCOMPARE(indicator(w.get()), QStringLiteral("1/28"));

    // Nothing ticked: nothing happens, not even a question.
    click(w.get(), "sbMyStoneDel");
    QCOMPARE(m_world->boxes().size(), 2);
    QCOMPARE(column("MyStone", "MaterialID").size(), 28);
}

void TestFavouritesWindows::selectionSheetOfTickedOrAllStones()
{
    writeStones(12);
    auto w = openExposedWindow<TfrmMyStones>();
    QVERIFY(w);
    // The sheet belongs to the catalogue: My Stones asks for it through its window link.
    QList<QStringList> asked;
    WindowLinks::instance().openSelectionSheet = [&](QWidget* parent, const QStringList& ids) {
        QCOMPARE(parent, w.get());
        asked << ids;
    };
    // Nothing ticked: every stone of the list, not only the shown page.
    click(w.get(), "sbMyStoneSheet");
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].size(), 12);
    QCOMPARE(asked[0].first(), QStringLiteral("1"));
    QCOMPARE(asked[0].last(), QStringLiteral("12"));
    // Ticked cards of the shown page only.
    click(w.get(), "NextButton");
    tick(w->CardView_MyStone, 1);
    click(w.get(), "sbMyStoneSheet");
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[1], QStringList{QStringLiteral("12")});
}

void TestFavouritesWindows::deleteAfterSavingSupplierFromProductWindow()
{
    // The product window reads and saves My Suppliers; a delete in My Stones
    // afterwards must still delete the ticked stone, and only it.
    Dovra::closeDatabases();
    m_folder.reset();
    ServicePortal portal;
    QVERIFY(portal.started());
    portal.folder().copyDeliveredData();
    m_world->setConnected(true);
    portal.setBehaviour(
        QStringLiteral("WebService/CorvantaService.asmx"),
        PortalBehaviour::replaceBody(PortalAnswers::suppliers(3), "application/soap+xml; charset=utf-8"));
    writeStones(12);

    auto w = openExposedWindow<TfrmMyStones>();
    QVERIFY(w);
    QTest::mouseClick(w->CardView_MyStone->viewport(), Qt::LeftButton, {},
                      cellCentre(*w->CardView_MyStone, 2, QStringLiteral("Pic_Pic")));
    TproductForm* product = w->findChild<TproductForm*>();
    QVERIFY(product);
    QVERIFY(product->isVisible());
    QCOMPARE(product->windowModality(), Qt::ApplicationModal);
    QCOMPARE(product->ls_MaterialID, QStringLiteral("3")); // the stone clicked
    product->Timer1->stop();
    product->Timer1Timer();
    QTRY_VERIFY_WITH_TIMEOUT(product->CardView_Supplier->recordCount() > 0, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(product->productSupplierView->ACanFocusedEvent, 15000);
    tick(product->CardView_Supplier, 1);
    QTest::mouseClick(product->sbSavesup, Qt::LeftButton);
    QCOMPARE(column("MySupplier", "CompanyID"), QStringList{"C2"});
    product->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    tick(w->CardView_MyStone, 1);
    click(w.get(), "sbMyStoneDel");
    QCOMPARE(m_world->boxes().last().text, QStringLiteral("Delete Success"));
    QCOMPARE(column("MyStone", "MaterialID"), (QStringList{"1", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    QCOMPARE(column("MySupplier", "CompanyID"), QStringList{"C2"});
    w.reset();
    Connectivity::setOverride(std::nullopt);
    Dovra::closeDatabases();
}

void TestFavouritesWindows::failedDeleteSaysSo()
{
    writeSuppliers(3);
    {
        SqliteDatabase db;
        db.open(Dovra::databasePath(1), SqliteDatabase::Mode::ReadWrite);
        db.exec("create trigger keep before delete on MySupplier when old.ProductID = 'P3' "
                "begin select raise(abort, 'supplier P3 is kept'); end;");
    }
    auto w = openExposedWindow<TfrmMySuppliers>();
    QVERIFY(w);
    tick(w->CardView_MySupplier, 0);
    tick(w->CardView_MySupplier, 2);
    click(w.get(), "sbSupplierDelete");
    QCOMPARE(m_world->boxes().size(), 2); // asked, then the failure
    QCOMPARE(m_world->boxes()[1].kind, MessageBox::Kind::Error);
    QVERIFY2(m_world->boxes()[1].text.contains("supplier P3 is kept"), qPrintable(m_world->boxes()[1].text));
    QCOMPARE(column("MySupplier", "ProductID"), (QStringList{"P1", "P2", "P3"}));
    QCOMPARE(w->pager()->Cds()->recordCount(), 3); // read again: the ticks are gone
    QCOMPARE(cardText(w->CardView_MySupplier, 0, "Selected"), QString());
}

void TestFavouritesWindows::deleteAsksNamingHowMany_data()
{
    QTest::addColumn<bool>("stones");
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("left"); // the keys the table keeps
    QTest::newRow("stones, No") << true << 0 << false << "Delete 2 ticked stone(s) from My Stones?"
                                << QStringList{"1", "2", "3", "4"};
    QTest::newRow("stones, Yes") << true << 0 << true << "Delete 2 ticked stone(s) from My Stones?"
                                 << QStringList{"1", "3"};
    QTest::newRow("suppliers, No") << false << 0 << false << "Delete 2 ticked supplier(s) from My Suppliers?"
                                   << QStringList{"P1", "P2", "P3", "P4"};
    QTest::newRow("suppliers in Chinese, Yes")
        << false << 1 << true << QStringLiteral("确定要从“我的供应商”中删除已勾选的 2 个供应商吗？")
        << QStringList{"P1", "P3"};
}

// "Delete" asks first, saying how many favourites go; No keeps them all.
void TestFavouritesWindows::deleteAsksNamingHowMany()
{
    QFETCH(bool, stones);
    QFETCH(int, language);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(QStringList, left);
    LanguageFlag = language;
    m_world->messageBoxes().answerAll(yes);
    std::unique_ptr<TfrmFavourites> w;
    if (stones) {
        writeStones(4);
        w = openExposedWindow<TfrmMyStones>();
    } else {
        writeSuppliers(4);
        w = openExposedWindow<TfrmMySuppliers>();
    }
    QVERIFY(w);
    tick(w->cardView(), 1);
    tick(w->cardView(), 3);
    QTest::mouseClick(w->deleteButton(), Qt::LeftButton);
    QVERIFY(!m_world->boxes().isEmpty());
    QCOMPARE(m_world->boxes()[0].kind, MessageBox::Kind::YesNo);
    QCOMPARE(m_world->boxes()[0].text, question);
    QCOMPARE(m_world->boxes().size(), yes ? 2 : 1);
    QCOMPARE(column(stones ? "MyStone" : "MySupplier", stones ? "MaterialID" : "ProductID"), left);
}

void TestFavouritesWindows::emptyTable_data()
{
    QTest::addColumn<bool>("stones");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("emptyText");
    QTest::newRow("My Stones, English") << true << 0 << "No data to display";
    QTest::newRow("My Stones, Chinese") << true << 1 << "没有可显示的数据";
    QTest::newRow("My Suppliers, English") << false << 0 << "No Supplier";
    QTest::newRow("My Suppliers, Chinese") << false << 1 << "没有供应商";
}

void TestFavouritesWindows::emptyTable()
{
    QFETCH(bool, stones);
    QFETCH(int, language);
    QFETCH(QString, emptyText);
    LanguageFlag = language;
    writeStones(0);
    std::unique_ptr<TfrmFavourites> w;
    if (stones)
        w = openExposedWindow<TfrmMyStones>();
    else
        w = openExposedWindow<TfrmMySuppliers>();
    QVERIFY(w);
    QVERIFY(m_world->boxes().isEmpty());
    QCOMPARE(w->cardView()->emptyText(), emptyText);
    QCOMPARE(w->cardView()->recordCount(), 0);
    QCOMPARE(indicator(w.get()), QStringLiteral("0/0"));
    QVERIFY(!w->deleteButton()->isEnabled());
    QVERIFY(!w->exportButton()->isEnabled());
    QVERIFY(w->importButton()->isEnabled());
    QCOMPARE(w->deleteButton()->text(), language == 1 ? QStringLiteral("删除") : QStringLiteral("Delete"));

    // A favourite added meanwhile appears at the next read.
    if (stones)
        writeStones(1);
    else
        writeSuppliers(1);
    w->ShowData();
    QCOMPARE(w->cardView()->recordCount(), 1);
    QCOMPARE(indicator(w.get()), QStringLiteral("1/1"));
    QVERIFY(w->deleteButton()->isEnabled());
}

void TestFavouritesWindows::stoneCards_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("English") << 0
                             << QStringList{"Pic_Pic",
                                            "MaterialName_1",
                                            "Selected",
                                            "CountryID_Pic",
                                            "CountryName_en_2",
                                            "CountryName_en_4 (hidden)",
                                            "InsertTime (hidden)"}
                             << "Stone 1"
                             << "China -  Granite"
                             << "Added on 2024-05-02 " << QStringList{"Delete", "Export…", "Import…"};
    QTest::newRow("Chinese")
        << 1 << QStringList{"Pic_Pic",       "MaterialName_1",         "Selected",           "CountryID_Pic",
                            "CountryName_2", "CountryName_4 (hidden)", "InsertTime (hidden)"}
        << "石材1号 Stone 1"
        << "中国 -  花岗岩"
        << "添加时间：2024-05-02 " << QStringList{"删除", "导出…", "导入…"};
}

void TestFavouritesWindows::stoneCards()
{
    QFETCH(int, language);
    QFETCH(QStringList, rows);
    QFETCH(QString, name);
    QFETCH(QString, country);
    QFETCH(QString, hint);
    QFETCH(QStringList, buttons);
    LanguageFlag = language;
    writeStones(3);
    auto w = openExposedWindow<TfrmMyStones>();
    QVERIFY(w);
    CardView* view = w->CardView_MyStone;
    QCOMPARE(rowFields(view), rows);
    // One column: the picture across the card, the name on up to two lines below it.
    QCOMPARE(view->row(0)->lineCount, 8);
    QCOMPARE(view->row(1)->lineCount, 2);
    QVERIFY(!view->row(1)->beginsLayer);
    QCOMPARE(view->rowByField("Selected")->width, 30);
    QCOMPARE(view->rowByField("CountryID_Pic")->width, 30);
    QCOMPARE(cardText(view, 0, "MaterialName_1"), name);
    QCOMPARE(cardText(view, 0, rows[4]), country);
    QCOMPARE(w->GridGetCellHint(0, view->row(0)), hint);
    QCOMPARE(w->GridGetCellHint(0, view->row(1)), QString()); // only the picture has the hint
    // Hovering the picture shows it.
    const QPoint at = cellCentre(*view, 0, QStringLiteral("Pic_Pic"));
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), hint);
    QToolTip::hideText();
    QCOMPARE((QStringList{w->sbMyStoneDel->text(), w->exportButton()->text(), w->importButton()->text()}), buttons);

    // Read again (the tool button): the arrangement is kept, not done twice.
    w->ShowData();
    QCOMPARE(rowFields(view), rows);
}

void TestFavouritesWindows::supplierCards_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("hint");
    QTest::newRow("English") << 0 << "Added on 2024-06-01 ";
    QTest::newRow("Chinese") << 1 << "添加时间：2024-06-01 ";
}

void TestFavouritesWindows::supplierCards()
{
    QFETCH(int, language);
    QFETCH(QString, hint);
    LanguageFlag = language;
    writeSuppliers(2);
    auto w = openExposedWindow<TfrmMySuppliers>();
    QVERIFY(w);
    CardView* view = w->CardView_MySupplier;
    QCOMPARE(rowFields(view), (QStringList{"Picture_Pic", "ProductName_1", "Name_3", "Selected", "Country_Pic",
                                           "CountryName", "InsertTime (hidden)"}));
    QCOMPARE(view->rowByField("Name_3")->textColor, QColor(Qt::red));
    QCOMPARE(cardText(view, 1, "ProductName_1"), QStringLiteral("Slabs 2"));
    QCOMPARE(cardText(view, 1, "Name_3"), QStringLiteral("厦门石材2有限公司"));
    // The country number became the flag picture's path.
    QCOMPARE(cardText(view, 1, "Country"), m_folder->file("country/86.jpg"));
    QCOMPARE(w->GridGetCellHint(1, view->row(0)), hint);
    // The list kept for export is the table's own, country number included.
    QCOMPARE(w->rows().records[0].values[w->rows().fieldIndex("Country")].toString(), QStringLiteral("86"));
}

void TestFavouritesWindows::supplierAddresses()
{
    insert("MySupplier", {"CompanyID", "ProductID", "companyurl"}, {"C1", "P1", "  Company.aspx?id=C1 "});
    insert("MySupplier", {"CompanyID", "ProductID", "companyurl"}, {"C2", "P2", "HTTPS://Quarry2.example/about"});
    insert("MySupplier", {"CompanyID", "ProductID", "companyurl"}, {"C3", "P3", "file:///etc/passwd"});
    insert("MySupplier", {"CompanyID", "ProductID", "companyurl"}, {"C4", "P4", QString()});
    auto w = openExposedWindow<TfrmMySuppliers>();
    QVERIFY(w);
    CardView* view = w->CardView_MySupplier;
    const QString base = PortalConfig::baseUrl();
    for (int card = 0; card < 4; ++card)
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(*view, card, "Picture_Pic"));
    QCOMPARE(m_world->openedUrls(),
             (QStringList{base + "Company.aspx?id=C1", "HTTPS://Quarry2.example/about", base + "file:///etc/passwd"}));
    // Only the picture opens the address.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(*view, 1, "ProductName_1"));
    QCOMPARE(m_world->openedUrls().size(), 3);
}

void TestFavouritesWindows::supplierListReadOnShow()
{
    writeSuppliers(1);
    auto w = openExposedWindow<TfrmMySuppliers>();
    QVERIFY(w);
    QCOMPARE(w->pager()->Cds()->recordCount(), 1);
    w->hide();
    writeSuppliers(2);
    w->show();
    QCOMPARE(w->pager()->Cds()->recordCount(), 3);
}

void TestFavouritesWindows::exportAndImportThroughTheWindow()
{
    LanguageFlag = 1;
    writeStones(3);
    auto w = openExposedWindow<TfrmMyStones>();
    QVERIFY(w);
    m_chosenFile = m_folder->file("我的石材.csv");
    click(w.get(), "sbMyStoneExport");
    QCOMPARE(m_world->boxes().size(), 1);
    QCOMPARE(m_world->boxes()[0].text, QStringLiteral("已将 3 条收藏写入 %1。").arg(m_chosenFile));
    QVERIFY(QFile::exists(m_chosenFile));

    // Two stones deleted, then taken back from the file; the third is there already.
    tick(w->CardView_MyStone, 0);
    tick(w->CardView_MyStone, 2);
    click(w.get(), "sbMyStoneDel");
    QCOMPARE(column("MyStone", "MaterialID"), QStringList{"2"});
    click(w.get(), "sbMyStoneImport");
    QCOMPARE(m_world->boxes().last().kind, MessageBox::Kind::Information);
    QCOMPARE(m_world->boxes().last().text, QStringLiteral("导入完成。\n新增：2\n已存在而跳过：1\n被拒绝：0"));
    QCOMPARE(column("MyStone", "MaterialID"), (QStringList{"2", "1", "3"}));
    QCOMPARE(w->pager()->Cds()->recordCount(), 3); // shown at once
    QCOMPARE(column("MyStone", "MaterialName_CN"), (QStringList{"石材2号", "石材1号", "石材3号"}));

    // Cancelling the file dialog does nothing.
    m_chosenFile.clear();
    const int boxes = m_world->boxes().size();
    click(w.get(), "sbMyStoneImport");
    click(w.get(), "sbMyStoneExport");
    QCOMPARE(m_world->boxes().size(), boxes);
}

void TestFavouritesWindows::malformedImportThroughTheWindow()
{
    writeSuppliers(1);
    QVERIFY(m_folder->write("broken.csv", "CompanyID,ProductID,Name\r\nC7,P7,fine\r\nC8,P8,\"Quarry \"8\" Ltd\"\r\n"));
    auto w = openExposedWindow<TfrmMySuppliers>();
    QVERIFY(w);
    m_chosenFile = m_folder->file("broken.csv");
    click(w.get(), "sbSupplierImport");
    QCOMPARE(m_world->boxes().size(), 1);
    QCOMPARE(m_world->boxes()[0].kind, MessageBox::Kind::Error);
    QCOMPARE(m_world->boxes()[0].text, QStringLiteral("The file was not imported: nothing has been added.\n"
                                                      "Line 3: text follows a closing quote"));
    QCOMPARE(column("MySupplier", "CompanyID"), QStringList{"C1"});

    // A refused row is reported with its line; the others are added.
    QVERIFY(m_folder->write("refused.csv", "CompanyID,ProductID,Name\r\n,P7,no company\r\nC8,P8,fine\r\n"));
    m_chosenFile = m_folder->file("refused.csv");
    click(w.get(), "sbSupplierImport");
    QCOMPARE(m_world->boxes().last().text,
             QStringLiteral("Import finished.\nAdded: 1\nSkipped (already in the list): 0\n"
                            "Refused: 1\nLine 2: no CompanyID"));
    QCOMPARE(column("MySupplier", "CompanyID"), (QStringList{"C1", "C8"}));
}

void TestFavouritesWindows::mainWindowButtonsReadAgain()
{
    Connectivity::setOverride(true);
    writeStones(2);
    writeSuppliers(1);
    {
        TfrmTamsker window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* stonesButton = window.findChild<QToolButton*>(QStringLiteral("BtnMyStones"));
        auto* suppliersButton = window.findChild<QToolButton*>(QStringLiteral("BtnMySuppliers"));
        QTest::mouseClick(stonesButton, Qt::LeftButton);
        auto* stones = qobject_cast<TfrmMyStones*>(window.frmMyStones.data());
        QVERIFY(stones);
        QVERIFY(stones->isVisible());
        QCOMPARE(stones->parentWidget(), window.mainPanel);
        QCOMPARE(stones->pager()->Cds()->recordCount(), 2);

        // A stone added elsewhere shows when the button is clicked again, in the same window.
        writeStones(1, 3);
        QTest::mouseClick(suppliersButton, Qt::LeftButton);
        auto* suppliers = qobject_cast<TfrmMySuppliers*>(window.frmMySuppliers.data());
        QVERIFY(suppliers);
        QCOMPARE(suppliers->pager()->Cds()->recordCount(), 1);
        QTest::mouseClick(stonesButton, Qt::LeftButton);
        QCOMPARE(window.frmMyStones.data(), stones);
        QCOMPARE(stones->pager()->Cds()->recordCount(), 3);
        for (const MessageBox::Shown& box : std::as_const(m_world->boxes()))
            QVERIFY2(box.text.contains("stone database"), qPrintable(box.text)); // no catalogue here
    }
    Connectivity::setOverride(std::nullopt);
}

QTEST_MAIN(TestFavouritesWindows)
#include "TestFavouritesWindows.moc"
