/*
 * Builds in-memory datasets for tests and lists the stone view's columns; every field of a built
 * dataset is text, and rows are filled by position.
 */
#include "DataSets.h"

std::unique_ptr<ClientDataSet> table(const QStringList& fields, const QList<QStringList>& rows)
{
    auto ds = std::make_unique<ClientDataSet>();
    for (const QString& f : fields)
        ds->addField(f, FieldType::String);
    ds->createDataSet();
    for (const QStringList& row : rows) {
        ds->append();
        // Values bind by index, so a row shorter than the field list leaves its later fields
        // unset.
        for (int i = 0; i < row.size(); ++i)
            ds->setValue(i, row.at(i));
        ds->post();
    }
    ds->mergeChangeLog();
    // Appending moves the cursor, so it is put back on the first row for callers that read the
    // current record.
    ds->first();
    return ds;
}

// The order matters to callers that build a table on these fields and fill rows positionally.
QStringList stoneViewFields()
{
    return {"MaterialID",
            "MaterialName",
            "MaterialName_CN",
            "CountryID",
            "CountryName",
            "CountryName_en",
            "CatalogName",
            "CatalogName_en",
            "ColorName",
            "ColorName_en",
            "Synonyms",
            "RecommendedUsage",
            "intro",
            "Density",
            "WaterBbsorption",
            "CompressiveStrength_kg",
            "FlexuralStrength_kg",
            "Pic",
            "ReleaseDate",
            "Selected"};
}
