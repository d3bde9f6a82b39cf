#include "ClosedPort.h"
#include "FavouritesFixture.h"
#include "StoneWorld.h"
#include "WindowTestWorld.h"

#include "app/FeatureLinks.h"
#include "catalogue/CompareList.h"
#include "catalogue/CompareStones.h"
#include "catalogue/TfrmCompare.h"
#include "catalogue/TfrmNaturalStones.h"
#include "catalogue/TproductForm.h"
#include "choice/StoneFitness.h"
#include "choice/StoneTestValues.h"
#include "dovra/Dovra.h"
#include "dovra/SqliteDatabase.h"
#include "dovra/StoneNameIndex.h"
#include "favourites/TfrmMyStones.h"
#include "imbrel/Imbrel.h"
#include "platform/ClientDataSet.h"
#include "platform/PortalConfig.h"
#include "portal/services/DemoMarket.h"
#include "services/PortalCall.h"
#include "ui/CardView.h"
#include "ui/CommonMethod.h"
#include "ui/SetViewPage.h"
#include "ui/SharedState.h"
#include "ui/WindowLinks.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <QScopeGuard>

#include <memory>

namespace {
using Row = CompareTable::Row;

// Four stones of the fixture: granite (India), marble (Italy), marble (Spain), onyx (Turkey).
const QVector<qint64> FourStones{1, 3, 4, 12};
constexpr qint64 Untested = 12; // the stone whose test values the tests take away
const QString ServicePath = QStringLiteral("WebService/");

QString cellText(const TfrmCompare& window, Row row, int column)
{
    const QTableWidgetItem* item = window.grdCompare->item(int(row), column);
    return item ? item->text() : QString();
}

// The stone's list lengths as the portal's market has them (the window asks for twenty at most).
std::array<int, CompareTable::PortalListCount> marketCounts(const QString& catalogue, qint64 id)
{
    QString source;
    const DemoMarket market = DemoMarket::load(catalogue, QDate::currentDate(), DemoMarket::Member{}, &source);
    for (const DemoMarket::Stone& stone : market.stones()) {
        if (stone.id == id)
            return {int(std::min<qsizetype>(20, market.products(stone).size())),
                    int(std::min<qsizetype>(20, market.prices(stone).size())),
                    int(std::min<qsizetype>(20, market.buyLeads(stone).size()))};
    }
    return {-1, -1, -1};
}

bool allCountsIn(const TfrmCompare& window)
{
    for (int c = 0; c < window.table().columnCount(); ++c) {
        for (int list = 0; list < CompareTable::PortalListCount; ++list) {
            if (window.table().count(c, CompareTable::PortalList(list)).state == PortalCount::State::Waiting)
                return false;
        }
    }
    return true;
}
} // namespace

class TestCompareWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void fourStonesInBothLanguages_data();
    void fourStonesInBothLanguages();
    void portalDownOrOffline_data();
    void portalDownOrOffline();
    void countsArriveInAnyOrder();
    void closingWhileCallsRun_data();
    void closingWhileCallsRun();
    void openingRules_data();
    void openingRules();
    void compareListFromProductWindows();
    void catalogueComparesTickedCards();
    void myStonesReachesTheWindowThroughItsLink();
    void saveAllAndCopy();
    void addingAColumn();
    void fitsTheLeastWindowSize();
    void substitutes();
    void noSubstitute();

private:
    TfrmCompare* openFour();
    std::unique_ptr<StoneWorld> m_stones;
    std::unique_ptr<WindowTestWorld> m_world;
    QPointer<TfrmCompare> m_window;
};

void TestCompareWindow::init()
{
    m_world = std::make_unique<WindowTestWorld>();
    m_stones = std::make_unique<StoneWorld>();
    QVERIFY(m_stones->started());
    m_world->setConnected(true);
    CompareList::instance().clear();
    // One stone of the four without any test value.
    SqliteDatabase db;
    db.open(Dovra::databasePath(0), SqliteDatabase::Mode::ReadWrite);
    db.execute(QStringLiteral("update StoneInfo_View set Density = NULL, WaterBbsorption = NULL, "
                              "CompressiveStrength_kg = NULL, FlexuralStrength_kg = NULL where MaterialID = ?"),
               {Untested});
}

