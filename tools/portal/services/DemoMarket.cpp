#include "portal/services/DemoMarket.h"

#include <QMap>

#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace {

quint64 splitmix(quint64 x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Country numbers as the demo catalogue numbers them (English alphabetical order).
const QVector<QPair<int, QString>>& builtInCountries()
{
    static const QVector<QPair<int, QString>> list = {
        {11, QStringLiteral("Australia")},
        {27, QStringLiteral("Brazil")},
        {41, QStringLiteral("China")},
        {59, QStringLiteral("Egypt")},
        {75, QStringLiteral("Germany")},
        {78, QStringLiteral("Greece")},
        {93, QStringLiteral("India")},
        {95, QStringLiteral("Iran")},
        {100, QStringLiteral("Italy")},
        {103, QStringLiteral("Japan")},
        {169, QStringLiteral("Portugal")},
        {174, QStringLiteral("Russian Federation")},
        {199, QStringLiteral("Spain")},
        {217, QStringLiteral("Turkey")},
        {223, QStringLiteral("United Arab Emirates")},
        {225, QStringLiteral("United States")},
        {232, QStringLiteral("Vietnam")},
    };
    return list;
}

QVector<DemoMarket::Stone> builtInStones()
{
    struct Row
    {
        const char* name;
        const char* nameCn;
        int country;
    };
    static const Row rows[] = {
        {"Carrara White", "卡拉拉白", 100},
        {"Nero Marquina", "黑白根", 199},
        {"G603", "芝麻白", 41},
        {"Absolute Black", "绝对黑", 93},
        {"Crema Marfil", "西班牙米黄", 199},
        {"Emperador Dark", "深啡网", 199},
        {"Kashmir White", "克什米尔白", 93},
        {"Travertine Classic", "罗马洞石", 217},
        {"Giallo Veneziano", "威尼斯金", 27},
        {"Shanxi Black", "山西黑", 41},
        {"Botticino Classico", "新古典米黄", 100},
        {"Thassos White", "雪花白", 78},
    };
    QVector<DemoMarket::Stone> stones;
    int id = 1;
    for (const Row& row : rows) {
        DemoMarket::Stone s;
        s.id = id;
        s.name = QString::fromUtf8(row.name);
        s.nameCn = QString::fromUtf8(row.nameCn);
        s.countryId = row.country;
        for (const auto& c : builtInCountries()) {
            if (c.first == row.country)
                s.countryName = c.second;
        }
        QString slug = s.name.toLower();
        slug.replace(QLatin1Char(' '), QLatin1Char('-'));
        s.pic = QStringLiteral("Picture/Stone/%1-%2B.jpg").arg(slug).arg(id);
        stones.append(s);
        ++id;
    }
    return stones;
}

QString text(sqlite3_stmt* statement, int column)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return bytes ? QString::fromUtf8(bytes) : QString();
}

// Reads the stones and countries; false (and *why) when the file is not a usable stone database.
bool readDatabase(const QString& path, QVector<DemoMarket::Stone>* stones, QVector<QPair<int, QString>>* countries,
                  QString* why)
{
    sqlite3* db = nullptr;
    // Read-only: the file belongs to the demo program folder, and may be open there.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        *why = QString::fromUtf8(db ? sqlite3_errmsg(db) : "cannot open");
        sqlite3_close(db);
        return false;
    }
    bool ok = true;
    auto query = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            *why = QString::fromUtf8(sqlite3_errmsg(db));
            ok = false;
            return;
        }
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            row(statement);
        if (rc != SQLITE_DONE) {
            *why = QString::fromUtf8(sqlite3_errmsg(db));
            ok = false;
        }
        sqlite3_finalize(statement);
    };
    query("select CountryID, countryname_en from Sys_Country order by CountryID", [&](sqlite3_stmt* s) {
        countries->append({sqlite3_column_int(s, 0), text(s, 1)});
    });
    if (ok) {
        query("select MaterialID, MaterialName, MaterialName_CN, CountryID, CountryName_en, Pic "
              "from StoneInfo_View order by MaterialID",
              [&](sqlite3_stmt* s) {
                  DemoMarket::Stone stone;
                  stone.id = sqlite3_column_int(s, 0);
                  stone.name = text(s, 1).trimmed();
                  stone.nameCn = text(s, 2);
                  stone.countryId = sqlite3_column_int(s, 3);
                  stone.countryName = text(s, 4);
                  stone.pic = text(s, 5);
                  stones->append(stone);
              });
    }
    sqlite3_close(db);
    if (ok && stones->isEmpty()) {
        *why = QStringLiteral("no stones");
        ok = false;
    }
    return ok;
}

