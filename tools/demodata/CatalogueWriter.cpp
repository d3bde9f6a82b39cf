/*
 * Builds a reproducible stone catalogue in memory and writes it into one SQLite database, together
 * with lookup tables and a Chinese-English dictionary. The constructor first appends one stone per
 * trade name, then numbered variants of those names. addStone gives each stone an id and a seed,
 * and draws the stone's region, picture path and release time from that seed. writeDatabase draws
 * the measured values again from the same seeds, so two runs give identical tables. It fills the
 * country, colour, stone and per-country tables before the dictionary, all in one transaction on a
 * side file that replaces the target only after commit.
 */
#include "CatalogueWriter.h"

#include "DemoData.h"
#include "DemoRandom.h"
#include "dovra/DatabaseSchema.h"
#include "dovra/DovraError.h"
#include "dovra/SqliteDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <iterator>

namespace {

// Grade words added to trade names for synthetic stones and dictionary rows. The English and
// Chinese lists both hold 24 entries in matching order, so one index picks a matching pair.
const QStringList kVariantsEnglish{"Classic", "Extra",   "Premium",  "Select",  "Light",   "Dark",
                                   "Royal",   "Antique", "Fine",     "Supreme", "Gold",    "Silver",
                                   "Vein",    "Cloudy",  "Imperial", "Nuovo",   "Grand",   "Crystal",
                                   "Polar",   "Rustic",  "Superior", "Venato",  "Fiorito", "Perla"};
const QStringList kVariantsChinese{"经典", "特级", "优质", "精选", "浅色", "深色", "皇家", "仿古",
                                   "细花", "至尊", "金",   "银",   "纹",   "云",   "帝王", "新",
                                   "大",   "水晶", "极地", "乡村", "上等", "纹理", "花",   "珍珠"};

// Maps an English country name to the country's id, not its position. The lookup is built once, on
// the first call. A name missing from countries() throws DovraError instead of falling back to a
// default.
int countryIndex(const QString& english)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (const Country& c : countries())
            h.insert(c.english, c.id);
        return h;
    }();
    const int id = index.value(english, -1);
    if (id < 0)
        throw DovraError(QStringLiteral("Unknown country in the stone list: %1").arg(english));
    return id;
}

// Returns the colour's position in colours() by a linear scan; an unknown name throws DovraError.
int colourIndex(const QString& english)
{
    for (int i = 0; i < colours().size(); ++i) {
        if (colours()[i].english == english)
            return i;
    }
    throw DovraError(QStringLiteral("Unknown colour in the stone list: %1").arg(english));
}

bool isEuropean(const QString& country)
{
    static const QStringList europe{"Italy",   "Spain",    "Portugal", "Greece",  "Germany",         "France",
                                    "Belgium", "Ireland",  "Finland",  "Norway",  "Sweden",          "United Kingdom",
                                    "Croatia", "Bulgaria", "Iceland",  "Ukraine", "North Macedonia", "Russia"};
    return europe.contains(country);
}

// Picks the standard cited on a name's dictionary rows: China gets one, the countries isEuropean
// lists get a second and every other country a third.
QString standardOf(const QString& country)
{
    if (country == QLatin1String("China"))
        return QStringLiteral("GB/T 17670-2008");
    if (isEuropean(country))
        return QStringLiteral("EN 12440:2017");
    return QStringLiteral("ASTM C119-16");
}

