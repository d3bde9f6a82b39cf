#include "catalogue/StoneDetails.h"

#include "platform/ClientDataSet.h"
#include "platform/DataLocation.h"

namespace {
bool hasStone(const ClientDataSet& stone)
{
    return stone.isActive() && !stone.isEmpty();
}

QString fieldText(const ClientDataSet& stone, const char* field, StoneDetails::Text text)
{
    const QString name = QString::fromLatin1(field);
    if (!stone.hasField(name))
        return {};
    const QString value = stone.text(name);
    return text == StoneDetails::Text::Trimmed ? value.trimmed() : value;
}
} // namespace

QString StoneDetails::nameOf(const ClientDataSet& stone, bool chinese, Text text)
{
    if (!hasStone(stone))
        return {};
    if (chinese)
        return fieldText(stone, "MaterialName_CN", text) + fieldText(stone, "MaterialName", text);
    return fieldText(stone, "MaterialName", text);
}

StoneDetails StoneDetails::read(const ClientDataSet& stone, bool chinese, Text text)
{
    StoneDetails details;
    if (!hasStone(stone))
        return details;
    auto field = [&](const char* name) { return fieldText(stone, name, text); };
    details.name = nameOf(stone, chinese, text);
    // The Chinese fields carry no suffix; the English ones end in "_en".
    details.country = field(chinese ? "CountryName" : "CountryName_en");
    details.catalog = field(chinese ? "CatalogName" : "CatalogName_en");
    details.color = field(chinese ? "ColorName" : "ColorName_en");
    details.synonyms = field("Synonyms");
    details.recommendedUsage = field("RecommendedUsage");
    details.description = field("intro");
    details.density = field("Density");
    details.waterAbsorption = field("WaterBbsorption");
    details.compressiveStrength = field("CompressiveStrength_kg");
    details.flexuralStrength = field("FlexuralStrength_kg");
    // The flag's file name is the country's id, whatever blanks the record keeps around it.
    details.flagFile = DataLocation::cacheFolder(QStringLiteral("country/")) +
                       fieldText(stone, "countryid", Text::Trimmed) + QStringLiteral(".jpg");
    return details;
}