const char* const ProductForms[] = {
    "Polished Slabs 2cm", "Polished Slabs 3cm", "Tiles 60x60", "Honed Tiles 30x60", "Blocks",
    "Countertops",        "Cut-to-size",        "Mosaic"};

} // namespace

QString DemoMarket::serviceDateTime(const QDate& date, int hour)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral("T%1:00:00+08:00").arg(hour, 2, 10, QLatin1Char('0'));
}

quint64 DemoMarket::hash(quint64 a, quint64 b) const
{
    return splitmix(splitmix(Seed ^ a) ^ (b * 0x100000001b3ULL));
}

DemoMarket DemoMarket::load(const QString& stoneDatabase, const QDate& today, const Member& member, QString* source)
{
    DemoMarket market;
    market.m_member = member;
    QVector<QPair<int, QString>> countries;
    QString why;
    if (!stoneDatabase.isEmpty() && readDatabase(stoneDatabase, &market.m_stones, &countries, &why)) {
        market.m_fromDatabase = true;
        if (source)
            *source = QStringLiteral("%1 stones from %2").arg(market.m_stones.size()).arg(stoneDatabase);
    } else {
        market.m_stones = builtInStones();
        countries = builtInCountries();
        if (source) {
            *source = stoneDatabase.isEmpty() ? QStringLiteral("built-in catalogue (no stone database)")
                                              : QStringLiteral("built-in catalogue (%1: %2)").arg(stoneDatabase, why);
        }
    }
    market.derive(today, countries);
    return market;
}

void DemoMarket::derive(const QDate& today, const QVector<QPair<int, QString>>& countries)
{
    m_today = today;
    for (int i = 0; i < m_stones.size(); ++i)
        m_byName[m_stones[i].name.trimmed().toLower()].append(i);

    QMap<QString, int> countryByName;
    for (const auto& c : countries)
        countryByName.insert(c.second, c.first);
    auto countryId = [&](const QString& name) { return countryByName.value(name, -1); };

    // Companies: sellers in the stones' countries, buyers in the big markets.
    static const char* const first[] = {"Golden", "Silver Rock", "Bluestone", "Crescent",   "Summit",
                                        "Harbor", "Northern",    "Eastern",   "Jade River", "Granite Peak"};
    static const char* const second[] = {"Trading", "Industries", "Quarries", "Marble Works", "Imports", "Group"};
    static const char* const contacts[] = {"Li Wei",    "Marco Rossi", "Ayse Demir",      "Raj Patel",
                                           "Ana Souza", "Juan Garcia", "Eleni Papadakis", "Omar Haddad"};
    QVector<QPair<int, QString>> companyCountries;
    for (const Stone& s : m_stones) {
        const QPair<int, QString> c{s.countryId, s.countryName};
        if (!companyCountries.contains(c))
            companyCountries.append(c);
        if (companyCountries.size() >= 12)
            break;
    }
    for (const char* name : {"United States", "Germany", "United Arab Emirates", "Japan", "Australia"}) {
        const int id = countryId(QString::fromLatin1(name));
        if (id >= 0)
            companyCountries.append({id, QString::fromLatin1(name)});
    }
    for (int i = 0; i < 40; ++i) {
        Company c;
        c.id = QStringLiteral("C%1").arg(1001 + i);
        c.name = QStringLiteral("%1 %2 Co., Ltd.")
                     .arg(QLatin1String(first[i % 10]), QLatin1String(second[(i / 10 + i) % 6]));
        c.contact = QString::fromLatin1(contacts[hash(i, 7) % 8]);
        const auto& country = companyCountries.at(int(hash(i, 8) % quint64(companyCountries.size())));
        c.countryId = country.first;
        c.countryName = country.second;
        m_companies.append(c);
    }
    if (m_member.companyId.isEmpty())
        m_member.companyId = m_companies.first().id;

    struct FairPlace
    {
        const char* city;
        const char* country;
    };
    static const FairPlace places[] = {
        {"Xiamen", "China"},
        {"Verona", "Italy"},
        {"Izmir", "Turkey"},
        {"Bangalore", "India"},
        {"Vitoria", "Brazil"},
        {"Nuremberg", "Germany"},
        {"Dubai", "United Arab Emirates"},
        {"Las Vegas", "United States"},
        {"Carrara", "Italy"},
        {"Shuitou", "China"},
        {"Madrid", "Spain"},
        {"Athens", "Greece"},
        {"Lisbon", "Portugal"},
        {"Cairo", "Egypt"},
        {"Tehran", "Iran"},
        {"Tokyo", "Japan"},
        {"Moscow", "Russian Federation"},
        {"Sydney", "Australia"},
        {"Jaipur", "India"},
        {"Yunfu", "China"},
        {"Istanbul", "Turkey"},
        {"Orlando", "United States"},
        {"Macael", "Spain"},
        {"Hanoi", "Vietnam"},
    };
    static const char* const kinds[] = {"International Stone Fair", "Marble & Granite Expo", "Natural Stone Week"};
    int index = 0;
    for (const FairPlace& place : places) {
        Fair f;
        f.id = QStringLiteral("F%1").arg(2001 + index);
        f.city = QString::fromLatin1(place.city);
        f.name = f.city + QLatin1Char(' ') + QLatin1String(kinds[index % 3]);
        f.countryName = QString::fromLatin1(place.country);
        f.countryId = countryId(f.countryName);
        // Six fairs lie in the past (their reports); the seventh began yesterday.
        const int offset = index == 6 ? -1 : (index - 6) * 19 + int(hash(index, 9) % 7);
        f.begin = today.addDays(offset);
        f.end = f.begin.addDays(3 + int(hash(index, 10) % 3));
        f.commended = index % 2 == 0;
        f.hot = index >= 6 && index % 3 != 2;
        f.picture = m_stones.at(int(hash(index, 11) % quint64(m_stones.size()))).pic;
        m_fairs.append(f);
        ++index;
    }
    std::sort(m_fairs.begin(), m_fairs.end(), [](const Fair& a, const Fair& b) { return a.begin < b.begin; });
}