// "a" or "an" before a word, by its sound as far as the first letter tells.
QString withArticle(const QString& words)
{
    // Only the first letter counts, so "ivory marble" gets "an" and anything starting with a
    // consonant letter gets "a". An empty string gives a null QChar, which "aeiou" does not
    // contain, so it gets "a ".
    const QChar first = words.isEmpty() ? QChar() : words.front().toLower();
    const bool vowel = QStringLiteral("aeiou").contains(first);
    return (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + words;
}

// "a, b and c".
QString listed(const QStringList& items)
{
    // Zero items give an empty string and one item gives itself; two give "a and b".
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

// What a buyer would say about stones of each category, two ways each.
const char* const kCharacter[][2] = {
    {"A dense volcanic stone, it is very hard-wearing and keeps its colour outdoors.",
     "Dense and fine-grained, it takes a flamed or bush-hammered finish well and stays safe underfoot."},
    {"Even in texture and tough, it has long been the stone for steps and door sills.",
     "Its calm, even surface ages well, which is why old town squares are paved with it."},
    {"Hard and dense, it keeps a polish for years and stands up to frost and heavy traffic.",
     "The grain is even from slab to slab, so large floors and facades look the same throughout."},
    {"Quiet and even in colour, it is easy to cut and looks best honed.",
     "Soft enough to carve, it has been used for mouldings and window surrounds for centuries."},
    {"Every slab is veined a little differently, so slabs for one room are best chosen together.",
     "It polishes to a deep shine; sealed, it is at home in bathrooms and hallways."},
    {"Translucent in thin slabs, it glows when lit from behind.",
     "Its banding is bold, so it is mostly used where it can be seen: counters, panels and vanity tops."},
    {"Harder than granite, it looks like marble but stands up to knives and hot pans.",
     "Its sparkle comes from the quartz grains; it needs little care once sealed."},
    {"Warm in colour and fine in grain, it weathers gently outdoors.",
     "It is easy to work, so it is a favourite for carved details and garden walls."},
    {"It splits into thin, even layers, which makes it ideal for roofs and floors.",
     "Riven by hand, each tile has its own texture; it is naturally slip-resistant."},
    {"Soft to the touch yet unaffected by heat and acids, it is a classic for worktops and stoves.",
     "It stores heat and releases it slowly, which is why stove makers value it."},
    {"The natural holes are usually filled and honed before it is laid.",
     "Left unfilled and tumbled, it gives terraces and pool surrounds a sun-worn look."},
};

QString intro(const DemoStone& s)
{
    // The tables are indexed directly by the stone's fields; for countries this depends on a
    // country's id equalling its position in countries().
    const Category& c = categories()[s.category];
    const Country& country = countries()[s.country];
    QString colour = colours()[s.colour].english.toLower();
    if (colour == QLatin1String("multicolor"))
        colour = QStringLiteral("multicoloured");
    // Example: colour Grey with category Granite gives "grey granite". Colour Blue with category
    // Blue Stone gives just "bluestone", because the renamed kind already contains "blue".
    QString kind = c.english.toLower();
    if (kind == QLatin1String("blue stone"))
        kind = QStringLiteral("bluestone");
    // No "blue bluestone": the colour is left out where the category already says it.
    const QString described = kind.contains(colour) ? kind : colour + QLatin1Char(' ') + kind;
    // A region is shown only when it differs from the country, as "Region, Country". It is
    // HTML-escaped because the text is stored as markup.
    const QString place = (s.origin.isEmpty() || s.origin == country.english)
                              ? country.english
                              : s.origin.toHtmlEscaped() + QStringLiteral(", ") + country.english;
    const QString name = QStringLiteral("<b>%1</b> (%2)").arg(s.english.toHtmlEscaped(), s.chinese);

    QString first;
    // The id picks one of three sentence shapes, so neighbouring stones do not all open alike; id
    // 7 gives shape 1, "Quarried in …, … is …".
    switch (s.id % 3) {
    case 0:
        first = QStringLiteral("%1 is %2 quarried in %3.").arg(name, withArticle(described), place);
        break;
    case 1:
        first = QStringLiteral("Quarried in %1, %2 is %3.").arg(place, name, withArticle(described));
        break;
    default:
        first = QStringLiteral("%1 comes from %2: %3.").arg(name, place, withArticle(described));
        break;
    }
    // The second sentence is picked from kCharacter by category, wrapped over its 11 rows, and by
    // the parity of the id; stone 7 of category 2 gets row 2, column 1.
    QString text = QStringLiteral("<p>%1 %2</p>")
                       .arg(first, QString::fromUtf8(kCharacter[s.category % int(std::size(kCharacter))][s.id % 2]));
    if (!s.synonyms.isEmpty())
        text += QStringLiteral("<p>It is also sold as %1.</p>").arg(listed(s.synonyms).toHtmlEscaped());
    // Usage is split on ", " exactly, lowercased and joined again: "Flooring, Stairs, Walls"
    // becomes "flooring, stairs and walls".
    QStringList uses = c.usage.toLower().split(QStringLiteral(", "), Qt::SkipEmptyParts);
    text += QStringLiteral("<p>Recommended for %1.</p>").arg(listed(uses));
    return text;
}

} // namespace

QString CatalogueWriter::slug(const QString& english)
{
    // NFKD splits an accented letter into its base letter plus a combining mark, and the loop
    // drops the marks, so "Café Noir" becomes "cafe-noir".
    QString s = english.normalized(QString::NormalizationForm_KD).toLower();
    QString out;
    for (const QChar c : s) {
        // Any run of other characters, non-ASCII letters included, collapses into one dash: "Rosso
        // (Red)" gives "rosso-red".
        if (c.unicode() < 0x80 && c.isLetterOrNumber())
            out += c;
        else if (!out.endsWith(QLatin1Char('-')) && !c.isMark())
            out += QLatin1Char('-');
    }
    // Only trailing dashes are removed, so a name that starts with a non-letter keeps a leading
    // dash.
    while (out.endsWith(QLatin1Char('-')))
        out.chop(1);
    return out;
}

QString CatalogueWriter::smallPicture(const QString& big)
{
    QString small = big;
    // Only a 'B' directly before the last dot is switched, so "…-12B.jpg" becomes "…-12S.jpg". A
    // path with no dot, or without that 'B', comes back unchanged.
    const int dot = small.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && small[dot - 1] == QLatin1Char('B'))
        small[dot - 1] = QLatin1Char('S');
    return small;
}

