/*
 * Writes a stone database from fixed tables: countries, colours, stones and fifty generated
 * dictionary entries, plus a table of typed dates. The file is deleted and recreated, the schema
 * created, every row inserted and the indexes built, all in one transaction. Stones refer to
 * countries by array index, which is also the country ID written to Sys_Country, and their
 * catalogue and colour English names are mapped to the Chinese ones through the lookup tables.
 */
#include "StoneFixture.h"

#include "dovra/DatabaseSchema.h"
#include "dovra/SqliteDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace StoneFixture {

namespace {

struct Stone
{
    int id;
    const char* name;
    const char* chinese;
    // An index into kCountries, also written as the stone's CountryID.
    int country;
    const char* catalogue;
    const char* colour;
    // Extensions differ in case and type (.jpg, .JPG, .gif, .GIF) so picture lookup is exercised
    // on each.
    const char* pic;
    const char* released;
};

// Release dates are all different so that "newest first" has one answer.
const Stone kStones[] = {
    {1, "Absolute Black", "印度黑", 2, "Granite", "Black", "Picture/Stone/1B.jpg", "2009-05-01 00:00:00"},
    {2, "Black Galaxy", "黑金沙", 2, "Granite", "Black", "Picture/Stone/2B.jpg", "2011-02-10 00:00:00"},
    {3, "Carrara White", "卡拉拉白", 1, "Marble", "White", "Picture/Stone/3B.jpg", "2010-07-15 00:00:00"},
    {4, "Nero Marquina", "黑白根", 4, "Marble", "Black", "Picture/Stone/4B.jpg", "2012-01-20 00:00:00"},
    {5, "Crema Marfil", "西班牙米黄", 4, "Marble", "Beige", "Picture/Stone/5B.gif", "2012-03-01 00:00:00"},
    {6, "G654 Padang Dark", "芝麻黑", 0, "Granite", "Black", "Picture/Stone/6B.jpg", "2008-11-11 00:00:00"},
    {7, "G603 Sesame White", "芝麻白", 0, "Granite", "White", "Picture/Stone/7B.jpg", "2013-04-04 00:00:00"},
    {8, "Verde Ubatuba", "巴西绿", 3, "Granite", "Green", "Picture/Stone/8B.jpg", "2007-06-30 00:00:00"},
    {9, "Rosso Levanto", "紫罗红", 1, "Marble", "Red", "Picture/Stone/9B.JPG", "2011-09-09 00:00:00"},
    {10, "Emperador Dark", "深啡网", 4, "Marble", "Brown", "Picture/Stone/10B.jpg", "2006-03-03 00:00:00"},
    {11, "BRAZIL BLACK", "巴西黑", 3, "Granite", "Black", "Picture/Stone/11B.jpg", "2010-01-05 00:00:00"},
    {12, "Black Onyx", "黑玛瑙", 6, "Onyx", "Black", "Picture/Stone/12B.GIF", "2013-12-12 00:00:00"},
};

struct Country
{
    const char* chinese;
    const char* english;
    // Written to Country_View as the country's total; United Kingdom, index 5, is used by no
    // stone.
    int total;
};

const Country kCountries[] = {
    {"中国", "China", 120},  {"意大利", "Italy", 95},           {"印度", "India", 80},    {"巴西", "Brazil", 40},
    {"西班牙", "Spain", 60}, {"联合王国", "United Kingdom", 3}, {"土耳其", "Turkey", 25},
};

struct Pair
{
    const char* chinese;
    const char* english;
};

const Pair kColours[] = {{"黑色", "Black"}, {"白色", "White"}, {"红色", "Red"},
                         {"米黄", "Beige"}, {"绿色", "Green"}, {"咖啡色", "Brown"}};

const Pair kCatalogues[] = {{"花岗岩", "Granite"}, {"大理石", "Marble"}, {"玉石", "Onyx"}};

// Exact, case-sensitive match on the English name; an empty QString when it has none, though every
// stone's catalogue and colour is listed.
QString chineseOf(const Pair* pairs, int count, const char* english)
{
    for (int i = 0; i < count; ++i) {
        if (qstrcmp(pairs[i].english, english) == 0)
            return QString::fromUtf8(pairs[i].chinese);
    }
    return {};
}

} // namespace