const DemoMarket::Company* DemoMarket::company(const QString& id) const
{
    for (const Company& c : m_companies) {
        if (c.id.compare(id.trimmed(), Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const DemoMarket::Stone* DemoMarket::findStone(const QString& name, const QString& countryId) const
{
    const QVector<int> found = m_byName.value(name.trimmed().toLower());
    if (found.isEmpty())
        return nullptr;
    for (int i : found) {
        if (QString::number(m_stones[i].countryId) == countryId.trimmed())
            return &m_stones[i];
    }
    return &m_stones[found.first()];
}

QVector<MarketRow> DemoMarket::products(const Stone& stone) const
{
    QVector<MarketRow> rows;
    const int count = int(hash(stone.id, 1) % 10); // 0 .. 9: some stones have none, many more than a page
    for (int k = 0; k < count; ++k) {
        const Company& c = m_companies.at(int(hash(stone.id, 100 + k) % quint64(m_companies.size())));
        const QString id = QStringLiteral("P%1-%2").arg(stone.id).arg(k + 1);
        rows.append({{QStringLiteral("ProductID"), id},
                     {QStringLiteral("ProductName"),
                      stone.name + QLatin1Char(' ') + QLatin1String(ProductForms[hash(stone.id, 200 + k) % 8])},
                     {QStringLiteral("CompanyID"), c.id},
                     {QStringLiteral("Name"), c.name},
                     {QStringLiteral("Country"), QString::number(c.countryId)},
                     {QStringLiteral("CountryName"), c.countryName},
                     {QStringLiteral("Picture"), stone.pic},
                     {QStringLiteral("productUrl"), QStringLiteral("/main.aspx?pid=ProductDetail&productid=") + id},
                     {QStringLiteral("companyurl"), QStringLiteral("/main.aspx?pid=CompanyInfo&companyid=") + c.id}});
    }
    return rows;
}

QVector<MarketRow> DemoMarket::prices(const Stone& stone) const
{
    QVector<MarketRow> rows;
    const int count = int(hash(stone.id, 2) % 7);
    for (int k = 0; k < count; ++k) {
        const Company& c = m_companies.at(int(hash(stone.id, 300 + k) % quint64(m_companies.size())));
        const QString id = QStringLiteral("L%1-%2").arg(stone.id).arg(k + 1);
        const double price = 20.0 + double(hash(stone.id, 400 + k) % 18000) / 100.0;
        rows.append(
            {{QStringLiteral("PriceListID"), id},
             {QStringLiteral("Title"), QStringLiteral("%1 %2, FOB USD %3/m2")
                                           .arg(stone.name, QLatin1String(ProductForms[hash(stone.id, 500 + k) % 8]))
                                           .arg(price, 0, 'f', 2)},
             {QStringLiteral("UpdateTime"), serviceDateTime(m_today.addDays(-int(hash(stone.id, 600 + k) % 60)))},
             {QStringLiteral("CountryName"), c.countryName},
             {QStringLiteral("Name"), c.name},
             {QStringLiteral("PricelistUrl"), QStringLiteral("/main.aspx?pid=PriceListDetail&pricelistid=") + id},
             {QStringLiteral("PictureUrl"), stone.pic},
             {QStringLiteral("Country"), QString::number(c.countryId)},
             {QStringLiteral("CompanyID"), c.id}});
    }
    return rows;
}

QVector<MarketRow> DemoMarket::buyLeads(const Stone& stone) const
{
    QVector<MarketRow> rows;
    const int count = int(hash(stone.id, 3) % 6);
    for (int k = 0; k < count; ++k) {
        const Company& c = m_companies.at(int(hash(stone.id, 700 + k) % quint64(m_companies.size())));
        const QString id = QStringLiteral("B%1-%2").arg(stone.id).arg(k + 1);
        rows.append(
            {{QStringLiteral("OfferID"), id},
             {QStringLiteral("theme"), QStringLiteral("Buying %1 %2, %3 m2")
                                           .arg(stone.name, QLatin1String(ProductForms[hash(stone.id, 800 + k) % 8]))
                                           .arg(100 * (1 + hash(stone.id, 900 + k) % 20))},
             {QStringLiteral("CountryName"), c.countryName},
             {QStringLiteral("UpdateTime"), serviceDateTime(m_today.addDays(-int(hash(stone.id, 1000 + k) % 45)))},
             {QStringLiteral("OfferUrl"), QStringLiteral("/main.aspx?pid=OfferDetail&offerid=") + id},
             {QStringLiteral("PictureUrl"), stone.pic},
             {QStringLiteral("Country"), QString::number(c.countryId)}});
    }
    return rows;
}

MarketRow DemoMarket::memberRow() const
{
    const Company* c = company(m_member.companyId);
    return {{QStringLiteral("companyid"), m_member.companyId},
            {QStringLiteral("email"), m_member.email},
            {QStringLiteral("UserName"), m_member.userName},
            {QStringLiteral("CompanyName"), c ? c->name : QString()},
            {QStringLiteral("CountryID"), c ? QString::number(c->countryId) : QString()}};
}

namespace {
MarketRow fairRow(const DemoMarket::Fair& f)
{
    return {{QStringLiteral("StoneFairID"), f.id},
            {QStringLiteral("StoneFairName"), f.name},
            {QStringLiteral("CountryID"), QString::number(f.countryId)},
            {QStringLiteral("BeginDate"), DemoMarket::serviceDateTime(f.begin)},
            {QStringLiteral("EndDate"), DemoMarket::serviceDateTime(f.end, 17)},
            {QStringLiteral("City"), f.city}};
}

QString tradeShowUrl(const DemoMarket::Fair& f)
{
    return QStringLiteral("/main.aspx?pid=InfoCenterTradeShowDetail&tradeShowID=") + f.id;
}
} // namespace

QVector<MarketRow> DemoMarket::allFairs() const
{
    QVector<MarketRow> rows;
    for (const Fair& f : m_fairs)
        rows.append(fairRow(f));
    return rows;
}

QVector<MarketRow> DemoMarket::commendedFairs(int count) const
{
    QVector<MarketRow> rows;
    for (const Fair& f : m_fairs) {
        if (f.commended && rows.size() < count)
            rows.append({{QStringLiteral("StoneFairID"), f.id}, {QStringLiteral("StoneFairName"), f.name}});
    }
    return rows;
}

QVector<MarketRow> DemoMarket::recentFairs(int count) const
{
    QVector<MarketRow> rows;
    for (const Fair& f : m_fairs) {
        if (f.end >= m_today && rows.size() < count) {
            rows.append({{QStringLiteral("StoneFairID"), f.id},
                         {QStringLiteral("Title"), f.name},
                         {QStringLiteral("BeginDate"), serviceDateTime(f.begin)},
                         {QStringLiteral("EndDate"), serviceDateTime(f.end, 17)},
                         {QStringLiteral("Content"), QStringLiteral("%1, %2").arg(f.city, f.countryName)},
                         {QStringLiteral("TradeShowUrl"), tradeShowUrl(f)},
                         {QStringLiteral("CountryID"), QString::number(f.countryId)}});
        }
    }
    return rows;
}

QVector<MarketRow> DemoMarket::hotFairs(int count) const
{
    QVector<MarketRow> rows;
    for (const Fair& f : m_fairs) {
        if (f.hot && f.end >= m_today && rows.size() < count) {
            rows.append({{QStringLiteral("StoneFairID"), f.id},
                         {QStringLiteral("Title"), f.name},
                         {QStringLiteral("BeginDate"), serviceDateTime(f.begin)},
                         {QStringLiteral("EndDate"), serviceDateTime(f.end, 17)},
                         {QStringLiteral("CountryID"), QString::number(f.countryId)},
                         {QStringLiteral("PictureUrl"), f.picture},
                         {QStringLiteral("TradeShowUrl"), tradeShowUrl(f)}});
        }
    }
    return rows;
}

QVector<MarketRow> DemoMarket::fairReports(int count) const
{
    QVector<MarketRow> rows;
    for (auto it = m_fairs.crbegin(); it != m_fairs.crend(); ++it) {
        if (it->end < m_today && rows.size() < count) {
            rows.append({{QStringLiteral("ShowID"), it->id},
                         {QStringLiteral("RetrospectTitle"),
                          QStringLiteral("%1 %2 in review").arg(it->name).arg(it->begin.year())},
                         {QStringLiteral("Menu"), QStringLiteral("InfoCenter")}});
        }
    }
    return rows;
}

QVector<MarketRow> DemoMarket::fairsByCountry() const
{
    QMap<QString, QPair<int, int>> byCountry; // name -> id, count
    for (const Fair& f : m_fairs) {
        auto& entry = byCountry[f.countryName];
        entry.first = f.countryId;
        ++entry.second;
    }
    QVector<MarketRow> rows;
    for (auto it = byCountry.cbegin(); it != byCountry.cend(); ++it) {
        rows.append({{QStringLiteral("CountryID"), QString::number(it.value().first)},
                     {QStringLiteral("CountryName"), it.key()},
                     {QStringLiteral("FairCount"), QString::number(it.value().second)}});
    }
    return rows;
}

QVector<MarketRow> DemoMarket::newMembers(int count) const
{
    QVector<MarketRow> rows;
    for (int i = 0; i < m_companies.size() && rows.size() < count; ++i) {
        const Company& c = m_companies.at(m_companies.size() - 1 - i);
        rows.append({{QStringLiteral("CompanyID"), c.id},
                     {QStringLiteral("CompanyName"), c.name},
                     {QStringLiteral("CountryName"), c.countryName},
                     {QStringLiteral("JoinDate"), serviceDateTime(m_today.addDays(-3 * i))}});
    }
    return rows;
}

QVector<MarketRow> DemoMarket::advertising() const
{
    QVector<MarketRow> rows;
    for (int i = 0; i < 3 && i < m_companies.size(); ++i) {
        const Company& c = m_companies.at(i);
        rows.append({{QStringLiteral("AdID"), QStringLiteral("A%1").arg(i + 1)},
                     {QStringLiteral("Title"), c.name},
                     {QStringLiteral("PictureUrl"), m_stones.at(i % m_stones.size()).pic},
                     {QStringLiteral("LinkUrl"), QStringLiteral("/main.aspx?pid=CompanyInfo&companyid=") + c.id}});
    }
    return rows;
}