void TestCompareWindow::cleanup()
{
    delete m_window;
    CompareList::instance().clear();
    // No call or picture thread outlives the test.
    CommonMethod::StopPictureLoads(5000);
    QTRY_COMPARE_WITH_TIMEOUT(PortalCall::liveCount(), 0, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(Imbrel::liveThreadCount(), 0, 15000);
    Dovra::closeDatabases();
    m_stones.reset();
    m_world.reset();
}

TfrmCompare* TestCompareWindow::openFour()
{
    m_window = TfrmCompare::open(nullptr, FourStones);
    return m_window;
}

void TestCompareWindow::fourStonesInBothLanguages_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("categoryLabel");
    QTest::newRow("English") << 0 << "Compare Stones"
                             << "Absolute Black"
                             << "Category";
    QTest::newRow("Chinese") << 1 << "石材对比"
                             << "印度黑"
                             << "类别";
}

void TestCompareWindow::fourStonesInBothLanguages()
{
    QFETCH(int, language);
    QFETCH(QString, title);
    QFETCH(QString, firstName);
    QFETCH(QString, categoryLabel);
    LanguageFlag = language;
    TfrmCompare* w = openFour();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(w->grdCompare->columnCount(), 4);
    QCOMPARE(w->grdCompare->rowCount(), CompareTable::RowCount);
    QCOMPARE(w->grdCompare->horizontalHeaderItem(0)->text(), firstName);
    QCOMPARE(w->grdCompare->verticalHeaderItem(int(Row::Category))->text(), categoryLabel);
    QCOMPARE(cellText(*w, Row::EnglishName, 3), QStringLiteral("Black Onyx"));
    QCOMPARE(cellText(*w, Row::ChineseName, 3), QStringLiteral("黑玛瑙"));
    // The stone without test values shows the missing mark, never a number.
    for (Row row : {Row::Density, Row::WaterAbsorption, Row::CompressiveStrength, Row::FlexuralStrength}) {
        QVERIFY2(cellText(*w, row, 3).startsWith(CompareTable::missing()), qPrintable(cellText(*w, row, 3)));
        QVERIFY(!cellText(*w, row, 3).contains(QLatin1Char('0')));
        QCOMPARE(w->table().mark(row, 3), CompareMark::Unknown);
    }
    // The test values in SI units with their fitness: the fixture's granite and marbles meet their
    // standards where they have a value; the second stone lacks its absorption.
    const bool chinese = language == 1;
    const QString density = formatTestValue(TestMeasure::Density, 2700.0, chinese);
    QCOMPARE(cellText(*w, Row::Density, 0), density + QStringLiteral("  \u2713"));
    QCOMPARE(w->table().mark(Row::Density, 0), CompareMark::Meets);
    QCOMPARE(w->table().mark(Row::WaterAbsorption, 0), CompareMark::Meets);
    QCOMPARE(w->table().mark(Row::WaterAbsorption, 1), CompareMark::Unknown);
    QCOMPARE(cellText(*w, Row::WaterAbsorption, 1), QStringLiteral("\u2014  ?"));
    QCOMPARE(w->table().mark(Row::CompressiveStrength, 2), CompareMark::Meets);
    QVERIFY(w->table().differs(Row::Density)); // a value against a missing one
    QVERIFY(!w->table().differs(Row::Picture));
    const StoneTestValues granite = StoneTestValues::fromCatalogue(2.7, 0.12, 1800.0, 160.0);
    const FitnessReport report = StoneFitness::check(QStringLiteral("Granite"), granite);
    QCOMPARE(cellText(*w, Row::Verdicts, 0), report.lines(chinese).join(QLatin1Char('\n')));
    QVERIFY(!report.lines(chinese).isEmpty());
    QCOMPARE(cellText(*w, Row::Verdicts, 3), CompareTable::missing());
    // The chart: each stone's values as a percentage of its kind's minimum; nothing for the untested stone.
    auto* bars = qobject_cast<QBarSeries*>(w->chtTests->chart()->series().first());
    QVERIFY(bars);
    QCOMPARE(bars->count(), 4);
    QCOMPARE(bars->barSets()[0]->at(0), *report.percentOfMinimum(TestMeasure::Density));
    QVERIFY(bars->barSets()[0]->at(0) > 100);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(bars->barSets()[3]->at(i), 0.0);

    // Categories differ (granite, marble, onyx) and are highlighted; the usage is the same everywhere.
    QVERIFY(w->table().differs(Row::Category));
    QVERIFY(w->grdCompare->verticalHeaderItem(int(Row::Category))->font().bold());
    QCOMPARE(w->grdCompare->item(int(Row::Category), 0)->background().color(),
             w->grdCompare->item(int(Row::Category), 3)->background().color());
    QVERIFY(w->grdCompare->item(int(Row::Category), 0)->background().style() != Qt::NoBrush);
    QVERIFY(!w->table().differs(Row::Usage));
    QCOMPARE(w->grdCompare->item(int(Row::Usage), 0)->background().style(), Qt::NoBrush);
    QVERIFY(w->grdCompare->cellWidget(int(Row::Picture), 0));
    // The chart: one bar set per stone over the four measures, and the line of the minimum.
    QCOMPARE(w->chtTests->chart()->series().size(), 2);

    // The portal's counts: one call per stone and list, each cell filled with the market's number.
    QTRY_VERIFY_WITH_TIMEOUT(allCountsIn(*w), 15000);
    QCOMPARE(m_stones->portal().posts().size(), 12);
    for (int c = 0; c < 4; ++c) {
        const auto expected = marketCounts(m_stones->portalCatalogue(), FourStones[c]);
        QCOMPARE(cellText(*w, Row::Suppliers, c), QString::number(expected[0]));
        QCOMPARE(cellText(*w, Row::PriceLists, c), QString::number(expected[1]));
        QCOMPARE(cellText(*w, Row::BuyingLeads, c), QString::number(expected[2]));
    }
}

