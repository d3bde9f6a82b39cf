// The stones' test values against the standards of their kind: how the
// catalogue's values are read, each limit at, just inside and just outside,
// the unit conversions, and the verdict texts in both languages.

#include "choice/StoneFitness.h"
#include "choice/StoneTestValues.h"
#include "dovra/StoneNumber.h"
#include "platform/ClientDataSet.h"

#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(TestMeasure)
Q_DECLARE_METATYPE(Fitness)

namespace {

constexpr double kKgf = 0.0980665; // MPa in one kgf/cm²

// The limits every stone kind must carry, written out here on their own.
struct Expected
{
    const char* category;
    int verdict; // place of the class among the kind's verdicts
    const char* standard;
    const char* use;
    TestMeasure measure;
    double limit; // SI
    bool isMaximum;
};

const Expected kLimits[] = {
    {"Granite", 0, "ASTM C615", "exterior use", TestMeasure::WaterAbsorption, 0.40, true},
    {"Granite", 0, "ASTM C615", "exterior use", TestMeasure::Density, 2560, false},
    {"Granite", 0, "ASTM C615", "exterior use", TestMeasure::CompressiveStrength, 131, false},
    {"Granite", 0, "ASTM C615", "exterior use", TestMeasure::FlexuralStrength, 10.34, false},
    {"Marble", 0, "ASTM C503", "calcite marble", TestMeasure::WaterAbsorption, 0.20, true},
    {"Marble", 0, "ASTM C503", "calcite marble", TestMeasure::Density, 2595, false},
    {"Marble", 0, "ASTM C503", "calcite marble", TestMeasure::CompressiveStrength, 52, false},
    {"Marble", 0, "ASTM C503", "calcite marble", TestMeasure::FlexuralStrength, 6.89, false},
    {"Limestone", 0, "ASTM C568", "high-density limestone", TestMeasure::WaterAbsorption, 3.0, true},
    {"Limestone", 0, "ASTM C568", "high-density limestone", TestMeasure::Density, 2560, false},
    {"Limestone", 0, "ASTM C568", "high-density limestone", TestMeasure::CompressiveStrength, 55, false},
    {"Limestone", 0, "ASTM C568", "high-density limestone", TestMeasure::FlexuralStrength, 6.89, false},
    {"Limestone", 1, "ASTM C568", "medium-density limestone", TestMeasure::WaterAbsorption, 7.5, true},
    {"Limestone", 1, "ASTM C568", "medium-density limestone", TestMeasure::Density, 2160, false},
    {"Limestone", 1, "ASTM C568", "medium-density limestone", TestMeasure::CompressiveStrength, 28, false},
    {"Limestone", 1, "ASTM C568", "medium-density limestone", TestMeasure::FlexuralStrength, 3.45, false},
    {"Limestone", 2, "ASTM C568", "low-density limestone", TestMeasure::WaterAbsorption, 12.0, true},
    {"Limestone", 2, "ASTM C568", "low-density limestone", TestMeasure::Density, 1760, false},
    {"Limestone", 2, "ASTM C568", "low-density limestone", TestMeasure::CompressiveStrength, 12, false},
    {"Limestone", 2, "ASTM C568", "low-density limestone", TestMeasure::FlexuralStrength, 2.76, false},
    {"Quartzite", 0, "ASTM C616", "quartzite (type III)", TestMeasure::WaterAbsorption, 1.0, true},
    {"Quartzite", 0, "ASTM C616", "quartzite (type III)", TestMeasure::Density, 2560, false},
    {"Quartzite", 0, "ASTM C616", "quartzite (type III)", TestMeasure::CompressiveStrength, 138, false},
    {"Quartzite", 0, "ASTM C616", "quartzite (type III)", TestMeasure::FlexuralStrength, 13.79, false},
    {"Sandstone", 0, "ASTM C616", "sandstone (type I)", TestMeasure::WaterAbsorption, 8.0, true},
    {"Sandstone", 0, "ASTM C616", "sandstone (type I)", TestMeasure::Density, 2000, false},
    {"Sandstone", 0, "ASTM C616", "sandstone (type I)", TestMeasure::CompressiveStrength, 28, false},
    {"Sandstone", 0, "ASTM C616", "sandstone (type I)", TestMeasure::FlexuralStrength, 2.41, false},
    {"Sandstone", 1, "ASTM C616", "quartzitic sandstone (type II)", TestMeasure::WaterAbsorption, 3.0, true},
    {"Sandstone", 1, "ASTM C616", "quartzitic sandstone (type II)", TestMeasure::Density, 2400, false},
    {"Sandstone", 1, "ASTM C616", "quartzitic sandstone (type II)", TestMeasure::CompressiveStrength, 69, false},
    {"Sandstone", 1, "ASTM C616", "quartzitic sandstone (type II)", TestMeasure::FlexuralStrength, 6.89, false},
    {"Slate", 0, "ASTM C629", "exterior use", TestMeasure::WaterAbsorption, 0.25, true},
    {"Slate", 0, "ASTM C629", "exterior use", TestMeasure::FlexuralStrength, 62.1, false},
    {"Slate", 1, "ASTM C629", "interior use", TestMeasure::WaterAbsorption, 0.45, true},
    {"Slate", 1, "ASTM C629", "interior use", TestMeasure::FlexuralStrength, 49.6, false},
    {"Travertine", 0, "ASTM C1527", "exterior use", TestMeasure::WaterAbsorption, 2.5, true},
    {"Travertine", 0, "ASTM C1527", "exterior use", TestMeasure::Density, 2305, false},
    {"Travertine", 0, "ASTM C1527", "exterior use", TestMeasure::CompressiveStrength, 52, false},
    {"Travertine", 0, "ASTM C1527", "exterior use", TestMeasure::FlexuralStrength, 6.9, false},
    {"Travertine", 1, "ASTM C1527", "interior use", TestMeasure::WaterAbsorption, 2.5, true},
    {"Travertine", 1, "ASTM C1527", "interior use", TestMeasure::Density, 2305, false},
    {"Travertine", 1, "ASTM C1527", "interior use", TestMeasure::CompressiveStrength, 34.5, false},
    {"Travertine", 1, "ASTM C1527", "interior use", TestMeasure::FlexuralStrength, 4.8, false},
};

// The SI value in the catalogue's unit, as a stored number.
double inCatalogueUnits(TestMeasure measure, double si)
{
    switch (measure) {
    case TestMeasure::Density:
        return si / 1000.0;
    case TestMeasure::WaterAbsorption:
        return si;
    case TestMeasure::CompressiveStrength:
    case TestMeasure::FlexuralStrength:
        return si / kKgf;
    }
    return si;
}

// Values that meet every class of every kind, in catalogue units.
StoneTestValues excellent()
{
    return StoneTestValues::fromCatalogue(2.9, 0.05, 2000.0, 800.0);
}

StoneTestValues with(StoneTestValues values, TestMeasure measure, std::optional<double> si)
{
    switch (measure) {
    case TestMeasure::Density:
        values.density = si;
        break;
    case TestMeasure::WaterAbsorption:
        values.waterAbsorption = si;
        break;
    case TestMeasure::CompressiveStrength:
        values.compressiveStrength = si;
        break;
    case TestMeasure::FlexuralStrength:
        values.flexuralStrength = si;
        break;
    }
    return values;
}

} // namespace

