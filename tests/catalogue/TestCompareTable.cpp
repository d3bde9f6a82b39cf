#include "DataSets.h"

#include "catalogue/CompareList.h"
#include "catalogue/CompareSelection.h"
#include "catalogue/CompareTable.h"

#include <QTest>

namespace {
// The texts of the tests: the key itself, so a test sees which text was chosen.
QString keyText(const QString& key)
{
    return QLatin1Char('<') + key + QLatin1Char('>');
}

CompareColumn granite()
{
    CompareColumn stone;
    stone.materialId = 13;
    stone.englishName = QStringLiteral("Chef's Grey");
    stone.chineseName = QStringLiteral("厨师灰");
    stone.category = QStringLiteral("Granite");
    stone.colour = QStringLiteral("Grey");
    stone.country = QStringLiteral("China");
    stone.usage = QStringLiteral("Flooring");
    stone.testTexts = {QStringLiteral("2,700 kg/m³"), QStringLiteral("0.20 %"), QStringLiteral("177 MPa"),
                       QStringLiteral("15.7 MPa")};
    stone.testValues = {2700.0, 0.2, 176.5, 15.7};
    stone.marks = {CompareMark::Meets, CompareMark::Meets, CompareMark::Meets, CompareMark::Meets};
    stone.verdicts = {QStringLiteral("Meets ASTM C615")};
    return stone;
}

// A stone the catalogue holds no test value or usage for.
CompareColumn untested()
{
    CompareColumn stone;
    stone.materialId = 21;
    stone.englishName = QStringLiteral("Nero Marquina");
    stone.category = QStringLiteral("Marble");
    stone.colour = QStringLiteral("grey"); // the same colour as granite() but for the letter case
    stone.country = QStringLiteral("Spain");
    return stone;
}
} // namespace

class TestCompareTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingValuesReadAsTheMissingMark();
    void differences_data();
    void differences();
    void portalCountsDifferOnlyOnceAllAreKnown();
    void countTextsByState_data();
    void countTextsByState();
    void tabSeparatedCopy();
    void tabSeparatedCellsStayOneCellAndNoFormula();
    void tickedIds();
    void choice_data();
    void choice();
    void compareListKeepsFourAndRefusesTheFifth();
};

void TestCompareTable::missingValuesReadAsTheMissingMark()
{
    const CompareTable table({granite(), untested()}, keyText);
    const CompareTable::Row rows[] = {CompareTable::Row::ChineseName,
                                      CompareTable::Row::Usage,
                                      CompareTable::Row::Density,
                                      CompareTable::Row::WaterAbsorption,
                                      CompareTable::Row::CompressiveStrength,
                                      CompareTable::Row::FlexuralStrength,
                                      CompareTable::Row::Verdicts};
    for (CompareTable::Row row : rows) {
        QCOMPARE(table.cell(row, 1), QStringLiteral("\u2014"));
        QVERIFY(table.cell(row, 0) != CompareTable::missing());
    }
    QCOMPARE(table.cell(CompareTable::Row::Density, 0), QStringLiteral("2,700 kg/m³"));
    QCOMPARE(table.mark(CompareTable::Row::Density, 0), CompareMark::Meets);
    QCOMPARE(table.mark(CompareTable::Row::Density, 1), CompareMark::Unknown);
    QCOMPARE(table.markText(CompareMark::Below), QStringLiteral("<MarkBelow>"));
    // Rows that are no test value carry no mark.
    QCOMPARE(table.mark(CompareTable::Row::Country, 0), CompareMark::Unknown);
    // A text of blanks is as missing as no text.
    CompareColumn blank = untested();
    blank.usage = QStringLiteral("   ");
    QCOMPARE(CompareTable({blank}, keyText).cell(CompareTable::Row::Usage, 0), CompareTable::missing());
}

void TestCompareTable::differences_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("differs");
    QTest::newRow("picture never") << int(CompareTable::Row::Picture) << false;
    QTest::newRow("names") << int(CompareTable::Row::EnglishName) << true;
    QTest::newRow("category") << int(CompareTable::Row::Category) << true;
    QTest::newRow("colour, letter case aside") << int(CompareTable::Row::Colour) << false;
    QTest::newRow("a value against a missing one") << int(CompareTable::Row::Density) << true;
    QTest::newRow("missing on both sides") << int(CompareTable::Row::ChineseName) << false;
    QTest::newRow("same value") << int(CompareTable::Row::WaterAbsorption) << false;
    QTest::newRow("other value") << int(CompareTable::Row::CompressiveStrength) << true;
}

void TestCompareTable::differences()
{
    QFETCH(int, row);
    QFETCH(bool, differs);
    CompareColumn first = granite();
    first.colour = QStringLiteral("Grey");
    first.chineseName.clear();
    CompareColumn second = granite();
    second.materialId = 14;
    second.englishName = QStringLiteral("Tarn Grey");
    second.category = QStringLiteral("Marble");
    second.colour = QStringLiteral("GREY");
    second.chineseName.clear();
    second.testTexts[CompareColumn::Density].clear();
    second.testValues[CompareColumn::Density].reset();
    second.testTexts[CompareColumn::CompressiveStrength] = QStringLiteral("90 MPa");
    const CompareTable table({first, second}, keyText);
    QCOMPARE(table.differs(CompareTable::Row(row)), differs);
    // One stone alone differs from nothing.
    QVERIFY(!CompareTable({first}, keyText).differs(CompareTable::Row(row)));
}