void TestCompareWindow::portalDownOrOffline_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("mark");
    QTest::newRow("portal down") << true << "Portal not reached";
    QTest::newRow("no connection") << false << "Offline";
}

void TestCompareWindow::portalDownOrOffline()
{
    QFETCH(bool, connected);
    QFETCH(QString, mark);
    m_world->setConnected(connected);
    PortalConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
    TfrmCompare* w = openFour();
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(allCountsIn(*w), 15000);
    for (int c = 0; c < 4; ++c) {
        for (Row row : {Row::Suppliers, Row::PriceLists, Row::BuyingLeads})
            QCOMPARE(cellText(*w, row, c), mark);
    }
    QVERIFY(!w->table().differs(Row::Suppliers));
    // Everything but the counts is there.
    QCOMPARE(cellText(*w, Row::Country, 0), QStringLiteral("India"));
    QCOMPARE(cellText(*w, Row::Usage, 2), QStringLiteral("Flooring"));
    QCOMPARE(m_stones->portal().posts().size(), 0);
}

void TestCompareWindow::countsArriveInAnyOrder()
{
    // The first six requests, whichever they are, answer late: the other six overtake them.
    PortalBehaviour late = PortalBehaviour::delayed(1500);
    late.times = 6;
    m_stones->portal().setBehaviour(ServicePath, late);
    TfrmCompare* w = openFour();
    QVERIFY(w);
    auto known = [w] {
        int n = 0;
        for (int c = 0; c < 4; ++c) {
            for (int list = 0; list < CompareTable::PortalListCount; ++list)
                n += w->table().count(c, CompareTable::PortalList(list)).state == PortalCount::State::Known;
        }
        return n;
    };
    QTRY_COMPARE_WITH_TIMEOUT(known(), 6, 10000);
    QVERIFY(!allCountsIn(*w));
    QVERIFY(w->pendingCalls() > 0);
    // The cells still waiting say so, beside the filled ones.
    int waitingCells = 0;
    for (int c = 0; c < 4; ++c) {
        for (Row row : {Row::Suppliers, Row::PriceLists, Row::BuyingLeads})
            waitingCells += cellText(*w, row, c) == QStringLiteral("Asking the portal…");
    }
    QCOMPARE(waitingCells, 6);
    QTRY_VERIFY_WITH_TIMEOUT(allCountsIn(*w), 15000);
    for (int c = 0; c < 4; ++c) {
        const auto expected = marketCounts(m_stones->portalCatalogue(), FourStones[c]);
        for (int list = 0; list < CompareTable::PortalListCount; ++list) {
            const PortalCount count = w->table().count(c, CompareTable::PortalList(list));
            QCOMPARE(count.state, PortalCount::State::Known);
            QCOMPARE(count.count, expected[list]);
        }
    }
    QCOMPARE(w->pendingCalls(), 0);
}