class TestStoneFitness : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsCatalogueValues_data();
    void readsCatalogueValues();
    void convertsUnits();
    void fromRecordReadsFieldsByName();
    void colourFamilies_data();
    void colourFamilies();
    void eachLimit_data();
    void eachLimit();
    void everyKindHasItsClasses_data();
    void everyKindHasItsClasses();
    void overallAndMainStandard();
    void percentOfMinimum();
    void uncoveredCategory();
    void verdictTexts_data();
    void verdictTexts();
    void formatsValues_data();
    void formatsValues();
};

void TestStoneFitness::readsCatalogueValues_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("measure");
    QTest::addColumn<QVariant>("expected"); // double, or invalid for unknown

    const int density = int(StoneNumber::Measure::Density);
    const int absorption = int(StoneNumber::Measure::WaterAbsorption);
    const int compressive = int(StoneNumber::Measure::CompressiveStrength);
    QTest::newRow("number") << QVariant(2.65) << density << QVariant(2.65);
    QTest::newRow("integer") << QVariant(qlonglong(1500)) << compressive << QVariant(1500.0);
    QTest::newRow("text") << QVariant(QStringLiteral("0.35")) << absorption << QVariant(0.35);
    QTest::newRow("comma decimal") << QVariant(QStringLiteral("0,35")) << absorption << QVariant(0.35);
    QTest::newRow("spaces around") << QVariant(QStringLiteral(" 2,7 ")) << density << QVariant(2.7);
    QTest::newRow("zero") << QVariant(0.0) << absorption << QVariant(0.0);
    QTest::newRow("null") << QVariant() << density << QVariant();
    QTest::newRow("empty") << QVariant(QString()) << density << QVariant();
    QTest::newRow("blank") << QVariant(QStringLiteral("   ")) << density << QVariant();
    QTest::newRow("N/A") << QVariant(QStringLiteral("N/A")) << density << QVariant();
    QTest::newRow("words") << QVariant(QStringLiteral("about 2.6")) << density << QVariant();
    QTest::newRow("thousands comma") << QVariant(QStringLiteral("1,500.5")) << compressive << QVariant();
    QTest::newRow("two commas") << QVariant(QStringLiteral("1,5,0")) << compressive << QVariant();
    QTest::newRow("negative") << QVariant(-0.1) << absorption << QVariant();
    QTest::newRow("negative text") << QVariant(QStringLiteral("-1500")) << compressive << QVariant();
    QTest::newRow("density at 4") << QVariant(4.0) << density << QVariant(4.0);
    QTest::newRow("density above 4") << QVariant(4.01) << density << QVariant();
    QTest::newRow("density in kg/m3") << QVariant(2650.0) << density << QVariant();
    QTest::newRow("absorption at 50") << QVariant(50.0) << absorption << QVariant(50.0);
    QTest::newRow("absorption above 50") << QVariant(QStringLiteral("50,5")) << absorption << QVariant();
    QTest::newRow("large strength") << QVariant(4000.0) << compressive << QVariant(4000.0);
}

