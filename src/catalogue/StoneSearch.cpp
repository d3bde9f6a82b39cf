#include "catalogue/StoneSearch.h"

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
// The rows narrowed to the name index's candidates: one bound JSON array,
// whatever their number. Empty without candidates.
SqlCondition candidateCondition(const QVector<qint64>* candidates)
{
    if (!candidates)
        return {};
    QByteArray ids = "[";
    for (qint64 id : *candidates) {
        if (ids.size() > 1)
            ids += ',';
        ids += QByteArray::number(id);
    }
    ids += ']';
    return SqlCondition::raw(QStringLiteral("MaterialID in (select value from json_each(?))"),
                             {QString::fromLatin1(ids)});
}
} // namespace

SqlSelect searchQuery(bool nameGiven, const QString& chinesePart, const QString& latinPart,
                      const QVector<Filter>& filters, const QVector<qint64>* candidates)
{
    SqlCondition condition = candidateCondition(candidates);
    if (nameGiven) {
        // Both parts trimmed: the blank between a Chinese and a Latin name belongs to neither.
        condition &= SqlCondition::contains(QStringLiteral("MaterialName"), latinPart.trimmed());
        if (!chinesePart.trimmed().isEmpty())
            condition &= SqlCondition::contains(QStringLiteral("MaterialName_cn"), chinesePart.trimmed());
    }
    condition &= SqlCondition::notContains(QStringLiteral("Pic"), QStringLiteral(".gif"));
    condition &= filterCondition(filters);
    SqlSelect query(QStringLiteral("StoneInfo_View"));
    query.where(condition)
        .orderBy(QStringLiteral("ReleaseDate"), Qt::DescendingOrder)
        .orderBy(QStringLiteral("MaterialID"));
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

SqlSelect suggestionQuery(const QString& typed, const QVector<Filter>& filters, const QVector<qint64>* candidates)
{
    const QString text = typed.trimmed();
    SqlSelect query(QStringLiteral("StoneInfo_View"));
    query.columns({QStringLiteral("MaterialName"), QStringLiteral("MaterialName_cn")})
        .where(candidateCondition(candidates) &&
               (SqlCondition::like(QStringLiteral("MaterialName"), text) ||
                SqlCondition::like(QStringLiteral("MaterialName_cn"), text)) &&
               filterCondition(filters))
        .orderBy(QStringLiteral("MaterialID"))
        .limit(10);
    return query;
}

QString suggestionEntry(const QString& name, const QString& chineseName, bool chinese)
{
    return chinese ? chineseName + name : name;
}

} // namespace StoneSearch