CatalogueWriter::CatalogueWriter(int syntheticCount)
{
    const QVector<StoneName>& names = stoneNames();
    // Trade names come first and in order, so stone i (id i+1) is trade name i. writeDatabase
    // relies on this when it reads m_stones[i].origin for the dictionary.
    for (int i = 0; i < names.size(); ++i)
        addStone(i, names[i].english, names[i].chinese, 0x5701E000ULL);
    // Variants are added only while the catalogue is smaller than syntheticCount, so a count no
    // higher than the number of trade names adds none.
    for (int k = 0; m_stones.size() < syntheticCount; ++k) {
        // k walks the names round-robin and moves to the next grade word after each full pass;
        // with N names, k = N+3 gives name 3 with "Extra".
        const int base = k % int(names.size());
        const int variant = k / int(names.size());
        QString english = names[base].english + QLatin1Char(' ') + kVariantsEnglish[variant % kVariantsEnglish.size()];
        QString chinese = names[base].chinese + kVariantsChinese[variant % kVariantsChinese.size()];
        // Once all 24 grade words are used, the cycle repeats with a number: variant 24 gives
        // "Classic 2" and variant 48 gives "Classic 3".
        if (variant >= kVariantsEnglish.size()) {
            english += QLatin1Char(' ') + QString::number(variant / kVariantsEnglish.size() + 1);
            chinese += QString::number(variant / kVariantsEnglish.size() + 1);
        }
        addStone(base, english, chinese, 0x5E7E7000ULL);
    }
}

void CatalogueWriter::addStone(int nameIndex, const QString& english, const QString& chinese, quint64 seedBase)
{
    const StoneName& n = stoneNames()[nameIndex];
    DemoStone s;
    // Ids count from 1 in append order.
    s.id = int(m_stones.size()) + 1;
    s.name = nameIndex;
    s.english = english;
    s.chinese = chinese;
    s.category = n.category;
    s.country = countryIndex(n.country);
    s.colour = colourIndex(n.colour);
    s.synonyms = n.synonyms;
    s.code = n.code;
    // The seed depends only on the seed base and the id, so the same stone always draws the same
    // region, picture and release time.
    s.seed = seedBase + quint64(s.id) * 7919;
    DemoRandom random(s.seed);
    const QStringList regions = regionsOf(n.country);
    // A region is drawn only when the name gives none, so this draw shifts the later draws only
    // for those stones.
    s.origin = n.origin.isEmpty() ? regions[random.below(int(regions.size()))] : n.origin;
    // A few stones keep an old ".gif" picture, which the catalogue leaves out.
    const bool gif = s.id % 61 == 30;
    // Example: "Nero Marquina" as stone 12 gets "Picture/Stone/nero-marquina-12B.jpg".
    s.pic = QStringLiteral("Picture/Stone/%1-%2B.%3")
                .arg(slug(english))
                .arg(s.id)
                .arg(gif ? QLatin1String("gif") : QLatin1String("jpg"));
    const QDate first(2006, 1, 1);
    // A random day in the fixed range, at a time between 08:00:00 and 17:59:59.
    s.released = QDateTime(first.addDays(random.below(int(first.daysTo(QDate(2024, 6, 30))))),
                           QTime(8 + random.below(10), random.below(60), random.below(60)));
    m_stones.append(s);
}