void TestStoneFitness::readsCatalogueValues()
{
    QFETCH(QVariant, stored);
    QFETCH(int, measure);
    QFETCH(QVariant, expected);
    const std::optional<double> value = StoneNumber::catalogueValue(StoneNumber::Measure(measure), stored);
    if (!expected.isValid()) {
        QVERIFY2(!value, qPrintable(QString::number(value.value_or(0))));
        return;
    }
    QVERIFY(value);
    QCOMPARE(*value, expected.toDouble());
}

void TestStoneFitness::convertsUnits()
{
    const StoneTestValues v = StoneTestValues::fromCatalogue(QStringLiteral("2,65"), QStringLiteral("0.35"),
                                                             QVariant(1336.0), QStringLiteral("105,4"));
    QVERIFY(v.density && v.waterAbsorption && v.compressiveStrength && v.flexuralStrength);
    QCOMPARE(*v.density, 2650.0);
    QCOMPARE(*v.waterAbsorption, 0.35);
    QVERIFY(std::abs(*v.compressiveStrength - 1336.0 * kKgf) < 1e-9);
    QVERIFY(std::abs(*v.flexuralStrength - 105.4 * kKgf) < 1e-9);
    QCOMPARE(v.value(TestMeasure::Density), v.density);
    QCOMPARE(v.value(TestMeasure::FlexuralStrength), v.flexuralStrength);

    // Unknown stays unknown, never 0.
    const StoneTestValues none = StoneTestValues::fromCatalogue(QStringLiteral("N/A"), QString(), QVariant(), -3.0);
    QVERIFY(!none.density && !none.waterAbsorption && !none.compressiveStrength && !none.flexuralStrength);
}

