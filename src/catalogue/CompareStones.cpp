#include "catalogue/CompareStones.h"

#include "catalogue/StoneDetails.h"
#include "choice/StoneFitness.h"
#include "choice/StoneTestValues.h"
#include "localdb/LocalDb.h"
#include "platform/ClientDataSet.h"
#include "platform/DataLocation.h"
#include "ui/CommonMethod.h"

namespace CompareStones {

std::unique_ptr<ClientDataSet> read(qint64 materialId)
{
    auto stone = std::make_unique<ClientDataSet>();
    LocalDb::read(LocalDb::StoneData, *stone, QStringLiteral("select * from StoneInfo_View where MaterialID = ?"),
                  {materialId});
    if (!stone->isActive() || stone->isEmpty())
        return nullptr;
    stone->first();
    return stone;
}

CompareColumn columnOf(const ClientDataSet& stone, bool chinese)
{
    CompareColumn column;
    const StoneDetails details = StoneDetails::read(stone, chinese, StoneDetails::Text::Trimmed);
    column.materialId = stone.text(QStringLiteral("MaterialID")).trimmed().toLongLong();
    column.englishName = stone.text(QStringLiteral("MaterialName")).trimmed();
    column.chineseName = stone.text(QStringLiteral("MaterialName_CN")).trimmed();
    column.category = details.catalog;
    column.colour = details.color;
    column.country = details.country;
    column.usage = details.recommendedUsage;
    column.flagFile = details.flagFile;
    column.pictureUrl = stone.text(QStringLiteral("Pic")).trimmed();
    const QString pictureName = CommonMethod::ExtractUrlFileName(column.pictureUrl);
    if (!pictureName.isEmpty())
        column.pictureFile = DataLocation::cacheFolder(QStringLiteral("picture/")) + pictureName;

    // The test values in SI units, against the standards of the stone's kind
    // (the category's English name picks the kind in both languages).
    const StoneTestValues values = StoneTestValues::fromRecord(stone);
    const FitnessReport report = StoneFitness::check(stone.text(QStringLiteral("CatalogName_en")).trimmed(), values);
    const TestMeasure measures[CompareColumn::MeasureCount] = {TestMeasure::Density, TestMeasure::WaterAbsorption,
                                                               TestMeasure::CompressiveStrength,
                                                               TestMeasure::FlexuralStrength};
    for (int i = 0; i < CompareColumn::MeasureCount; ++i) {
        const TestMeasure measure = measures[i];
        column.testValues[i] = values.value(measure);
        column.testTexts[i] = formatTestValue(measure, values.value(measure), chinese);
        column.percents[i] = report.percentOfMinimum(measure);
        switch (report.of(measure)) {
        case Fitness::Meets:
            column.marks[i] = CompareMark::Meets;
            break;
        case Fitness::Below:
            column.marks[i] = CompareMark::Below;
            break;
        case Fitness::Unknown:
            column.marks[i] = CompareMark::Unknown;
            break;
        }
    }
    column.verdicts = report.lines(chinese);
    return column;
}

} // namespace CompareStones