void CatalogueWriter::writeDatabase(const QString& path)
{
    // Creates the target's folder, then deletes leftovers of an earlier build, including its
    // rollback journal, so the new database starts empty.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString building = path + QStringLiteral(".new");
    QFile::remove(building);
    QFile::remove(building + QStringLiteral("-journal"));
    {
        SqliteDatabase db;
        db.open(building, SqliteDatabase::Mode::ReadWriteCreate);
        // Shipped in rollback-journal mode; nothing needs syncing until the rename.
        db.exec(QStringLiteral("pragma journal_mode=delete; pragma synchronous=off; pragma cache_size=-65536;"));
        // All inserts share one transaction, which is committed only after the indexes exist.
        SqliteDatabase::Transaction transaction(db);
        DatabaseSchema::createStoneTables(db);

        // Each table uses one prepared statement for all of its rows: bind, step, then reset
        // before the next bind.
        SqliteStatement country(db.handle(), QStringLiteral("insert into Sys_Country values (?,?,?)"));
        for (const Country& c : countries()) {
            country.bindAll({c.id, c.chinese, c.english});
            country.step();
            country.reset();
        }
        SqliteStatement colour(db.handle(), QStringLiteral("insert into NaturalStone_MaterialColor values (?,?)"));
        for (const Colour& c : colours()) {
            colour.bindAll({c.chinese, c.english});
            colour.step();
            colour.reset();
        }

        SqliteStatement stone(db.handle(), QStringLiteral("insert into StoneInfo_View values "
                                                          "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        // Counts stones by country id in a vector sized by countries(), so every id must be below
        // that size.
        QVector<int> perCountry(countries().size());
        for (const DemoStone& s : std::as_const(m_stones)) {
            const Category& c = categories()[s.category];
            const Country& k = countries()[s.country];
            // A second stream from the stone's seed, XORed with a constant, so the measured values
            // do not repeat the draws addStone made.
            DemoRandom random(s.seed ^ 0x7E57ULL);
            // Some stones have not been tested for every value.
            auto value = [&random](const double range[2], int decimals) -> QVariant {
                const double v = random.between(range[0], range[1]);
                if (random.chance(0.12))
                    return {};
                const double scale = std::pow(10.0, decimals);
                return std::round(v * scale) / scale;
            };
            // The four values are drawn in this fixed order from the same stream.
            const QVariant density = value(c.density, 2), absorption = value(c.absorption, 2),
                           compressive = value(c.compressive, 0), flexural = value(c.flexural, 0);
            stone.bindAll({s.id,
                           s.english,
                           s.chinese,
                           s.country,
                           k.chinese,
                           k.english,
                           c.chinese,
                           c.english,
                           colours()[s.colour].chinese,
                           colours()[s.colour].english,
                           s.synonyms.join(QStringLiteral(", ")),
                           c.usage,
                           intro(s),
                           density,
                           absorption,
                           compressive,
                           flexural,
                           s.pic,
                           s.released,
                           0});
            stone.step();
            stone.reset();
            ++perCountry[s.country];
        }

        SqliteStatement total(db.handle(), QStringLiteral("insert into Country_View values (?,?,?)"));
        for (const Country& c : countries()) {
            // Countries without stones get no row.
            if (perCountry[c.id] == 0)
                continue;
            total.bindAll({c.chinese, c.english, perCountry[c.id]});
            total.step();
            total.reset();
        }

        // The dictionary: every trade name, its other names, the trade's terms,
        // then names with their surface finish until it holds over a thousand entries.
        SqliteStatement entry(db.handle(), QStringLiteral("insert into Varnelle_ChineseToEnglish "
                                                          "(EnglishName, ChineseName, Code, origin, SourceStandard, "
                                                          "StoneType, Country) values (?,?,?,?,?,?,?)"));
        // Reset so that each call counts only its own rows; the finish and synthetic loops below
        // stop on this counter.
        m_dictionaryRows = 0;
        auto add = [&](const QString& english, const QString& chinese, const QString& code, const QString& origin,
                       const QString& standard, const QString& type, const QString& countryName) {
            entry.bindAll({english, chinese, code, origin, standard, type, countryName});
            entry.step();
            entry.reset();
            ++m_dictionaryRows;
        };
        const QVector<StoneName>& names = stoneNames();
        QVector<QString> codes(names.size());
        QHash<QString, int> serials;
        for (int i = 0; i < names.size(); ++i) {
            const StoneName& n = names[i];
            const Category& c = categories()[n.category];
            QString code = n.code;
            // A name without a national code gets one built from the category's code letter, the
            // country id padded to three digits and a serial per prefix: letter M with country 7
            // gives "M007-001", and the next such stone gets "M007-002".
            if (code.isEmpty()) {
                const int countryId = countryIndex(n.country);
                const QString prefix = QStringLiteral("%1%2").arg(c.codeLetter).arg(countryId, 3, 10, QLatin1Char('0'));
                code = QStringLiteral("%1-%2").arg(prefix).arg(++serials[prefix], 3, 10, QLatin1Char('0'));
            }
            // Kept so that finish and synthetic rows reuse the trade name's code.
            codes[i] = code;
            // Stone i is trade name i, so the dictionary shows the same region as the catalogue,
            // including a randomly drawn one.
            const QString origin = m_stones[i].origin;
            add(n.english, n.chinese, code, origin, standardOf(n.country), c.english, n.country);
            // Synonyms share the trade name's code, region and standard.
            for (const QString& synonym : n.synonyms)
                add(synonym, n.chinese, code, origin, standardOf(n.country), c.english, n.country);
        }
        for (const TradeTerm& t : tradeTerms())
            add(t.english, t.chinese, QString(), QString(), QStringLiteral("GB/T 13890-2008"), QString(), QString());
        struct Finish
        {
            const char* english;
            const char* chinese;
        };
        static const Finish finishes[] = {{"Polished", "光面"}, {"Flamed", "火烧面"}, {"Honed", "亚光面"}};
        // At most three rounds. Finish (i+round)%3 gives each name a different finish in each
        // round. Both loops stop as soon as 1050 rows exist, so this stage adds nothing once the
        // count has reached that.
        for (int round = 0; m_dictionaryRows < 1050 && round < 3; ++round) {
            for (int i = 0; i < names.size() && m_dictionaryRows < 1050; ++i) {
                const StoneName& n = names[i];
                const Finish& f = finishes[(i + round) % 3];
                add(n.english + QLatin1Char(' ') + QLatin1String(f.english), n.chinese + QString::fromUtf8(f.chinese),
                    codes[i], m_stones[i].origin, standardOf(n.country), categories()[n.category].english, n.country);
            }
        }
        // Synthetic entries for measurements: a trade name, a grade, a finish and a serial.
        for (int k = 0; m_dictionaryRows < m_dictionaryTarget; ++k) {
            // When the target is not above the current count, this loop never runs. k cycles
            // through the names, then the grade words, then the serials: with N names, k = N+2
            // gives name 2, grade "Extra", serial 1 and finish (N+2)%3. The serial rises after
            // every N×24 rows.
            const int i = k % int(names.size());
            const int grade = (k / int(names.size())) % int(kVariantsEnglish.size());
            const int serial = k / int(names.size() * kVariantsEnglish.size()) + 1;
            const StoneName& n = names[i];
            const Finish& f = finishes[k % 3];
            // The first arg call fills %1 to %3, and .arg(serial) then fills the lowest remaining
            // marker, %4. The row's code is the trade name's code plus "-serial".
            add(QStringLiteral("%1 %2 %3 %4")
                    .arg(n.english, kVariantsEnglish[grade], QLatin1String(f.english))
                    .arg(serial),
                n.chinese + kVariantsChinese[grade] + QString::fromUtf8(f.chinese) + QString::number(serial),
                QStringLiteral("%1-%2").arg(codes[i]).arg(serial), m_stones[i].origin, standardOf(n.country),
                categories()[n.category].english, n.country);
        }

        // Indexes are built after all rows are in, so the inserts do not update them row by row.
        DatabaseSchema::createStoneIndexes(db);
        transaction.commit();
    }
    // QFile::rename does not overwrite an existing file, so the old database is removed first. A
    // failed rename throws and leaves the new build beside the target with its ".new" name.
    QFile::remove(path);
    if (!QFile::rename(building, path))
        throw DovraError(QStringLiteral("Cannot move %1 into place").arg(QDir::toNativeSeparators(path)));
}