void TestStoneFitness::fromRecordReadsFieldsByName()
{
    ClientDataSet stones;
    // Other fields first and in another order than the catalogue's: the fields are found by name.
    stones.addField(QStringLiteral("FlexuralStrength_kg"), FieldType::String, 20);
    stones.addField(QStringLiteral("MaterialName"), FieldType::String, 50);
    stones.addField(QStringLiteral("WaterBbsorption"), FieldType::String, 20);
    stones.addField(QStringLiteral("Density"), FieldType::Float);
    stones.createDataSet();
    stones.append();
    stones.setValue(QStringLiteral("FlexuralStrength_kg"), QStringLiteral("150"));
    stones.setValue(QStringLiteral("MaterialName"), QStringLiteral("Test Grey"));
    stones.setValue(QStringLiteral("WaterBbsorption"), QStringLiteral("0,2"));
    stones.setValue(QStringLiteral("Density"), 2.7);
    stones.post();
    const StoneTestValues v = StoneTestValues::fromRecord(stones);
    QCOMPARE(v.density, std::optional<double>(2700.0));
    QCOMPARE(v.waterAbsorption, std::optional<double>(0.2));
    QVERIFY(!v.compressiveStrength); // no such field
    QVERIFY(v.flexuralStrength && std::abs(*v.flexuralStrength - 150 * kKgf) < 1e-9);

    ClientDataSet empty;
    empty.addField(QStringLiteral("Density"), FieldType::Float);
    empty.createDataSet();
    QVERIFY(!StoneTestValues::fromRecord(empty).density);
}

void TestStoneFitness::colourFamilies_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::newRow("plain") << "Grey"
                           << "grey";
    QTest::newRow("american spelling") << "Gray"
                                       << "grey";
    QTest::newRow("shade") << "Dark Grey"
                           << "grey";
    QTest::newRow("letter case") << "BLACK"
                                 << "black";
    QTest::newRow("last word wins") << "Pinkish Grey"
                                    << "grey";
    QTest::newRow("gold is yellow") << "Gold"
                                    << "yellow";
    QTest::newRow("multicolour") << "Multicolor"
                                 << "multicolour";
    QTest::newRow("cream is beige") << "Cream"
                                    << "beige";
    QTest::newRow("unknown word kept") << " Azure "
                                       << "azure";
    QTest::newRow("empty") << ""
                           << "";
}

void TestStoneFitness::colourFamilies()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    QCOMPARE(StoneNumber::colourFamily(name), family);
}

void TestStoneFitness::eachLimit_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<TestMeasure>("measure");
    QTest::addColumn<double>("stored"); // catalogue units
    QTest::addColumn<Fitness>("expected");
    QTest::addColumn<double>("limit");
    QTest::addColumn<bool>("isMaximum");

    for (const Expected& e : kLimits) {
        const double at = inCatalogueUnits(e.measure, e.limit);
        // A step the catalogue's own precision shows: 0.01 % of the limit.
        const double step = at * 1e-4;
        const double worse = e.isMaximum ? at + step : at - step;
        const double better = e.isMaximum ? at - step : at + step;
        const QString name =
            QStringLiteral("%1 %2 %3").arg(QLatin1String(e.category)).arg(e.verdict).arg(int(e.measure));
        QTest::newRow(qPrintable(name + QStringLiteral(" at")))
            << e.category << e.verdict << e.measure << at << Fitness::Meets << e.limit << e.isMaximum;
        QTest::newRow(qPrintable(name + QStringLiteral(" better")))
            << e.category << e.verdict << e.measure << better << Fitness::Meets << e.limit << e.isMaximum;
        QTest::newRow(qPrintable(name + QStringLiteral(" worse")))
            << e.category << e.verdict << e.measure << worse << Fitness::Below << e.limit << e.isMaximum;
    }
}

