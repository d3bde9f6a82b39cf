#include "AllRecords.h"
#include "CardViewProbe.h"
#include "DataSets.h"
#include "OpenWindow.h"
#include "PortalAnswers.h"
#include "StoneWorld.h"
#include "WindowTestWorld.h"

#include "catalogue/TfrmNaturalStones.h"
#include "catalogue/TproductForm.h"
#include "dovra/Dovra.h"
#include "dovra/SqliteDatabase.h"
#include "dovra/StoneNameIndex.h"
#include "imbrel/Imbrel.h"
#include "localdb/LocalDb.h"
#include "platform/ClientDataSet.h"
#include "platform/Connectivity.h"
#include "portal/services/DemoMarket.h"
#include "services/PortalCall.h"
#include "ui/CardView.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBox.h"
#include "ui/SetViewPage.h"
#include "ui/SharedState.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>

#include <memory>

namespace {
// One stone as the catalogue's pager holds it.
std::unique_ptr<ClientDataSet> stoneRecord(const QString& id, const QString& density, const QString& synonyms)
{
    return table(stoneViewFields(), {{id,
                                      "Chef's Grey",
                                      "厨师灰",
                                      "0",
                                      "中国",
                                      "China",
                                      "花岗岩",
                                      "Granite",
                                      "灰色",
                                      "Grey",
                                      synonyms,
                                      "Flooring",
                                      "<p>Fine <b>grey</b> granite</p>",
                                      density,
                                      "0.2",
                                      "1800",
                                      "160",
                                      "Picture/Stone/13B.jpg",
                                      "2005-05-05 00:00:00",
                                      "0"}});
}

} // namespace

class TestProductForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void infoPanels();
    void suppliersInPagesOfFour();
    void portalLinks_data();
    void portalLinks();
    void savingTheStoneTwice();
    void savingWithoutTickedSupplier();
    void portalDownThenRetry();
    void pricesOffline();
    void noPictureShowsTheNoPhotoPicture_data();
    void noPictureShowsTheNoPhotoPicture();
    void priceDatesShownAsDates();
    void answeredEmptyListsAreNotRetried();
    void typicalRequestEndToEnd();
    void firstSupplierLoadStartsAtOnce();
    void closingDuringHungCallIsSafe_data();
    void closingDuringHungCallIsSafe();
    void badDateOnSecondPricePage();
    void cardClickRightAfterPageTurn();
    void supplierContactOfTheCardClicked();
    void pictureThatCannotBeSavedIsReported();
    void fitnessMarksAndVerdicts_data();
    void fitnessMarksAndVerdicts();
    void similarStonesStrip_data();
    void similarStonesStrip();

private:
    std::unique_ptr<TproductForm> openWindow(ClientDataSet* stone);
    std::unique_ptr<StoneWorld> m_stones;
    std::unique_ptr<WindowTestWorld> m_world;
};

void TestProductForm::init()
{
    m_world = std::make_unique<WindowTestWorld>();
    // The portal's market and the client read the same catalogue.
    m_stones = std::make_unique<StoneWorld>();
    QVERIFY(m_stones->started());
    m_world->setConnected(true);
    m_world->settlePicturesAtOnce();
}