void TestCompareWindow::closingWhileCallsRun_data()
{
    QTest::addColumn<bool>("hang");
    QTest::newRow("portal never answers") << true;
    QTest::newRow("answers come after the close") << false;
}

void TestCompareWindow::closingWhileCallsRun()
{
    QFETCH(bool, hang);
    m_stones->portal().setBehaviour(ServicePath, hang ? PortalBehaviour::hangUp() : PortalBehaviour::delayed(800));
    TfrmCompare* w = openFour();
    QVERIFY(w);
    QTRY_VERIFY(m_stones->portal().server()); // the calls are on their way
    QCOMPARE(w->pendingCalls(), 12);
    QVERIFY(w->close()); // frees itself
    QTRY_VERIFY(m_window.isNull());
    // The calls end (aborted or answered) without reaching the freed window.
    QTRY_COMPARE_WITH_TIMEOUT(PortalCall::liveCount(), 0, 15000);
    if (!hang)
        QTest::qWait(300); // the late answers have come and gone
}

void TestCompareWindow::openingRules_data()
{
    using Ids = QVector<qint64>;
    QTest::addColumn<Ids>("ticked");
    QTest::addColumn<Ids>("listed");
    QTest::addColumn<int>("columns"); // 0: nothing opens
    QTest::addColumn<QString>("message");
    const QString few = QStringLiteral("Please tick two to four stones to compare, or add them with \"Compare\" in "
                                       "their product windows.");
    QTest::newRow("one ticked") << Ids{1} << Ids{} << 0 << few;
    QTest::newRow("five ticked") << Ids{1, 2, 3, 4, 5} << Ids{} << 0 << "Please tick at most four stones to compare.";
    QTest::newRow("a ticked stone the catalogue lacks") << Ids{1, 999} << Ids{} << 0 << few;
    QTest::newRow("none ticked, the list used") << Ids{} << Ids{7, 8, 9} << 3 << "";
    QTest::newRow("ticked beat the list") << Ids{2, 5} << Ids{7, 8, 9} << 2 << "";
    QTest::newRow("nothing at all") << Ids{} << Ids{} << 0 << few;
}

void TestCompareWindow::openingRules()
{
    QFETCH(QVector<qint64>, ticked);
    QFETCH(QVector<qint64>, listed);
    QFETCH(int, columns);
    QFETCH(QString, message);
    for (qint64 id : listed)
        CompareList::instance().add(id);
    m_window = TfrmCompare::open(nullptr, ticked);
    if (columns == 0) {
        QVERIFY(m_window.isNull());
        QCOMPARE(m_world->boxes().size(), 1);
        QCOMPARE(m_world->boxes().first().text, message);
        return;
    }
    QVERIFY(m_window);
    QVERIFY(m_world->boxes().isEmpty());
    QCOMPARE(m_window->table().columnCount(), columns);
    const QVector<qint64> expected = ticked.isEmpty() ? listed : ticked;
    for (int c = 0; c < columns; ++c)
        QCOMPARE(m_window->table().column(c).materialId, expected[c]);
}