void TestStoneFitness::eachLimit()
{
    QFETCH(QString, category);
    QFETCH(int, verdict);
    QFETCH(TestMeasure, measure);
    QFETCH(double, stored);
    QFETCH(Fitness, expected);
    QFETCH(double, limit);
    QFETCH(bool, isMaximum);

    // Stored as the catalogue stores it, converted on the way in.
    const QVariant raw(stored);
    const StoneTestValues read =
        StoneTestValues::fromCatalogue(measure == TestMeasure::Density ? raw : QVariant(2.9),
                                       measure == TestMeasure::WaterAbsorption ? raw : QVariant(0.05),
                                       measure == TestMeasure::CompressiveStrength ? raw : QVariant(2000.0),
                                       measure == TestMeasure::FlexuralStrength ? raw : QVariant(800.0));
    const FitnessReport report = StoneFitness::check(category, read);
    QVERIFY(verdict < report.verdicts.size());
    const StandardVerdict& v = report.verdicts[verdict];
    const MeasureCheck* check = nullptr;
    for (const MeasureCheck& c : v.checks) {
        if (c.measure == measure)
            check = &c;
    }
    QVERIFY(check);
    QCOMPARE(check->limit, limit);
    QCOMPARE(check->limitIsMaximum, isMaximum);
    QCOMPARE(check->fitness, expected);
    QCOMPARE(v.overall, expected); // every other value is excellent
    if (verdict == 0)
        QCOMPARE(report.of(measure), expected);
}

void TestStoneFitness::everyKindHasItsClasses_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("classes"); // standard: use, in order
    QTest::newRow("granite") << "Granite" << QStringList{"ASTM C615: exterior use"};
    QTest::newRow("letter case") << "GRANITE" << QStringList{"ASTM C615: exterior use"};
    QTest::newRow("marble") << "Marble" << QStringList{"ASTM C503: calcite marble"};
    QTest::newRow("limestone") << "Limestone"
                               << QStringList{"ASTM C568: high-density limestone",
                                              "ASTM C568: medium-density limestone",
                                              "ASTM C568: low-density limestone"};
    QTest::newRow("quartzite") << "Quartzite"
                               << QStringList{"ASTM C616: quartzite (type III)",
                                              "ASTM C616: quartzitic sandstone (type II)"};
    QTest::newRow("sandstone") << "Sandstone"
                               << QStringList{"ASTM C616: sandstone (type I)",
                                              "ASTM C616: quartzitic sandstone (type II)",
                                              "ASTM C616: quartzite (type III)"};
    QTest::newRow("slate") << "Slate" << QStringList{"ASTM C629: exterior use", "ASTM C629: interior use"};
    QTest::newRow("travertine") << "Travertine" << QStringList{"ASTM C1527: exterior use", "ASTM C1527: interior use"};
}

void TestStoneFitness::everyKindHasItsClasses()
{
    QFETCH(QString, category);
    QFETCH(QStringList, classes);
    const FitnessReport report = StoneFitness::check(category, excellent());
    QStringList got;
    for (const StandardVerdict& v : report.verdicts) {
        got.append(v.standard + QStringLiteral(": ") + v.use);
        QCOMPARE(v.overall, Fitness::Meets);
        QVERIFY(!v.useChinese.isEmpty());
    }
    QCOMPARE(got, classes);
    QCOMPARE(report.kind.toLower(), category.toLower());
    QCOMPARE(report.lines(false).size(), classes.size());
}