void TestProductForm::cleanup()
{
    // No call or picture thread outlives the test.
    CheckThreadFreed();
    QTRY_COMPARE_WITH_TIMEOUT(PortalCall::liveCount(), 0, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(Imbrel::liveThreadCount(), 0, 15000);
    Dovra::closeDatabases();
    m_stones.reset();
    m_world.reset();
}

std::unique_ptr<TproductForm> TestProductForm::openWindow(ClientDataSet* stone)
{
    return ::openWindow<TproductForm>(QSize(), [stone](TproductForm& w) {
        w.init(stone, true);
        w.Timer1->stop(); // the tests tick it themselves
    });
}

void TestProductForm::infoPanels()
{
    auto stone = stoneRecord(QStringLiteral("{1A2B}"), QString(), QString());
    auto w = openWindow(stone.get());
    QCOMPARE(w->windowTitle(), QStringLiteral("Chef's Grey"));
    QCOMPARE(w->EdBulk->text(), QStringLiteral("N/A"));
    QCOMPARE(w->EdWater->text(), QStringLiteral("0.2"));
    QVERIFY(w->EdSynon->isHidden());
    QVERIFY(w->lbSynonyms->isHidden());
    QVERIFY(!w->EDRecom->isHidden());
    QCOMPARE(w->EdDes->toPlainText(), QStringLiteral("Fine grey granite")); // rendered from HTML
    QCOMPARE(w->ls_MaterialID, QStringLiteral("{1A2B}"));
    // The caller's record is not changed by the window.
    QCOMPARE(stone->text(QStringLiteral("intro")), QStringLiteral("<p>Fine <b>grey</b> granite</p>"));
    QCOMPARE(w->CardView_Supplier->emptyText(), QStringLiteral("Loading..."));
    QVERIFY(LoginPerson); // an empty member record exists for the links
}

void TestProductForm::suppliersInPagesOfFour()
{
    m_stones->portal().setBehaviour(
        QStringLiteral("WebService/CorvantaService.asmx"),
        PortalBehaviour::replaceBody(PortalAnswers::suppliers(9), "application/soap+xml; charset=utf-8"));
    auto stone = stoneRecord(QStringLiteral("13"), QStringLiteral("2.7"), QStringLiteral("Chef Grey"));
    auto w = openWindow(stone.get());
    w->Timer1Timer(); // a tick while the first load runs starts nothing more
    QTRY_VERIFY(!w->isLoading(0));
    QCOMPARE(m_stones->portal().posts().size(), 1);
    QVERIFY(w->productSupplierView);
    QCOMPARE(w->productSupplierView->Cds()->recordCount(), 9);
    QCOMPARE(w->CardView_Supplier->recordCount(), 4);
    QVERIFY(!w->sBitBtn1->isEnabled());
    QVERIFY(w->sBitBtn2->isEnabled());
    QTest::mouseClick(w->sBitBtn2, Qt::LeftButton);
    QCOMPARE(w->CardView_Supplier->recordCount(), 4);
    QVERIFY(w->sBitBtn1->isEnabled() && w->sBitBtn2->isEnabled());
    QTest::mouseClick(w->sBitBtn2, Qt::LeftButton);
    QCOMPARE(w->CardView_Supplier->recordCount(), 1);
    QVERIFY(w->sBitBtn1->isEnabled());
    QVERIFY(!w->sBitBtn2->isEnabled());
    // The card: picture first, then product and company names, the contact button last.
    QCOMPARE(w->CardView_Supplier->row(0)->fieldName, QStringLiteral("Picture_Pic"));
    QCOMPARE(w->CardView_Supplier->row(1)->fieldName, QStringLiteral("productname"));
    QCOMPARE(w->CardView_Supplier->row(3)->fieldName, QStringLiteral("Selected"));
    QCOMPARE(w->CardView_Supplier->row(w->CardView_Supplier->rowCount() - 1)->kind, CardRow::Kind::Button);
    // The flag paths were made local.
    QVERIFY(w->productSupplierView->Cds()->text(QStringLiteral("Country")).endsWith(QStringLiteral("country/86.jpg")));
    // A later tick refreshes, never replaces, the list.
    w->cxPageControl1->setCurrentIndex(0);
    QCOMPARE(w->productSupplierView->Cds()->recordCount(), 9);
}

void TestProductForm::portalLinks_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("page");
    QTest::newRow("buy request") << "btn3"
                                 << "/main.aspx?pid=Office_RequestSubmit&materialID=1A2B";
    QTest::newRow("buy request, buyers tab") << "sBitBtn10"
                                             << "/main.aspx?pid=Office_RequestSubmit&materialID=1A2B";
    QTest::newRow("become a supplier") << "sBitBtn9"
                                       << "/Main.aspx?pid=Office_BeSupplier&materialID=1A2B";
    QTest::newRow("find buyers") << "btn1"
                                 << "/main.aspx?pid=OfferSearch&topKeyword=Chef%27s%20Grey";
    QTest::newRow("find suppliers") << "btn5"
                                    << "/main.aspx?pid=ProductSearch&topKeyword=Chef%27s%20Grey";
    QTest::newRow("send prices") << "sBitBtn8"
                                 << "/Main.aspx?pid=Office_SendingPrices&materialID=1A2B";
}

void TestProductForm::portalLinks()
{
    QFETCH(QString, button);
    QFETCH(QString, page);
    LoginPerson = std::make_unique<TPerson>(QStringLiteral("li wei"), QStringLiteral("p&w#d %1"), QStringLiteral("C9"));
    auto stone = stoneRecord(QStringLiteral("{1A2B}"), QStringLiteral("2.7"), QString());
    auto w = openWindow(stone.get());
    w->btnClick(w->findChild<QPushButton*>(button));
    QCOMPARE(m_world->openedUrls().size(), 1);
    QVERIFY(m_world->openedUrls()[0].startsWith(
        m_stones->portal().baseUrl() + QStringLiteral("/WinLogin.aspx?uid=li%20wei&pwd=p%26w%23d%20%251&url=")));
    // The password arrives intact as one parameter, and the page whole as another:
    // its own parameters are not the login page's.
    const QUrlQuery query{QUrl(m_world->openedUrls()[0]).query(QUrl::FullyEncoded)};
    QCOMPARE(query.queryItemValue(QStringLiteral("pwd"), QUrl::FullyDecoded), QStringLiteral("p&w#d %1"));
    QCOMPARE(query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded), page);
    QCOMPARE(query.queryItems().size(), 3);
}