void TestCompareTable::portalCountsDifferOnlyOnceAllAreKnown()
{
    CompareTable table({granite(), untested(), granite()}, keyText);
    const auto suppliers = CompareTable::SupplierList;
    QVERIFY(!table.differs(CompareTable::Row::Suppliers));
    table.setCount(0, suppliers, {PortalCount::State::Known, 3});
    table.setCount(1, suppliers, {PortalCount::State::Known, 5});
    QVERIFY(!table.differs(CompareTable::Row::Suppliers)); // the third is still asked
    table.setCount(2, suppliers, {PortalCount::State::Failed, 0});
    QVERIFY(!table.differs(CompareTable::Row::Suppliers));
    table.setCount(2, suppliers, {PortalCount::State::Known, 3});
    QVERIFY(table.differs(CompareTable::Row::Suppliers));
    table.setCount(1, suppliers, {PortalCount::State::Known, 3});
    QVERIFY(!table.differs(CompareTable::Row::Suppliers));
    // Every list has its own row.
    QCOMPARE(table.cell(CompareTable::Row::PriceLists, 0), QStringLiteral("<CountWaiting>"));
    table.setCount(0, CompareTable::BuyLeadList, {PortalCount::State::Known, 0});
    QCOMPARE(table.cell(CompareTable::Row::BuyingLeads, 0), QStringLiteral("0"));
    QCOMPARE(table.cell(CompareTable::Row::Suppliers, 0), QStringLiteral("3"));
    // Out of range is ignored.
    table.setCount(7, suppliers, {PortalCount::State::Known, 9});
    QCOMPARE(table.columnCount(), 3);
}

void TestCompareTable::countTextsByState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("waiting") << int(PortalCount::State::Waiting) << 0 << "<CountWaiting>";
    QTest::newRow("known") << int(PortalCount::State::Known) << 12 << "12";
    QTest::newRow("known, none") << int(PortalCount::State::Known) << 0 << "0";
    QTest::newRow("failed") << int(PortalCount::State::Failed) << 0 << "<CountFailed>";
    QTest::newRow("offline") << int(PortalCount::State::Offline) << 0 << "<CountOffline>";
}

void TestCompareTable::countTextsByState()
{
    QFETCH(int, state);
    QFETCH(int, count);
    QFETCH(QString, text);
    CompareTable table({granite()}, keyText);
    table.setCount(0, CompareTable::PriceList, {PortalCount::State(state), count});
    QCOMPARE(table.cell(CompareTable::Row::PriceLists, 0), text);
    QCOMPARE(table.count(0, CompareTable::PriceList).state, PortalCount::State(state));
}

void TestCompareTable::tabSeparatedCopy()
{
    CompareColumn second = untested();
    second.verdicts = {QStringLiteral("Meets ASTM C503"), QStringLiteral("Absorption above the limit")};
    CompareTable table({granite(), second}, keyText);
    table.setCount(0, CompareTable::SupplierList, {PortalCount::State::Known, 4});
    table.setCount(1, CompareTable::SupplierList, {PortalCount::State::Failed, 0});
    const QString expected =
        QStringLiteral("<RowEnglishName>\tChef's Grey\tNero Marquina\n"
                       "<RowChineseName>\t厨师灰\t—\n"
                       "<RowCategory>\tGranite\tMarble\n"
                       "<RowColour>\tGrey\tgrey\n"
                       "<RowCountry>\tChina\tSpain\n"
                       "<RowUsage>\tFlooring\t—\n"
                       "<RowDensity>\t2,700 kg/m³\t—\n"
                       "<RowWaterAbsorption>\t0.20 %\t—\n"
                       "<RowCompressiveStrength>\t177 MPa\t—\n"
                       "<RowFlexuralStrength>\t15.7 MPa\t—\n"
                       "<RowSuppliers>\t4\t<CountFailed>\n"
                       "<RowPriceLists>\t<CountWaiting>\t<CountWaiting>\n"
                       "<RowBuyingLeads>\t<CountWaiting>\t<CountWaiting>\n"
                       "<RowVerdicts>\tMeets ASTM C615\tMeets ASTM C503; Absorption above the limit\n");
    QCOMPARE(table.toTabSeparated(), expected);
}

