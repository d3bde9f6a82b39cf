/*
 * Builds WHERE fragments in which every value is a ? placeholder carried in a parameter list,
 * while field names must pass checkedField before they are spliced into the text. Comparisons
 * share compare; like escapes the text and adds % wildcards according to Match; contains and
 * notContains use InStr over LCase. join wraps each side in parentheses and appends the parameter
 * lists in placeholder order, dropping an empty side.
 */
#include "localdb/SqlCondition.h"

#include "dovra/DovraError.h"
#include "dovra/SqlDialect.h"

QString SqlCondition::checkedField(const QString& name)
{
    if (!SqlDialect::isIdentifier(name))
        throw DovraError(QStringLiteral("'%1' is not a field name").arg(name));
    return name;
}

SqlCondition SqlCondition::compare(const QString& field, const char* op, const QVariant& value)
{
    // For example compare("Price", ">", 5) gives the text Price>? with the single parameter 5,
    // with no spaces around the operator.
    return {checkedField(field) + QLatin1String(op) + QLatin1Char('?'), {value}};
}

SqlCondition SqlCondition::equals(const QString& field, const QVariant& value)
{
    return compare(field, "=", value);
}

SqlCondition SqlCondition::notEquals(const QString& field, const QVariant& value)
{
    return compare(field, "<>", value);
}

SqlCondition SqlCondition::greaterThan(const QString& field, const QVariant& value)
{
    return compare(field, ">", value);
}

SqlCondition SqlCondition::lessThan(const QString& field, const QVariant& value)
{
    return compare(field, "<", value);
}

SqlCondition SqlCondition::like(const QString& field, const QString& text, Match match)
{
    // The text is escaped before the wildcards are added, so only the % characters added below act
    // as wildcards.
    const QString escaped = SqlDialect::escapeLike(text);
    QString pattern;
    switch (match) {
    case Match::Contains:
        pattern = QLatin1Char('%') + escaped + QLatin1Char('%');
        break;
    case Match::StartsWith:
        pattern = escaped + QLatin1Char('%');
        break;
    case Match::EndsWith:
        pattern = QLatin1Char('%') + escaped;
        break;
    case Match::Exact:
        pattern = escaped;
        break;
    }
    // The escape clause makes backslash the LIKE escape character; the finished pattern is the one
    // bound parameter.
    return {checkedField(field) + QLatin1String(" like ? escape '\\'"), {pattern}};
}

SqlCondition SqlCondition::contains(const QString& field, const QString& text)
{
    // InStr gives the 1-based position or 0, so <>0 means found; LCase on both sides makes the
    // match ignore case.
    return {QStringLiteral("InStr(1,LCase(%1),LCase(?),0)<>0").arg(checkedField(field)), {text}};
}

SqlCondition SqlCondition::notContains(const QString& field, const QString& text)
{
    return {QStringLiteral("InStr(1,LCase(%1),LCase(?),0)=0").arg(checkedField(field)), {text}};
}

SqlCondition SqlCondition::isNull(const QString& field)
{
    return {checkedField(field) + QLatin1String(" is null"), {}};
}

SqlCondition SqlCondition::raw(const QString& clause, const QVariantList& params)
{
    // Trimming turns an all-blank clause into an empty condition, which then disappears in join.
    return {clause.trimmed(), params};
}

SqlCondition SqlCondition::join(const SqlCondition& other, const char* op) const
{
    // Parameters keep placeholder order, this side's first: (a=?) and (b=?) carries {a's value,
    // b's value}.
    if (other.isEmpty())
        return *this;
    if (isEmpty())
        return other;
    return {QLatin1Char('(') + m_text + QLatin1String(") ") + QLatin1String(op) + QLatin1String(" (") + other.m_text +
                QLatin1Char(')'),
            m_params + other.m_params};
}

SqlCondition SqlCondition::operator&&(const SqlCondition& other) const
{
    return join(other, "and");
}

SqlCondition SqlCondition::operator||(const SqlCondition& other) const
{
    return join(other, "or");
}