void TestStoneFitness::overallAndMainStandard()
{
    // Below on one value wins over unknown on another.
    StoneTestValues v = with(excellent(), TestMeasure::Density, std::nullopt);
    v = with(v, TestMeasure::WaterAbsorption, 0.5);
    FitnessReport report = StoneFitness::check(QStringLiteral("Granite"), v);
    QCOMPARE(report.verdicts.front().overall, Fitness::Below);
    QCOMPARE(report.of(TestMeasure::Density), Fitness::Unknown);
    QCOMPARE(report.of(TestMeasure::WaterAbsorption), Fitness::Below);
    QCOMPARE(report.of(TestMeasure::CompressiveStrength), Fitness::Meets);

    // Only unknowns: unknown, not met.
    report = StoneFitness::check(QStringLiteral("Granite"), with(excellent(), TestMeasure::Density, std::nullopt));
    QCOMPARE(report.verdicts.front().overall, Fitness::Unknown);

    // Slate sets no density or compressive limit: those are unknown for it, and missing ones do not matter.
    StoneTestValues slate = with(excellent(), TestMeasure::Density, std::nullopt);
    slate = with(slate, TestMeasure::CompressiveStrength, std::nullopt);
    report = StoneFitness::check(QStringLiteral("Slate"), slate);
    QCOMPARE(report.verdicts.front().overall, Fitness::Meets);
    QCOMPARE(report.of(TestMeasure::Density), Fitness::Unknown);

    // A limestone of 2,300 kg/m³ misses the high-density class and meets the medium one.
    report = StoneFitness::check(QStringLiteral("Limestone"), with(excellent(), TestMeasure::Density, 2300.0));
    QCOMPARE(report.verdicts[0].overall, Fitness::Below);
    QCOMPARE(report.verdicts[1].overall, Fitness::Meets);
    QCOMPARE(report.verdicts[2].overall, Fitness::Meets);
    QCOMPARE(report.of(TestMeasure::Density), Fitness::Below); // against the main class
}

void TestStoneFitness::percentOfMinimum()
{
    StoneTestValues v;
    v.density = 2560 * 1.1;
    v.waterAbsorption = 0.2;
    v.compressiveStrength = 131 * 0.5;
    const FitnessReport report = StoneFitness::check(QStringLiteral("Granite"), v);
    QVERIFY(std::abs(*report.percentOfMinimum(TestMeasure::Density) - 110.0) < 1e-9);
    QVERIFY(std::abs(*report.percentOfMinimum(TestMeasure::WaterAbsorption) - 200.0) < 1e-9); // half the allowed water
    QVERIFY(std::abs(*report.percentOfMinimum(TestMeasure::CompressiveStrength) - 50.0) < 1e-9);
    QVERIFY(!report.percentOfMinimum(TestMeasure::FlexuralStrength)); // unknown value

    v.waterAbsorption = 0.0;
    QVERIFY(!StoneFitness::check(QStringLiteral("Granite"), v).percentOfMinimum(TestMeasure::WaterAbsorption));
    // No limit: nothing to chart.
    QVERIFY(!StoneFitness::check(QStringLiteral("Slate"), v).percentOfMinimum(TestMeasure::Density));
}

void TestStoneFitness::uncoveredCategory()
{
    for (const QString& category : {QStringLiteral("Onyx"), QStringLiteral("Basalt"), QString()}) {
        const FitnessReport report = StoneFitness::check(category, excellent());
        QVERIFY(report.kind.isEmpty());
        QVERIFY(report.verdicts.isEmpty());
        QVERIFY(report.lines(false).isEmpty());
        QCOMPARE(report.of(TestMeasure::Density), Fitness::Unknown);
        QVERIFY(!report.percentOfMinimum(TestMeasure::Density));
    }
}