void TestCompareWindow::compareListFromProductWindows()
{
    // Product windows one after another, each setting its stone aside; what the user is told.
    auto setAside = [this](qint64 id) {
        auto stone = CompareStones::read(id);
        if (!stone)
            return QStringLiteral("no stone %1").arg(id);
        TproductForm product;
        product.setAttribute(Qt::WA_DeleteOnClose, false);
        product.init(stone.get(), true);
        product.Timer1->stop();
        m_world->messageBoxes().clear();
        QTest::mouseClick(product.btnCompare, Qt::LeftButton);
        product.close();
        return m_world->boxes().size() == 1 ? m_world->boxes().first().text
                                            : QStringLiteral("%1 boxes").arg(m_world->boxes().size());
    };
    const QString added = QStringLiteral("The stone has been set aside for comparison (%1 of 4). \"Compare\" in the "
                                         "catalogue shows them side by side.");
    QCOMPARE(setAside(3), added.arg(1));
    QCOMPARE(setAside(3), QStringLiteral("The stone is set aside for comparison already (1 of 4)."));
    QCOMPARE(setAside(4), added.arg(2));
    QCOMPARE(setAside(5), added.arg(3));
    QCOMPARE(setAside(6), added.arg(4));
    QCOMPARE(setAside(7), QStringLiteral("Four stones are set aside for comparison already. Compare them with "
                                         "\"Compare\" in the catalogue first."));
    QCOMPARE(CompareList::instance().ids(), (QVector<qint64>{3, 4, 5, 6}));

    // The catalogue's "Compare" with no card ticked compares them.
    m_world->messageBoxes().clear();
    m_window = TfrmCompare::open(nullptr, {});
    QVERIFY(m_window);
    QCOMPARE(m_window->table().columnCount(), 4);
    QCOMPARE(m_window->table().column(0).materialId, 3);
    QCOMPARE(m_window->table().column(3).materialId, 6);
}