void TestProductForm::savingTheStoneTwice()
{
    auto stone = stoneRecord(QStringLiteral("13"), QStringLiteral("2.7"), QString());
    auto w = openWindow(stone.get());
    QTest::mouseClick(w->BtnSaveStone, Qt::LeftButton);
    QTest::mouseClick(w->BtnSaveStone, Qt::LeftButton);
    QCOMPARE(m_world->boxes().size(), 2);
    QCOMPARE(m_world->boxes()[0].text, QStringLiteral("The stone has been added to My Stones."));
    QCOMPARE(m_world->boxes()[1].text, QStringLiteral("This stone is already in My Stones."));
    ClientDataSet mine;
    LocalDb::read(LocalDb::UserData, mine, QStringLiteral("select * from MyStone"));
    QCOMPARE(mine.recordCount(), 1);
    QCOMPARE(mine.textAt(0, mine.fieldIndex(QStringLiteral("MaterialName"))), QStringLiteral("Chef's Grey"));
}

void TestProductForm::savingWithoutTickedSupplier()
{
    m_stones->portal().setBehaviour(
        QStringLiteral("WebService/CorvantaService.asmx"),
        PortalBehaviour::replaceBody(PortalAnswers::suppliers(3), "application/soap+xml; charset=utf-8"));
    auto stone = stoneRecord(QStringLiteral("13"), QStringLiteral("2.7"), QString());
    auto w = openWindow(stone.get());
    QTest::mouseClick(w->sbSavesup, Qt::LeftButton); // before any list
    QTRY_VERIFY(!w->isLoading(0));
    QTest::mouseClick(w->sbSavesup, Qt::LeftButton);
    QCOMPARE(m_world->boxes().size(), 2);
    QCOMPARE(m_world->boxes()[0].text, QStringLiteral("Please tick the suppliers you want to save first."));
    QCOMPARE(m_world->boxes()[1].text, QStringLiteral("Please tick the suppliers you want to save first."));
}