void TestStoneFitness::verdictTexts_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<double>("density");     // g/cm³, 0 unknown
    QTest::addColumn<double>("absorption");  // %, -1 unknown
    QTest::addColumn<double>("compressive"); // kgf/cm²
    QTest::addColumn<double>("flexural");    // kgf/cm²
    QTest::addColumn<QStringList>("english");
    QTest::addColumn<QStringList>("chinese");

    QTest::newRow("meets") << "Granite" << 2.65 << 0.35 << 1500.0 << 150.0
                           << QStringList{"Meets ASTM C615 for exterior use"}
                           << QStringList{"符合 ASTM C615（室外用途）"};
    QTest::newRow("absorption above")
        << "Granite" << 2.65 << 0.52 << 1500.0 << 150.0
        << QStringList{"Absorption 0.52 % is above the 0.40 % limit (ASTM C615 for exterior use)"}
        << QStringList{"未达到 ASTM C615（室外用途）：吸水率 0.52 % 高于上限 0.40 %"};
    QTest::newRow("two below")
        << "Granite" << 2.5 << 0.35 << 1200.0 << 150.0
        << QStringList{"Compressive strength 117.7 MPa is below the 131 MPa minimum; density "
                       "2,500 kg/m³ is below the 2,560 kg/m³ minimum (ASTM C615 for exterior use)"}
        << QStringList{"未达到 ASTM C615（室外用途）：抗压强度 117.7 MPa 低于下限 131 MPa；"
                       "密度 2,500 kg/m³ 低于下限 2,560 kg/m³"};
    QTest::newRow("unknown")
        << "Marble" << 0.0 << -1.0 << 800.0 << 100.0
        << QStringList{"Cannot tell whether it meets ASTM C503 for calcite marble: no absorption, density"}
        << QStringList{"无法判断是否符合 ASTM C503（方解石大理石）：缺少吸水率、密度"};
    QTest::newRow("slate classes")
        << "Slate" << 2.8 << 0.3 << 0.0 << 600.0
        << QStringList{"Absorption 0.30 % is above the 0.25 % limit; flexural strength 58.84 MPa "
                       "is below the 62.1 MPa minimum (ASTM C629 for exterior use)",
                       "Meets ASTM C629 for interior use"}
        << QStringList{"未达到 ASTM C629（室外用途）：吸水率 0.30 % 高于上限 0.25 %；"
                       "抗折强度 58.84 MPa 低于下限 62.1 MPa",
                       "符合 ASTM C629（室内用途）"};
}

void TestStoneFitness::verdictTexts()
{
    QFETCH(QString, category);
    QFETCH(double, density);
    QFETCH(double, absorption);
    QFETCH(double, compressive);
    QFETCH(double, flexural);
    QFETCH(QStringList, english);
    QFETCH(QStringList, chinese);
    const StoneTestValues values = StoneTestValues::fromCatalogue(
        density > 0 ? QVariant(density) : QVariant(), absorption >= 0 ? QVariant(absorption) : QVariant(),
        compressive > 0 ? QVariant(compressive) : QVariant(), flexural > 0 ? QVariant(flexural) : QVariant());
    const FitnessReport report = StoneFitness::check(category, values);
    QCOMPARE(report.lines(false), english);
    QCOMPARE(report.lines(true), chinese);
}

void TestStoneFitness::formatsValues_data()
{
    QTest::addColumn<TestMeasure>("measure");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("density") << TestMeasure::Density << QVariant(2650.0) << "2,650 kg/m³";
    QTest::newRow("density rounded") << TestMeasure::Density << QVariant(2649.6) << "2,650 kg/m³";
    QTest::newRow("absorption") << TestMeasure::WaterAbsorption << QVariant(0.35) << "0.35 %";
    QTest::newRow("absorption limit") << TestMeasure::WaterAbsorption << QVariant(0.4) << "0.40 %";
    QTest::newRow("compressive") << TestMeasure::CompressiveStrength << QVariant(131.0) << "131 MPa";
    QTest::newRow("compressive decimal") << TestMeasure::CompressiveStrength << QVariant(34.5) << "34.5 MPa";
    QTest::newRow("flexural") << TestMeasure::FlexuralStrength << QVariant(10.34) << "10.34 MPa";
    QTest::newRow("zero is shown") << TestMeasure::WaterAbsorption << QVariant(0.0) << "0.00 %";
    QTest::newRow("unknown") << TestMeasure::Density << QVariant() << "—";
    QTest::newRow("unknown strength") << TestMeasure::FlexuralStrength << QVariant() << "—";
}

void TestStoneFitness::formatsValues()
{
    QFETCH(TestMeasure, measure);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    const std::optional<double> v = value.isValid() ? std::optional<double>(value.toDouble()) : std::nullopt;
    QCOMPARE(formatTestValue(measure, v, false), text);
    QCOMPARE(formatTestValue(measure, v, true), text);
}

QTEST_GUILESS_MAIN(TestStoneFitness)
#include "TestStoneFitness.moc"