void TestCompareWindow::catalogueComparesTickedCards()
{
    TfrmNaturalStones catalogue;
    catalogue.setAttribute(Qt::WA_DeleteOnClose, false);
    catalogue.resize(960, 620);
    catalogue.GetControlText();
    catalogue.show();
    QTest::mouseClick(catalogue.sbSearch, Qt::LeftButton);
    ClientDataSet* page = catalogue.CardView_Search->dataSet();
    QVERIFY(page && page->recordCount() >= 3);
    const int selected = page->fieldIndex(QStringLiteral("Selected"));
    const int id = page->fieldIndex(QStringLiteral("MaterialID"));

    // Nothing ticked, nothing set aside.
    QTest::mouseClick(catalogue.btnCompare, Qt::LeftButton);
    QCOMPARE(m_world->boxes().size(), 1);
    QVERIFY(!catalogue.findChild<TfrmCompare*>());

    page->setValueAt(0, selected, 1);
    page->setValueAt(2, selected, 1);
    QTest::mouseClick(catalogue.btnCompare, Qt::LeftButton);
    m_window = catalogue.findChild<TfrmCompare*>();
    QVERIFY(m_window);
    QVERIFY(m_window->isWindow());
    QCOMPARE(m_window->table().columnCount(), 2);
    QCOMPARE(m_window->table().column(0).materialId, page->textAt(0, id).toLongLong());
    QCOMPARE(m_window->table().column(1).materialId, page->textAt(2, id).toLongLong());
    QCOMPARE(m_world->boxes().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(allCountsIn(*m_window), 15000);
}

void TestCompareWindow::myStonesReachesTheWindowThroughItsLink()
{
    connectFeatureLinks();
    FavouritesFixture::writeStones(3, 2); // stones 2, 3, 4 of the catalogue
    auto w = std::make_unique<TfrmMyStones>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    ClientDataSet* page = w->CardView_MyStone->dataSet();
    QVERIFY(page && page->recordCount() == 3);
    const int selected = page->fieldIndex(QStringLiteral("Selected"));
    page->setValueAt(1, selected, 1);
    page->setValueAt(2, selected, 1);
    QTest::mouseClick(w->sbMyStoneCompare, Qt::LeftButton);
    m_window = w->findChild<TfrmCompare*>();
    QVERIFY(m_window);
    QCOMPARE(m_window->table().columnCount(), 2);
    QCOMPARE(m_window->table().column(0).materialId, 3);
    QCOMPARE(m_window->table().column(1).materialId, 4);
    // The catalogue's record is shown, not the favourite's copy of it.
    QCOMPARE(m_window->table().column(0).englishName, QStringLiteral("Carrara White"));
    delete m_window;

    // One ticked: told, in the compare window's words.
    page->setValueAt(2, selected, 0);
    QTest::mouseClick(w->sbMyStoneCompare, Qt::LeftButton);
    QVERIFY(!w->findChild<TfrmCompare*>());
    QCOMPARE(m_world->boxes().size(), 1);
    QVERIFY(m_world->boxes().first().text.startsWith(QStringLiteral("Please tick two to four stones")));
}

void TestCompareWindow::saveAllAndCopy()
{
    m_world->setConnected(false);
    m_window = TfrmCompare::open(nullptr, {1, 3});
    QVERIFY(m_window);
    QTest::mouseClick(m_window->btnSaveAll, Qt::LeftButton);
    QCOMPARE(m_world->boxes().size(), 1);
    QCOMPARE(m_world->boxes().last().text, QStringLiteral("The stones have been added to My Stones."));
    QCOMPARE(FavouritesFixture::column(QStringLiteral("MyStone"), QStringLiteral("MaterialID")),
             (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    QTest::mouseClick(m_window->btnSaveAll, Qt::LeftButton);
    QCOMPARE(m_world->boxes().last().text, QStringLiteral("These stones are in My Stones already."));
    QCOMPARE(FavouritesFixture::column(QStringLiteral("MyStone"), QStringLiteral("MaterialID")).size(), 2);

    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(m_window->btnCopy, Qt::LeftButton);
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(copied, m_window->table().toTabSeparated());
    QVERIFY(copied.startsWith(QStringLiteral("English name\tAbsolute Black\tCarrara White\n")));
    QVERIFY(copied.contains(QStringLiteral("\nSuppliers\tOffline\tOffline\n")));
}

void TestCompareWindow::addingAColumn()
{
    m_window = TfrmCompare::open(nullptr, {1, 3});
    QVERIFY(m_window);
    QTRY_VERIFY_WITH_TIMEOUT(allCountsIn(*m_window), 15000);
    QCOMPARE(m_stones->portal().posts().size(), 6);
    const QString suppliers = cellText(*m_window, Row::Suppliers, 0);

    QVERIFY(m_window->addColumn(CompareStones::read(4)));
    QCOMPARE(m_window->grdCompare->columnCount(), 3);
    // The counts already in stay; only the new stone is asked.
    QCOMPARE(cellText(*m_window, Row::Suppliers, 0), suppliers);
    QTRY_VERIFY_WITH_TIMEOUT(allCountsIn(*m_window), 15000);
    QCOMPARE(m_stones->portal().posts().size(), 9);

    QVERIFY(!m_window->addColumn(CompareStones::read(3)));
    QCOMPARE(m_world->boxes().last().text, QStringLiteral("This stone is in the comparison already."));
    QVERIFY(m_window->addColumn(CompareStones::read(5)));
    QVERIFY(!m_window->addColumn(CompareStones::read(6)));
    QCOMPARE(m_world->boxes().last().text, QStringLiteral("The comparison already shows four stones."));
    QCOMPARE(m_window->table().columnCount(), 4);
}

void TestCompareWindow::fitsTheLeastWindowSize()
{
    LanguageFlag = 1; // the longer texts
    TfrmCompare* w = openFour();
    QVERIFY(w);
    w->resize(965, 688);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(w->minimumSizeHint().width() <= 965 && w->minimumSizeHint().height() <= 688);
    const QRect inside = w->rect();
    for (QWidget* part :
         QList<QWidget*>{w->grdCompare, w->chtTests, w->btnSaveAll, w->btnCopy, w->btnSubstitute, w->chkSameStandard}) {
        QVERIFY2(part->isVisible(), qPrintable(part->objectName()));
        const QRect shown(part->mapTo(w, QPoint(0, 0)), part->size());
        QVERIFY2(inside.contains(shown), qPrintable(part->objectName()));
        QVERIFY2(part->height() >= part->minimumSizeHint().height(), qPrintable(part->objectName()));
    }
    QVERIFY(w->grdCompare->height() >= 200);
    // Every row of the table shows without scrolling, the substitutes' panel beside the chart.
    QTRY_COMPARE(w->grdCompare->verticalScrollBar()->maximum(), 0);
    // The substitutes' panel shows beside the chart once a search found some.
    QVERIFY(!w->grpSubstitutes->isVisible());
    QVERIFY(w->chtTests->height() >= 170);
    for (QPushButton* button : {w->btnSaveAll, w->btnCopy})
        QVERIFY(button->width() >= button->fontMetrics().horizontalAdvance(button->text()));
}

void TestCompareWindow::substitutes()
{
    StoneNameIndex::instance().prepare();
    QVERIFY(StoneNameIndex::instance().waitUntilReady(60000));
    const auto stopIndex = qScopeGuard([] { StoneNameIndex::instance().stop(); });
    m_window = TfrmCompare::open(nullptr, {1, 3});
    QVERIFY(m_window);

    // Nothing chosen yet.
    m_window->btnAddSubstituteClick();
    QCOMPARE(m_world->boxes().last().text, QStringLiteral("Please choose a stone in the list first."));
    // Absolute Black against the other black granites: other countries first, then India's Black Galaxy.
    QTest::mouseClick(m_window->btnSubstitute, Qt::LeftButton);
    QCOMPARE(m_window->substitutes(), (QVector<qint64>{6, 11, 2}));
    QCOMPARE(m_window->lstSubstitutes->count(), 3);
    QVERIFY(m_window->grpSubstitutes->isVisible());
    QVERIFY(m_window->lstSubstitutes->item(0)->text().startsWith(QStringLiteral("G654 Padang Dark")));
    // Meeting the same standard: G654 has no absorption, so whether it meets is not known.
    m_window->chkSameStandard->setChecked(true);
    QCOMPARE(m_window->substitutes(), (QVector<qint64>{11, 2}));

    // The first one as a column: asked of the portal like the others.
    m_window->lstSubstitutes->setCurrentRow(0);
    QTest::mouseClick(m_window->btnAddSubstitute, Qt::LeftButton);
    QCOMPARE(m_window->table().columnCount(), 3);
    QCOMPARE(m_window->table().column(2).materialId, 11);
    QTRY_VERIFY_WITH_TIMEOUT(allCountsIn(*m_window), 15000);

    // The second one's product window, over the compare window.
    m_window->lstSubstitutes->setCurrentRow(1);
    QTest::mouseClick(m_window->btnOpenSubstitute, Qt::LeftButton);
    auto* product = m_window->findChild<TproductForm*>();
    QVERIFY(product);
    QVERIFY(product->isVisible());
    QCOMPARE(product->ls_MaterialID, QStringLiteral("2"));
    QCOMPARE(product->windowModality(), Qt::ApplicationModal);
    product->Timer1->stop();
    product->close();
}

void TestCompareWindow::noSubstitute()
{
    StoneNameIndex::instance().prepare();
    QVERIFY(StoneNameIndex::instance().waitUntilReady(60000));
    const auto stopIndex = qScopeGuard([] { StoneNameIndex::instance().stop(); });
    // The only onyx of the catalogue first.
    m_window = TfrmCompare::open(nullptr, {12, 1});
    QVERIFY(m_window);
    QTest::mouseClick(m_window->btnSubstitute, Qt::LeftButton);
    QVERIFY(m_window->substitutes().isEmpty());
    QCOMPARE(m_window->lstSubstitutes->count(), 0);
    QVERIFY(!m_window->grpSubstitutes->isVisible());
    QCOMPARE(m_world->boxes().last().text, QStringLiteral("No substitute was found in the catalogue."));
}

QTEST_MAIN(TestCompareWindow)
#include "TestCompareWindow.moc"