void TestProductForm::portalDownThenRetry()
{
    m_stones->portal().setBehaviour(QStringLiteral("WebService/"), PortalBehaviour::httpStatus(500));
    auto stone = stoneRecord(QStringLiteral("13"), QStringLiteral("2.7"), QString());
    auto w = openWindow(stone.get());
    w->Timer1->start();
    QTRY_VERIFY(!w->isLoading(0));
    QCOMPARE(w->CardView_Supplier->emptyText(),
             QStringLiteral("The portal did not answer. Double-click here to try again."));
    QCOMPARE(m_stones->portal().posts().size(), 3);
    QVERIFY(!w->Timer1->isActive());
    QVERIFY(!w->online());

    // The portal is back: a double click on the empty list retries.
    m_stones->portal().server()->clearBehaviours();
    m_stones->portal().setBehaviour(
        QStringLiteral("WebService/CorvantaService.asmx"),
        PortalBehaviour::replaceBody(PortalAnswers::suppliers(2), "application/soap+xml; charset=utf-8"));
    QTest::mouseDClick(w->CardView_Supplier->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
    QTRY_VERIFY(!w->isLoading(0));
    QCOMPARE(w->CardView_Supplier->recordCount(), 2);
}

void TestProductForm::pricesOffline()
{
    auto stone = stoneRecord(QStringLiteral("13"), QStringLiteral("2.7"), QString());
    Connectivity::setOverride(false);
    auto w = openWindow(stone.get());
    w->cxPageControl1->setCurrentIndex(1);
    const QString offline =
        QStringLiteral("No network connection. Double-click here to try again once you are connected.");
    QCOMPARE(w->CardView_Price->emptyText(), offline);
    // A retry while still offline says so again, never "Loading..." for good.
    QTest::mouseDClick(w->CardView_Price->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
    QCOMPARE(w->CardView_Price->emptyText(), offline);
    w->cxPageControl1->setCurrentIndex(2);
    QTest::mouseDClick(w->CardView_Buyer->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
    QCOMPARE(w->CardView_Buyer->emptyText(), offline);
    QVERIFY(m_stones->portal().posts().isEmpty());
    // Connected again: a double click loads the prices.
    Connectivity::setOverride(true);
    w->cxPageControl1->setCurrentIndex(1);
    QTest::mouseDClick(w->CardView_Price->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
    QTRY_VERIFY(!w->isLoading(1));
    QCOMPARE(m_stones->portal().posts().size(), 1);
    QVERIFY(m_stones->portal().posts()[0].body.contains("GetPriceList"));
    QVERIFY(w->productPriceView);
}

void TestProductForm::noPictureShowsTheNoPhotoPicture_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("picture");
    QTest::newRow("offline, picture not in the cache") << false << "Picture/Stone/13B.jpg";
    QTest::newRow("no picture named") << true << "";
}

// The large picture is never left empty: without the stone's own, the no-photo picture.
void TestProductForm::noPictureShowsTheNoPhotoPicture()
{
    QFETCH(bool, connected);
    QFETCH(QString, picture);
    auto stone = stoneRecord(QStringLiteral("13"), QStringLiteral("2.7"), QString());
    stone->edit();
    stone->setValue(QStringLiteral("Pic"), picture);
    stone->post();
    Connectivity::setOverride(connected);
    auto w = openWindow(stone.get());
    QVERIFY(!w->img1->pixmap().isNull());
    QVERIFY(w->img1->pixmap().width() > 1);
}

// The price cards show the portal's time stamps as dates ("Mar 05,2012").
void TestProductForm::priceDatesShownAsDates()
{
    auto stone = stoneRecord(QStringLiteral("13"), QStringLiteral("2.7"), QString());
    auto w = openWindow(stone.get());
    // Two price lists with the portal's time stamps, one in June (spelled out).
    const QByteArray answer =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
        "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><GetPriceListResponse "
        "xmlns=\"http://www.corvanta-stone.com/\"><GetPriceListResult><NewDataSet xmlns=\"\">"
        "<Table><PriceListID>L1</PriceListID><Title>Slabs</Title><UpdateTime>2012-03-05T09:30:00+08:00</UpdateTime>"
        "<CountryName>China</CountryName><Name>Quarry 1 Ltd</Name><PricelistUrl>/p?id=L1</PricelistUrl>"
        "<PictureUrl>Picture/Stone/13B.jpg</PictureUrl><Country>86</Country><CompanyID>C1</CompanyID></Table>"
        "<Table><PriceListID>L2</PriceListID><Title>Tiles</Title><UpdateTime>2013-06-21T17:05:00+08:00</UpdateTime>"
        "<CountryName>China</CountryName><Name>Quarry 2 Ltd</Name><PricelistUrl>/p?id=L2</PricelistUrl>"
        "<PictureUrl>Picture/Stone/13B.jpg</PictureUrl><Country>86</Country><CompanyID>C2</CompanyID></Table>"
        "</NewDataSet></GetPriceListResult></GetPriceListResponse></soap12:Body></soap12:Envelope>";
    m_stones->portal().setBehaviour(QStringLiteral("WebService/CorvantaService.asmx"),
                                    PortalBehaviour::replaceBody(answer, "application/soap+xml; charset=utf-8"));
    w->cxPageControl1->setCurrentIndex(1);
    QTRY_COMPARE(w->CardView_Price->recordCount(), 2);
    ClientDataSet* page = w->CardView_Price->dataSet();
    QVERIFY(page);
    const int shown = page->fieldIndex(QStringLiteral("UpdateTime1"));
    QVERIFY(shown >= 0);
    QStringList dates;
    for (int r = 0; r < page->recordCount(); ++r)
        dates << page->textAt(r, shown);
    dates.sort();
    QCOMPARE(dates, (QStringList{QStringLiteral("June 21,2013"), QStringLiteral("Mar 05,2012")}));
}

void TestProductForm::answeredEmptyListsAreNotRetried()
{
    // A stone the market knows nothing about: every list answers empty.
    auto stone = stoneRecord(QStringLiteral("99"), QStringLiteral("2.7"), QString());
    stone->edit();
    stone->setValue(QStringLiteral("MaterialName"), QStringLiteral("Unknown Stone"));
    stone->post();
    auto w = openWindow(stone.get());
    w->cxPageControl1->setCurrentIndex(1);
    QTRY_COMPARE(w->CardView_Price->emptyText(), QStringLiteral("No price list for this stone yet."));
    w->cxPageControl1->setCurrentIndex(2);
    QTRY_COMPARE(w->CardView_Buyer->emptyText(), QStringLiteral("No buying lead for this stone yet."));
    QTRY_VERIFY(!w->isLoading(0));
    const int posts = m_stones->portal().posts().size();
    w->retryEmptyList(w->CardView_Price);
    w->retryEmptyList(w->CardView_Buyer);
    QCOMPARE(m_stones->portal().posts().size(), posts);
}

void TestProductForm::typicalRequestEndToEnd()
{
    // The real picture library fills the pages (pictures not on the portal get the no-photo picture).
    SetViewPage::setPictureSetter({});
    // A stone for which the portal's market has suppliers.
    QString source;
    const DemoMarket market =
        DemoMarket::load(m_stones->portalCatalogue(), QDate::currentDate(), DemoMarket::Member{}, &source);
    QString stoneName;
    for (const DemoMarket::Stone& s : market.stones()) {
        if (!market.products(s).isEmpty() && !s.name.contains(QLatin1Char('\''))) {
            stoneName = s.name;
            break;
        }
    }
    QVERIFY(!stoneName.isEmpty());

    TfrmNaturalStones catalogue;
    catalogue.setAttribute(Qt::WA_DeleteOnClose, false);
    catalogue.resize(960, 620);
    catalogue.GetControlText();
    catalogue.show();
    QVERIFY(QTest::qWaitForWindowExposed(&catalogue));
    catalogue.edtname->setText(stoneName);
    QTest::mouseClick(catalogue.sbSearch, Qt::LeftButton);
    QCOMPARE(catalogue.pager()->recordCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(catalogue.pager()->ACanFocusedEvent, 15000); // the page's pictures are in

    QTest::mouseClick(catalogue.CardView_Search->viewport(), Qt::LeftButton, {},
                      cellCentre(*catalogue.CardView_Search, 0, QStringLiteral("Pic_Pic")));
    TproductForm* product = catalogue.findChild<TproductForm*>();
    QVERIFY(product);
    QVERIFY(product->isVisible());
    QCOMPARE(product->EdName->toPlainText(), stoneName);

    // The supplier list arrives on the window's timer.
    QTRY_VERIFY_WITH_TIMEOUT(product->CardView_Supplier->recordCount() > 0, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(product->productSupplierView->ACanFocusedEvent, 15000);
    ClientDataSet* page = product->CardView_Supplier->dataSet();
    const QString company = page->textAt(0, page->fieldIndex(QStringLiteral("CompanyID")));
    QTest::mouseClick(product->CardView_Supplier->viewport(), Qt::LeftButton, {},
                      cellCentre(*product->CardView_Supplier, 0, QStringLiteral("Selected")));
    QCOMPARE(page->valueAt(0, page->fieldIndex(QStringLiteral("Selected"))).toInt(), 1);
    QTest::mouseClick(product->sbSavesup, Qt::LeftButton);
    QCOMPARE(m_world->boxes().last().text, QStringLiteral("The suppliers have been added to My Suppliers."));

    ClientDataSet mine;
    LocalDb::read(LocalDb::UserData, mine, QStringLiteral("select * from MySupplier"));
    QCOMPARE(mine.recordCount(), 1);
    QCOMPARE(mine.textAt(0, mine.fieldIndex(QStringLiteral("CompanyID"))), company);
    QVERIFY(!mine.textAt(0, mine.fieldIndex(QStringLiteral("ProductName"))).isEmpty());
    product->close();
}

void TestProductForm::firstSupplierLoadStartsAtOnce()
{
    // The window's timer never ticks here: the first load does not wait for it.
    m_stones->portal().setBehaviour(
        QStringLiteral("WebService/CorvantaService.asmx"),
        PortalBehaviour::replaceBody(PortalAnswers::suppliers(2), "application/soap+xml; charset=utf-8"));
    auto stone = stoneRecord(QStringLiteral("13"), QStringLiteral("2.7"), QString());
    auto w = openWindow(stone.get());
    QVERIFY(!w->Timer1->isActive());
    QTRY_COMPARE(w->CardView_Supplier->recordCount(), 2);
    QCOMPARE(m_stones->portal().posts().size(), 1);
}

void TestProductForm::closingDuringHungCallIsSafe_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("suppliers") << 0;
    QTest::newRow("prices") << 1;
    QTest::newRow("buyers") << 2;
}

void TestProductForm::closingDuringHungCallIsSafe()
{
    QFETCH(int, tab);
    m_stones->portal().setBehaviour(QStringLiteral("WebService/"), PortalBehaviour::hangUp());
    auto stone = stoneRecord(QStringLiteral("13"), QStringLiteral("2.7"), QString());
    auto* w = new TproductForm; // frees itself on close, as it does in the program
    QPointer<TproductForm> alive(w);
    w->init(stone.get(), true);
    w->show();
    w->cxPageControl1->setCurrentIndex(tab);
    QTRY_VERIFY(!m_stones->portal().server()->requests().isEmpty());
    QVERIFY(w->isLoading(tab));
    // The window stays usable while the call waits.
    w->cxPageControl1->setCurrentIndex(tab == 0 ? 1 : 0);
    QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("EdColor")), QStringLiteral("x"));
    QVERIFY(w->isVisible());
    w->close();
    QTRY_VERIFY(!alive);
    // The calls are cancelled and their threads gone, long before any time-out.
    QTRY_COMPARE_WITH_TIMEOUT(PortalCall::liveCount(), 0, 5000);
}

void TestProductForm::badDateOnSecondPricePage()
{
    m_stones->portal().setBehaviour(
        QStringLiteral("WebService/CorvantaService.asmx"),
        PortalBehaviour::replaceBody(
            PortalAnswers::priceLists({"2012-03-05T09:30:00+08:00", "2012-03-06", "2012-03-07", "2012-03-08", "",
                                       "2012-13-45", "not a date", "2012-03-09T00:00:00"}),
            "application/soap+xml; charset=utf-8"));
    auto stone = stoneRecord(QStringLiteral("13"), QStringLiteral("2.7"), QString());
    auto w = openWindow(stone.get());
    w->cxPageControl1->setCurrentIndex(1);
    QTRY_VERIFY(w->productPriceView);
    QCOMPARE(w->productPriceView->Cds()->recordCount(), 8);
    ClientDataSet* page = w->CardView_Price->dataSet();
    // UpdateTime1 is the date the cards show; UpdateTime keeps the portal's text.
    QCOMPARE(page->textAt(0, page->fieldIndex(QStringLiteral("UpdateTime1"))), QStringLiteral("Mar 05,2012"));
    QTest::mouseClick(w->sBitBtn4, Qt::LeftButton); // page 2: empty and malformed dates
    QCOMPARE(w->CardView_Price->recordCount(), 4);
    page = w->CardView_Price->dataSet();
    const int updateTime = page->fieldIndex(QStringLiteral("UpdateTime1"));
    QCOMPARE(page->textAt(0, updateTime), QString());
    QCOMPARE(page->textAt(1, updateTime), QStringLiteral("2012-13-45"));
    QCOMPARE(page->textAt(2, updateTime), QStringLiteral("not a date"));
    QCOMPARE(page->textAt(3, updateTime), QStringLiteral("Mar 09,2012")); // the rest still rewritten
    QCOMPARE(page->textAt(3, page->fieldIndex(QStringLiteral("Title"))), QStringLiteral("Price list 8"));
    QTest::mouseClick(w->sBitBtn3, Qt::LeftButton);
    QCOMPARE(w->CardView_Price->dataSet()->textAt(0, updateTime), QStringLiteral("Mar 05,2012"));
}

void TestProductForm::cardClickRightAfterPageTurn()
{
    // The real picture library, with pictures slow to come: the pages do not settle.
    SetViewPage::setPictureSetter({});
    m_stones->portal().setBehaviour(QStringLiteral("Picture/"), PortalBehaviour::delayed(10000));
    m_stones->portal().setBehaviour(QStringLiteral("Images/"), PortalBehaviour::delayed(10000));
    // Two pages of stones: three more beside the fixture's.
    {
        SqliteDatabase db;
        db.open(Dovra::databasePath(0), SqliteDatabase::Mode::ReadWrite);
        for (int id = 21; id <= 23; ++id) {
            db.execute(
                QStringLiteral("insert into StoneInfo_View (MaterialID, MaterialName, MaterialName_CN, "
                               "CountryID, CountryName, CountryName_en, CatalogName, CatalogName_en, ColorName, "
                               "ColorName_en, Pic, ReleaseDate, Selected) values (?, ?, '石', 0, '中国', 'China', "
                               "'花岗岩', 'Granite', '白色', 'White', ?, ?, 0)"),
                {id, QStringLiteral("Extra Stone %1").arg(id), QStringLiteral("Picture/Stone/%1B.jpg").arg(id),
                 QStringLiteral("2001-01-%1 00:00:00").arg(id)});
        }
        db.close();
    }
    TfrmNaturalStones catalogue;
    catalogue.setAttribute(Qt::WA_DeleteOnClose, false);
    catalogue.resize(960, 620);
    catalogue.GetControlText();
    catalogue.show();
    QVERIFY(QTest::qWaitForWindowExposed(&catalogue));
    QTest::mouseClick(catalogue.sbSearch, Qt::LeftButton);
    ClientDataSet all;
    allRecords(catalogue.pager(), all);
    QVERIFY(all.recordCount() > 10);
    auto nameOf = [&all](int record) { return all.textAt(record, all.fieldIndex(QStringLiteral("MaterialName"))); };

    auto clickPicture = [&](int card) -> QString {
        const QPoint at = cellCentre(*catalogue.CardView_Search, card, QStringLiteral("Pic_Pic"));
        QTest::mouseClick(catalogue.CardView_Search->viewport(), Qt::LeftButton, {}, at);
        const QList<TproductForm*> windows = catalogue.findChildren<TproductForm*>();
        return windows.isEmpty() ? QString() : windows.last()->EdName->toPlainText();
    };
    QVERIFY(!catalogue.pager()->ACanFocusedEvent); // the click comes before the page has settled
    QCOMPARE(clickPicture(4), nameOf(4));          // card 5 of the first page
    QTest::mouseClick(catalogue.findChild<QPushButton*>(QStringLiteral("NextButton")), Qt::LeftButton);
    QVERIFY(!catalogue.pager()->ACanFocusedEvent);
    QCOMPARE(clickPicture(1), nameOf(11)); // card 2 of the page just turned to
    QCOMPARE(catalogue.findChildren<TproductForm*>().size(), 2);
}

void TestProductForm::supplierContactOfTheCardClicked()
{
    // The pages never settle here: the click alone names the supplier.
    SetViewPage::setPictureSetter([](ClientDataSet*, const QString&, QProgressBar*, bool, bool*) {});
    m_stones->portal().setBehaviour(
        QStringLiteral("WebService/CorvantaService.asmx"),
        PortalBehaviour::replaceBody(PortalAnswers::suppliers(3), "application/soap+xml; charset=utf-8"));
    auto stone = stoneRecord(QStringLiteral("13"), QStringLiteral("2.7"), QString());
    auto w = openWindow(stone.get());
    QTRY_COMPARE(w->CardView_Supplier->recordCount(), 3);
    QVERIFY(!w->productSupplierView->ACanFocusedEvent);
    const QPoint at = cellCentre(*w->CardView_Supplier, 2, QString());
    QVERIFY(at.x() >= 0);
    QTest::mouseClick(w->CardView_Supplier->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(m_world->openedUrls().size(), 1);
    QVERIFY2(m_world->openedUrls()[0].endsWith(QStringLiteral("Main.aspx?pid=ContactInfo&productid=P3")),
             qPrintable(m_world->openedUrls()[0]));
}

void TestProductForm::pictureThatCannotBeSavedIsReported()
{
    auto stone = stoneRecord(QStringLiteral("13"), QStringLiteral("2.7"), QString());
    auto w = openWindow(stone.get());
    QPixmap picture(40, 30);
    picture.fill(Qt::darkGray);
    w->img1->setPixmap(picture);
    const QString target = m_stones->folder().file(QStringLiteral("no/such/folder/stone.jpg"));
    FileDialogs::setSavePictureChooser([&](QWidget*, const QString&) { return target; });
    w->ToolButton5Click();
    FileDialogs::setSavePictureChooser({});
    QCOMPARE(m_world->boxes().size(), 1);
    QCOMPARE(m_world->boxes()[0].kind, MessageBox::Kind::Error);
    QCOMPARE(m_world->boxes()[0].text, QStringLiteral("The picture could not be saved to %1.").arg(target));
    QVERIFY(!QFileInfo::exists(target));
}

void TestProductForm::fitnessMarksAndVerdicts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("density"); // as the catalogue stores it
    QTest::addColumn<QString>("bulkMark");
    QTest::addColumn<QString>("bulkTip");
    QTest::addColumn<QString>("verdicts");

    // The record's other values meet granite's limits: 0.2 %, 1800 and 160 kgf/cm².
    QTest::newRow("meets") << 0 << "Granite"
                           << "2.7"
                           << "✓"
                           << "Meets the limit of the standard for this kind of stone"
                           << "Meets ASTM C615 for exterior use";
    QTest::newRow("below, comma decimal")
        << 0 << "Granite"
        << "2,5"
        << "✗"
        << "Falls short of the limit of the standard for this kind of stone"
        << "Density 2,500 kg/m³ is below the 2,560 kg/m³ minimum (ASTM C615 for exterior use)";
    QTest::newRow("unknown") << 0 << "Granite"
                             << "N/A"
                             << "?"
                             << "Not tested, or the standard sets no limit for this value"
                             << "Cannot tell whether it meets ASTM C615 for exterior use: no density";
    QTest::newRow("chinese below") << 1 << "Granite"
                                   << "2,5"
                                   << "✗"
                                   << "未达到该类石材标准的限值"
                                   << "未达到 ASTM C615（室外用途）：密度 2,500 kg/m³ 低于下限 2,560 kg/m³";
    QTest::newRow("chinese meets") << 1 << "Granite"
                                   << "2.7"
                                   << "✓"
                                   << "达到该类石材标准的限值"
                                   << "符合 ASTM C615（室外用途）";
    // No standard covers onyx: no marks and no verdict.
    QTest::newRow("no standard") << 0 << "Onyx"
                                 << "2.7"
                                 << ""
                                 << ""
                                 << "";
}

void TestProductForm::fitnessMarksAndVerdicts()
{
    QFETCH(int, language);
    QFETCH(QString, category);
    QFETCH(QString, density);
    QFETCH(QString, bulkMark);
    QFETCH(QString, bulkTip);
    QFETCH(QString, verdicts);
    const int before = LanguageFlag;
    LanguageFlag = language;
    const auto restore = qScopeGuard([before] { LanguageFlag = before; });

    auto stone = stoneRecord(QStringLiteral("1"), density, QString());
    stone->edit();
    stone->setValue(QStringLiteral("CatalogName_en"), category);
    stone->post();
    auto w = openWindow(stone.get());
    QCOMPARE(w->lbMarkBulk->text(), bulkMark);
    QCOMPARE(w->lbMarkBulk->toolTip(), bulkTip);
    // The value itself is shown as the catalogue has it.
    QCOMPARE(w->EdBulk->text(), density == QLatin1String("N/A") ? QStringLiteral("N/A") : density);
    for (QLabel* mark : {w->lbMarkCompress, w->lbMarkWater, w->lbMarkFlex})
        QCOMPARE(mark->text(), bulkMark.isEmpty() ? QString() : QStringLiteral("✓"));
    QCOMPARE(w->EdVerdicts->text(), verdicts);
    QCOMPARE(w->EdVerdicts->isHidden(), verdicts.isEmpty());
}

void TestProductForm::similarStonesStrip_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("names");
    // Absolute Black (India) against the other black granites: other countries
    // first (China's G654 is 6, Brazil's 11), then India's Black Galaxy.
    QTest::newRow("english") << 0 << QStringList{"G654 Padang Dark", "BRAZIL BLACK", "Black Galaxy"};
    // In Chinese a name is shown as the window shows it: the Chinese name, then the English one.
    QTest::newRow("chinese") << 1 << QStringList{"芝麻黑G654 Padang Dark", "巴西黑BRAZIL BLACK", "黑金沙Black Galaxy"};
}

void TestProductForm::similarStonesStrip()
{
    QFETCH(int, language);
    QFETCH(QStringList, names);
    const int before = LanguageFlag;
    LanguageFlag = language;
    const auto restore = qScopeGuard([before] {
        LanguageFlag = before;
        StoneNameIndex::instance().stop();
    });
    StoneNameIndex::instance().prepare();
    QVERIFY(StoneNameIndex::instance().waitUntilReady(60000));

    ClientDataSet stone;
    LocalDb::read(LocalDb::StoneData, stone, QStringLiteral("select * from StoneInfo_View where MaterialID = 1"));
    auto w = openWindow(&stone);
    QVERIFY(w->SimilarStrip->isVisible());
    QCOMPARE(w->similarStones(), (QVector<qint64>{6, 11, 2}));
    for (int i = 0; i < w->similarCards.size(); ++i) {
        QToolButton* card = w->similarCards[i];
        QCOMPARE(card->objectName(), QStringLiteral("EdSimilar%1").arg(i + 1));
        QCOMPARE(card->isVisible(), i < names.size());
        if (i < names.size()) {
            QCOMPARE(card->toolTip(), names[i]);
            QVERIFY(!card->icon().isNull()); // the stone's picture or the no-photo picture
        }
    }

    // A card opens its stone's own window, which outlives this one.
    const auto productWindows = [] {
        QList<TproductForm*> found;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* product = qobject_cast<TproductForm*>(top); product && product->isVisible())
                found.append(product);
        }
        return found;
    };
    QCOMPARE(productWindows().size(), 1);
    QTest::mouseClick(w->similarCards[0], Qt::LeftButton);
    QTRY_COMPARE(productWindows().size(), 2);
    TproductForm* opened = nullptr;
    for (TproductForm* product : productWindows()) {
        if (product != w.get())
            opened = product;
    }
    QVERIFY(opened);
    QCOMPARE(opened->ls_MaterialID, QStringLiteral("6"));
    QCOMPARE(opened->windowTitle(), names[0]);
    opened->Timer1->stop();
    w->close();
    w.reset();
    QVERIFY(opened->isVisible());
    QPointer<TproductForm> gone(opened);
    opened->close(); // frees itself
    QTRY_VERIFY(gone.isNull());
}

QTEST_MAIN(TestProductForm)
#include "TestProductForm.moc"