QVector<DictionaryEntry> dictionary()
{
    static const Pair base[] = {
        {"黑金沙", "Black Galaxy"},     {"印度黑", "Absolute Black"},     {"卡拉拉白", "Carrara White"},
        {"爵士白", "Jazz White"},       {"雅士白", "Thassos White"},      {"黑白根", "Nero Marquina"},
        {"西班牙米黄", "Crema Marfil"}, {"深啡网", "Emperador Dark"},     {"浅啡网", "Emperador Light"},
        {"芝麻白", "Sesame White"},     {"芝麻黑", "Padang Dark"},        {"锈石", "Rusty Yellow"},
        {"巴西绿", "Verde Ubatuba"},    {"蓝珍珠", "Blue Pearl"},         {"英国棕", "Tan Brown"},
        {"啡钻", "Tropic Brown"},       {"山西黑", "Shanxi Black"},       {"大花绿", "Verde Alpi"},
        {"木纹石", "Wooden Vein"},      {"米白洞石", "Beige Travertine"}, {"白玉", "White Onyx"},
        {"红砂岩", "Red Sandstone"},    {"黑板岩", "Black Slate"},        {"石英岩", "Taj Mahal"},
        {"皂石", "Grey Soapstone"},
    };
    // Parallel to base and indexed by the same b, so the two arrays must keep the same length and
    // order.
    static const char* types[] = {"Granite",   "Granite", "Marble",    "Marble",   "Marble",    "Marble",     "Marble",
                                  "Marble",    "Marble",  "Granite",   "Granite",  "Granite",   "Granite",    "Granite",
                                  "Granite",   "Granite", "Granite",   "Marble",   "Sandstone", "Travertine", "Onyx",
                                  "Sandstone", "Slate",   "Quartzite", "Soapstone"};
    QVector<DictionaryEntry> entries;
    // Fifty entries from 25 bases: i = 0 gives "Black Galaxy", id 1, and i = 25 gives "Black
    // Galaxy Polished", id 26.
    for (int i = 0; i < 50; ++i) {
        const int b = i % 25;
        const bool second = i >= 25;
        DictionaryEntry e;
        e.id = i + 1;
        e.englishName = QString::fromUtf8(base[b].english) + (second ? QStringLiteral(" Polished") : QString());
        e.chineseName = QString::fromUtf8(base[b].chinese) + (second ? QStringLiteral("光面") : QString());
        // Granite codes start "G6", all other types "M4", followed by the zero-padded id: i = 0
        // gives "G601", i = 2 (Carrara White, Marble) gives "M403", i = 25 gives "G626".
        e.code = (qstrcmp(types[b], "Granite") == 0 ? QStringLiteral("G6%1") : QStringLiteral("M4%1"))
                     .arg(i + 1, 2, 10, QLatin1Char('0'));
        e.stoneType = QString::fromLatin1(types[b]);
        entries.append(e);
    }
    return entries;
}

void write(const QString& path)
{
    // Creates the parent folder and deletes any old file, so each run starts from an empty
    // database.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    SqliteDatabase db;
    db.open(path, SqliteDatabase::Mode::ReadWriteCreate);
    SqliteDatabase::Transaction transaction(db);
    DatabaseSchema::createStoneTables(db);

    for (int i = 0; i < int(std::size(kCountries)); ++i) {
        // The Sys_Country ID is the array index, the same number stones store as their country.
        db.execute(QStringLiteral("insert into Sys_Country values (?,?,?)"),
                   {i, QString::fromUtf8(kCountries[i].chinese), QString::fromUtf8(kCountries[i].english)});
        db.execute(
            QStringLiteral("insert into Country_View values (?,?,?)"),
            {QString::fromUtf8(kCountries[i].chinese), QString::fromUtf8(kCountries[i].english), kCountries[i].total});
    }
    for (const Pair& colour : kColours)
        db.execute(QStringLiteral("insert into NaturalStone_MaterialColor values (?,?)"),
                   {QString::fromUtf8(colour.chinese), QString::fromUtf8(colour.english)});

    for (const Stone& s : kStones) {
        const Country& c = kCountries[s.country];
        // With no column list the values bind by position, so their order must follow the columns
        // as createStoneTables makes them.
        db.execute(QStringLiteral("insert into StoneInfo_View values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {s.id,
                    QString::fromUtf8(s.name),
                    QString::fromUtf8(s.chinese),
                    s.country,
                    QString::fromUtf8(c.chinese),
                    QString::fromUtf8(c.english),
                    chineseOf(kCatalogues, int(std::size(kCatalogues)), s.catalogue),
                    QString::fromUtf8(s.catalogue),
                    chineseOf(kColours, int(std::size(kColours)), s.colour),
                    QString::fromUtf8(s.colour),
                    QStringLiteral("%1 synonym").arg(QString::fromUtf8(s.name)),
                    QStringLiteral("Flooring"),
                    QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(s.name)),
                    2.7,
                    s.id % 3 == 0 ? QVariant() : QVariant(0.12),
                    1800.0,
                    160.0,
                    QString::fromUtf8(s.pic),
                    QString::fromUtf8(s.released),
                    0});
    }
    for (const DictionaryEntry& e : dictionary())
        db.execute(QStringLiteral("insert into Varnelle_ChineseToEnglish values (?,?,?,?,?,?,?,?)"),
                   {e.id, e.englishName, e.chineseName, e.code, QStringLiteral("Fujian"),
                    QStringLiteral("GB/T 17670-2008"), e.stoneType, QStringLiteral("China")});
    // Typed dates, which the catalogue does not have.
    db.exec("create table Fixture_Dates (id INTEGER, stamp DATETIME, day DATE);"
            "insert into Fixture_Dates values (1, '2012-03-05 14:30:01', '2012-03-05');"
            "insert into Fixture_Dates values (2, '2013-07-09T08:05:00', null);");
    // Indexes are built once all rows are in, still inside the transaction, which the commit then
    // closes.
    DatabaseSchema::createStoneIndexes(db);
    transaction.commit();
}

} // namespace StoneFixture
