#include "catalogue/StoneSearch.h"

#include "dovra/StoneNameIndex.h"

namespace StoneSearch {

QString countryField(bool chinese)
{
    return chinese ? QStringLiteral("CountryName") : QStringLiteral("CountryName_en");
}

QString catalogField(bool chinese)
{
    // The category list holds the English category names in both languages,
    // so the comparison is always with the English column.
    Q_UNUSED(chinese)
    return QStringLiteral("CatalogName_en");
}

QString colorField(bool chinese)
{
    return chinese ? QStringLiteral("ColorName") : QStringLiteral("ColorName_en");
}

namespace {
SqlCondition filterCondition(const QVector<Filter>& filters)
{
    SqlCondition all;
    for (const Filter& f : filters)
        all &= SqlCondition::equals(f.field, f.value);
    return all;
}

// The conditions shared by the catalogue and the search index: the name's
// parts and the filters, on columns both hold. answered: the name index
// column ("latin" or "cn") whose part the name index has matched already.
SqlCondition nameAndFilters(const Search& search, const QString& answered = {})
{
    SqlCondition condition;
    if (search.nameGiven) {
        // Both parts trimmed: the blank between a Chinese and a Latin name belongs to neither.
        if (answered != QLatin1String("latin"))
            condition &= SqlCondition::contains(QStringLiteral("MaterialName"), search.latinPart.trimmed());
        if (!search.chinesePart.trimmed().isEmpty() && answered != QLatin1String("cn"))
            condition &= SqlCondition::contains(QStringLiteral("MaterialName_cn"), search.chinesePart.trimmed());
    }
    condition &= filterCondition(search.filters);
    return condition;
}

// The stones a search can show: their picture is not a ".gif". The search
// index holds the same test, evaluated when it was built, as "shown".
SqlCondition shownStones(bool throughIndex)
{
    return throughIndex ? SqlCondition::equals(QStringLiteral("shown"), 1)
                        : SqlCondition::notContains(QStringLiteral("Pic"), QStringLiteral(".gif"));
}
} // namespace

SqlSelect searchQuery(const Search& search)
{
    SqlCondition condition = nameAndFilters(search);
    condition &= shownStones(false);
    SqlSelect query(QStringLiteral("StoneInfo_View"));
    query.where(condition)
        .orderBy(QStringLiteral("ReleaseDate"), Qt::DescendingOrder)
        .orderBy(QStringLiteral("MaterialID"));
    return query;
}

SqlSelect indexQuery(const Search& search, bool withNames)
{
    SqlCondition condition = shownStones(true);
    QString answered;
    if (search.nameGiven && withNames) {
        // The name index matches exactly what InStr over LCase matches (it
        // holds the names lower-cased as LCase does): that part is not checked again.
        const auto [column, text] = indexLookup(search.chinesePart, search.latinPart);
        if (const std::optional<QString> phrase = StoneNameIndex::matchPhrase(column, text)) {
            condition &=
                SqlCondition::raw(QStringLiteral("pos in (select rowid from names where names match ?)"), {*phrase});
            answered = column;
        }
    }
    condition &= nameAndFilters(search, answered);
    SqlSelect query(QStringLiteral("stones"));
    query.columns({QStringLiteral("MaterialID")}).where(condition).orderBy(QStringLiteral("pos"));
    return query;
}

std::pair<QString, QString> indexLookup(const QString& chinesePart, const QString& latinPart)
{
    const QString latin = latinPart.trimmed();
    const QString chinese = chinesePart.trimmed();
    if (chinese.size() > latin.size())
        return {QStringLiteral("cn"), chinese};
    return {QStringLiteral("latin"), latin};
}

SqlSelect suggestionQuery(const QString& typed, const QVector<Filter>& filters, bool throughIndex, bool withNames)
{
    const QString text = typed.trimmed();
    // Only stones the search can show: a suggestion always finds its stone.
    SqlCondition narrowed = shownStones(throughIndex);
    if (throughIndex && withNames) {
        // The name index folds every letter's case, LIKE only ASCII letters':
        // it narrows the rows, LIKE still decides.
        if (const std::optional<QString> phrase = StoneNameIndex::matchPhrase(QString(), text))
            narrowed &=
                SqlCondition::raw(QStringLiteral("pos in (select rowid from names where names match ?)"), {*phrase});
    }
    SqlSelect query(throughIndex ? QStringLiteral("stones") : QStringLiteral("StoneInfo_View"));
    query.columns({QStringLiteral("MaterialName"), QStringLiteral("MaterialName_cn")})
        .where(narrowed &&
               (SqlCondition::like(QStringLiteral("MaterialName"), text) ||
                SqlCondition::like(QStringLiteral("MaterialName_cn"), text)) &&
               filterCondition(filters));
    // In the search's order, newest first: the index holds its rows in that
    // order, so the first ten are found without reading every match.
    if (throughIndex)
        query.orderBy(QStringLiteral("pos"));
    else
        query.orderBy(QStringLiteral("ReleaseDate"), Qt::DescendingOrder).orderBy(QStringLiteral("MaterialID"));
    query.limit(10);
    return query;
}

QString suggestionEntry(const QString& name, const QString& chineseName, bool chinese)
{
    return chinese ? chineseName + name : name;
}

} // namespace StoneSearch
