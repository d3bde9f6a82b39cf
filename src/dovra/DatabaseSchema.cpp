#include "dovra/DatabaseSchema.h"

#include "dovra/SqliteDatabase.h"

namespace {

// The stone columns, shared by the catalogue and the user's stone list. Text
// columns are NOCASE so that = and ORDER BY ignore ASCII letter case, as the
// windows' dialect expects. ReleaseDate is the text "yyyy-mm-dd hh:mm:ss":
// the windows only sort by it, and reading thousands of dates as local
// date-times costs more than the rest of a search.
const char* const kStoneColumns = R"(
    MaterialName VARCHAR(100) COLLATE NOCASE,
    MaterialName_CN VARCHAR(100) COLLATE NOCASE,
    CountryID INTEGER,
    CountryName VARCHAR(50) COLLATE NOCASE,
    CountryName_en VARCHAR(50) COLLATE NOCASE,
    CatalogName VARCHAR(50) COLLATE NOCASE,
    CatalogName_en VARCHAR(50) COLLATE NOCASE,
    ColorName VARCHAR(50) COLLATE NOCASE,
    ColorName_en VARCHAR(50) COLLATE NOCASE,
    Synonyms VARCHAR(255) COLLATE NOCASE,
    RecommendedUsage VARCHAR(255) COLLATE NOCASE,
    intro TEXT,
    Density REAL,
    WaterBbsorption REAL,
    CompressiveStrength_kg REAL,
    FlexuralStrength_kg REAL,
    Pic VARCHAR(255) COLLATE NOCASE,
    ReleaseDate VARCHAR(19),
    Selected INTEGER)";

} // namespace

namespace DatabaseSchema {

QString stoneDataFile()
{
    return QStringLiteral("Data/StoneData.db");
}

QString userDataFile()
{
    return QStringLiteral("Data/UserData.db");
}

QStringList stoneTables()
{
    return {QStringLiteral("StoneInfo_View"), QStringLiteral("Sys_Country"),
            QStringLiteral("NaturalStone_MaterialColor"), QStringLiteral("Country_View"),
            QStringLiteral("Varnelle_ChineseToEnglish")};
}

QStringList userTables()
{
    return {QStringLiteral("MyStone"), QStringLiteral("MySupplier")};
}

QStringList addedUserTables()
{
    return {QStringLiteral("Outbox")};
}

void createStoneTables(SqliteDatabase& db)
{
    // The catalogue is stored flat under its view name: the program only reads
    // it, and a flat table answers "select *" without joins.
    db.exec(QStringLiteral("create table StoneInfo_View (MaterialID INTEGER PRIMARY KEY,") +
            QLatin1String(kStoneColumns) + QLatin1String(");"));
    db.exec(QStringLiteral(R"(
        create table Sys_Country (
            CountryID INTEGER PRIMARY KEY,
            countryname VARCHAR(50) COLLATE NOCASE,
            countryname_en VARCHAR(50) COLLATE NOCASE);
        create table NaturalStone_MaterialColor (
            colorname VARCHAR(20) COLLATE NOCASE,
            colorname_en VARCHAR(20) COLLATE NOCASE);
        create table Country_View (
            countryname VARCHAR(50) COLLATE NOCASE,
            countryname_en VARCHAR(50) COLLATE NOCASE,
            InfoCenterMaterialTotal INTEGER);
        create table Varnelle_ChineseToEnglish (
            ID INTEGER PRIMARY KEY,
            EnglishName VARCHAR(100) COLLATE NOCASE,
            ChineseName VARCHAR(100) COLLATE NOCASE,
            Code VARCHAR(20) COLLATE NOCASE,
            origin VARCHAR(100) COLLATE NOCASE,
            SourceStandard VARCHAR(100) COLLATE NOCASE,
            StoneType VARCHAR(20) COLLATE NOCASE,
            Country VARCHAR(50) COLLATE NOCASE);
    )"));
}

// The dictionary's two indexes hold every searched column in page order
// (EnglishName, ID), with or without the type in front: a search is then
// answered from the index alone, and a page skips the rows before it without
// reading them.
// No index on ReleaseDate: the catalogue reads whole rows, and walking that
// index fetches them in random order, several times slower than a scan and a
// sort. Country and colour go together because the filters combine them.
void createStoneIndexes(SqliteDatabase& db)
{
    db.exec(QStringLiteral(R"(
        create index StoneInfo_Country_Colour on StoneInfo_View (CountryName, ColorName);
        create index StoneInfo_Country_Colour_en on StoneInfo_View (CountryName_en, ColorName_en);
        create index StoneInfo_CatalogName on StoneInfo_View (CatalogName);
        create index StoneInfo_CatalogName_en on StoneInfo_View (CatalogName_en);
        create index StoneInfo_ColorName on StoneInfo_View (ColorName);
        create index StoneInfo_ColorName_en on StoneInfo_View (ColorName_en);
        create index Dictionary_EnglishName on Varnelle_ChineseToEnglish (EnglishName, ID, ChineseName, Code, StoneType);
        create index Dictionary_StoneType on Varnelle_ChineseToEnglish (StoneType, EnglishName, ID, ChineseName, Code);
        analyze;
    )"));
}

void createUserTables(SqliteDatabase& db)
{
    db.exec(QStringLiteral("create table MyStone (MaterialID INTEGER,") + QLatin1String(kStoneColumns) +
            QLatin1String(", InsertTime VARCHAR(20));"));
    db.exec(QStringLiteral(R"(
        create table MySupplier (
            CompanyID VARCHAR(50) COLLATE NOCASE,
            ProductID VARCHAR(50) COLLATE NOCASE,
            ProductName VARCHAR(255) COLLATE NOCASE,
            Name VARCHAR(255) COLLATE NOCASE,
            Country VARCHAR(255) COLLATE NOCASE,
            CountryName VARCHAR(50) COLLATE NOCASE,
            Picture VARCHAR(255) COLLATE NOCASE,
            companyurl VARCHAR(255) COLLATE NOCASE,
            Selected INTEGER,
            InsertTime VARCHAR(20));
        create index MyStone_MaterialID on MyStone (MaterialID);
        create index MySupplier_CompanyID on MySupplier (CompanyID);
        create index MySupplier_ProductID on MySupplier (ProductID);
    )"));
    upgradeUserTables(db);
}

void upgradeUserTables(SqliteDatabase& db)
{
    // Messages for the portal that wait until it can be reached. AUTOINCREMENT:
    // an id is never given twice, so a send in progress that names a message
    // the user deleted never hits a newer one; ids also keep the order written.
    // fields is a JSON object of the message's parameters; created is UTC,
    // ISO 8601 with milliseconds.
    if (!db.hasTable(QStringLiteral("Outbox"))) {
        db.exec(QStringLiteral(R"(
            create table Outbox (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                kind VARCHAR(50) NOT NULL,
                fields TEXT NOT NULL,
                created VARCHAR(30) NOT NULL,
                attempts INTEGER NOT NULL DEFAULT 0,
                lasterror TEXT);
        )"));
    }
}

} // namespace DatabaseSchema