void TestCompareTable::tabSeparatedCellsStayOneCellAndNoFormula()
{
    CompareColumn odd = untested();
    odd.englishName = QStringLiteral("=HYPERLINK(\"http://x\")");
    odd.usage = QStringLiteral("Walls\tand\r\nfloors\nand steps");
    odd.country = QStringLiteral("+Spain");
    odd.colour = QStringLiteral("@grey");
    odd.category = QStringLiteral("-Marble");
    const QStringList lines = CompareTable({odd}, keyText).toTabSeparated().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), CompareTable::RowCount); // the rows but the picture, and the end of the last line
    QVERIFY(lines.last().isEmpty());
    for (int i = 0; i + 1 < lines.size(); ++i)
        QCOMPARE(lines[i].count(QLatin1Char('\t')), 1);
    QCOMPARE(lines[0], QStringLiteral("<RowEnglishName>\t'=HYPERLINK(\"http://x\")"));
    QCOMPARE(lines[2], QStringLiteral("<RowCategory>\t'-Marble"));
    QCOMPARE(lines[3], QStringLiteral("<RowColour>\t'@grey"));
    QCOMPARE(lines[4], QStringLiteral("<RowCountry>\t'+Spain"));
    QCOMPARE(lines[5], QStringLiteral("<RowUsage>\tWalls and floors and steps"));
}

void TestCompareTable::tickedIds()
{
    // MaterialID, Selected; the page as a card view holds it.
    auto page = table({QStringLiteral("MaterialID"), QStringLiteral("Selected")},
                      {{"13", "1"}, {"14", "0"}, {"15", ""}, {" 21 ", "1"}, {"{bad}", "1"}, {"13", "1"}, {"9", "1"}});
    QCOMPARE(CompareSelection::tickedIds(page.get()), (QVector<qint64>{13, 21, 9}));
    QVERIFY(CompareSelection::tickedIds(nullptr).isEmpty());
    auto noTicks = table({QStringLiteral("MaterialID")}, {{"13"}, {"14"}});
    QVERIFY(CompareSelection::tickedIds(noTicks.get()).isEmpty());
}

void TestCompareTable::choice_data()
{
    using Ids = QVector<qint64>;
    QTest::addColumn<Ids>("ticked");
    QTest::addColumn<Ids>("listed");
    QTest::addColumn<Ids>("compared");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("message");
    const int ready = int(CompareSelection::Verdict::Ready);
    const int few = int(CompareSelection::Verdict::TooFew);
    const int many = int(CompareSelection::Verdict::TooMany);
    QTest::newRow("nothing") << Ids{} << Ids{} << Ids{} << few << "CompareTooFew";
    QTest::newRow("one ticked") << Ids{3} << Ids{} << Ids{3} << few << "CompareTooFew";
    QTest::newRow("one ticked beats a full list") << Ids{3} << Ids{5, 6, 7} << Ids{3} << few << "CompareTooFew";
    QTest::newRow("two ticked") << Ids{3, 4} << Ids{5, 6, 7} << Ids{3, 4} << ready << "";
    QTest::newRow("four ticked") << Ids{1, 2, 3, 4} << Ids{} << Ids{1, 2, 3, 4} << ready << "";
    QTest::newRow("five ticked") << Ids{1, 2, 3, 4, 5} << Ids{} << Ids{1, 2, 3, 4, 5} << many << "CompareTooMany";
    QTest::newRow("none ticked, list of three") << Ids{} << Ids{7, 5, 6} << Ids{7, 5, 6} << ready << "";
    QTest::newRow("none ticked, list of one") << Ids{} << Ids{7} << Ids{7} << few << "CompareTooFew";
}

void TestCompareTable::choice()
{
    QFETCH(QVector<qint64>, ticked);
    QFETCH(QVector<qint64>, listed);
    QFETCH(QVector<qint64>, compared);
    QFETCH(int, verdict);
    QFETCH(QString, message);
    const CompareSelection::Choice choice = CompareSelection::choose(ticked, listed);
    QCOMPARE(choice.ids, compared);
    QCOMPARE(int(choice.verdict), verdict);
    QCOMPARE(choice.messageKey(), message);
}

void TestCompareTable::compareListKeepsFourAndRefusesTheFifth()
{
    CompareList list;
    QCOMPARE(list.add(13), CompareList::Added::Added);
    QCOMPARE(list.add(13), CompareList::Added::AlreadyListed);
    QCOMPARE(list.add(14), CompareList::Added::Added);
    QCOMPARE(list.add(15), CompareList::Added::Added);
    QCOMPARE(list.add(16), CompareList::Added::Added);
    QCOMPARE(list.add(17), CompareList::Added::Full);
    QCOMPARE(list.ids(), (QVector<qint64>{13, 14, 15, 16})); // the oldest stays: the user chose it
    QCOMPARE(list.add(14), CompareList::Added::AlreadyListed);
    QVERIFY(list.remove(14));
    QVERIFY(!list.remove(14));
    QCOMPARE(list.add(17), CompareList::Added::Added);
    QCOMPARE(list.ids(), (QVector<qint64>{13, 15, 16, 17}));
    list.clear();
    QVERIFY(list.ids().isEmpty());
    // The product windows share one list for the whole run.
    QCOMPARE(&CompareList::instance(), &CompareList::instance());
}

QTEST_GUILESS_MAIN(TestCompareTable)
#include "TestCompareTable.moc"
