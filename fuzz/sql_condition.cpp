// The condition builder: text a user types into a search box becomes a
// condition whose values are bound, never part of the query. An input is
// lines: the first is taken as a field name (which must be refused unless it
// is a plain name), every other line as typed text. Each typed text is
// searched for in a table holding exactly that text: the query must be the
// same whatever was typed, translate, run, and find that one row.

#include "FuzzSupport.h"
#include "SqliteProbe.h"

#include "dovra/DovraError.h"
#include "dovra/SqlDialect.h"
#include "localdb/SqlCondition.h"
#include "localdb/SqlSelect.h"

namespace {

using Build = SqlCondition (*)(const QString& typed);

const QString Name = QStringLiteral("Name");
const QString Pic = QStringLiteral("Pic");

SqlSelect searchFor(Build build, const QString& typed)
{
    return SqlSelect(QStringLiteral("Stone")).columns({Name, Pic}).where(build(typed));
}

// The query of a search; its text does not depend on what was typed.
SqlSelect search(Build build, const QString& typed)
{
    const SqlSelect query = searchFor(build, typed);
    if (query.sql() != searchFor(build, QStringLiteral("x")).sql())
        qFatal("typed text changed the query: %s", qPrintable(query.sql()));
    return query;
}

void expectFound(Fuzz::SqliteProbe& probe, const SqlSelect& query, const char* how)
{
    const QString sql = SqlDialect::translate(query.sql());
    const Fuzz::SqliteProbe::Result result = probe.run(sql, query.params());
    if (!result.ran)
        qFatal("the query of a %s search does not run: %s\n%s", how, probe.error(), qPrintable(sql));
    if (result.rows != 1)
        qFatal("a %s search for a stored text finds %d rows", how, result.rows);
}

SqlCondition exactLike(const QString& t)
{
    return SqlCondition::like(Name, t, SqlCondition::Match::Exact);
}
SqlCondition containsLike(const QString& t)
{
    return SqlCondition::like(Name, t);
}
SqlCondition endsWithLike(const QString& t)
{
    return SqlCondition::like(Name, t, SqlCondition::Match::EndsWith);
}
SqlCondition contains(const QString& t)
{
    return SqlCondition::contains(Name, t);
}
SqlCondition equals(const QString& t)
{
    return SqlCondition::equals(Name, t);
}
// Combined the way the search windows combine.
SqlCondition combined(const QString& t)
{
    return (SqlCondition::contains(Name, t) || SqlCondition::like(Pic, t, SqlCondition::Match::StartsWith)) &&
           SqlCondition::notContains(Pic, QStringLiteral(".gif")) &&
           SqlCondition::notEquals(Name, t + t + QStringLiteral("x"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::application<QCoreApplication>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fuzz::SqliteProbe probe;
    const QStringList lines = Fuzz::text(data, size).split(QLatin1Char('\n'));

    const QString field = lines.first();
    try {
        SqlCondition::checkedField(field);
        if (!SqlDialect::isIdentifier(field))
            qFatal("a field name that is not a plain name was accepted");
        (void)SqlSelect(field).orderBy(field, Qt::DescendingOrder).where(SqlCondition::isNull(field)).sql();
    } catch (const DovraError&) {
        if (SqlDialect::isIdentifier(field))
            qFatal("a plain field name was refused");
    }

    SqlCondition any;
    for (qsizetype i = 1; i < lines.size() && i <= 8; ++i) {
        const QString& typed = lines.at(i);
        probe.oneStone(typed);
        expectFound(probe, search(exactLike, typed), "exact like");
        expectFound(probe, search(containsLike, typed), "like");
        expectFound(probe, search(endsWithLike, typed), "ends-with like");
        expectFound(probe, search(contains, typed), "contains");
        expectFound(probe, search(equals, typed), "equals");
        expectFound(probe, search(combined, typed).orderBy(Name).limit(22, 0), "combined");
        any = any || SqlCondition::like(Name, typed, SqlCondition::Match::StartsWith);
    }
    if (!any.isEmpty())
        expectFound(probe, SqlSelect(QStringLiteral("Stone")).where(any).limit(22), "any of");
    return 0;
}
