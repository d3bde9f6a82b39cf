#include "catalogue/DictionarySearch.h"

#include "localdb/LocalDb.h"
#include "platform/ClientDataSet.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {
const QString kTable = QStringLiteral("Varnelle_ChineseToEnglish");
}

const QStringList& DictionarySearch::columns()
{
    static const QStringList names{QStringLiteral("EnglishName"),    QStringLiteral("ChineseName"),
                                   QStringLiteral("Code"),           QStringLiteral("origin"),
                                   QStringLiteral("SourceStandard"), QStringLiteral("StoneType"),
                                   QStringLiteral("Country")};
    return names;
}

SqlCondition DictionarySearch::condition(const Criteria& criteria)
{
    SqlCondition where;
    const QString english = criteria.englishName.trimmed();
    const QString chinese = criteria.chineseName.trimmed();
    const QString code = criteria.code.trimmed();
    // LIKE with the text escaped: SQLite's own matching, which reads the
    // search indexes several times faster than the InStr and LCase functions.
    if (!english.isEmpty())
        where &= SqlCondition::like(QStringLiteral("EnglishName"), english);
    if (!chinese.isEmpty())
        where &= SqlCondition::like(QStringLiteral("ChineseName"), chinese);
    if (!code.isEmpty())
        where &= SqlCondition::like(QStringLiteral("Code"), code);
    if (!criteria.stoneType.isEmpty())
        where &= SqlCondition::equals(QStringLiteral("StoneType"), criteria.stoneType);
    return where;
}

SqlSelect DictionarySearch::pageQuery(const SqlCondition& condition, int page)
{
    // ID after the name: equal names keep one order, so no row shows on two pages.
    SqlSelect query(kTable);
    query.columns(columns())
        .where(condition)
        .orderBy(QStringLiteral("EnglishName"))
        .orderBy(QStringLiteral("ID"))
        .limit(PageSize, qMax(0, page) * PageSize);
    return query;
}

int DictionarySearch::countMatches(const SqlCondition& condition)
{
    QString sql = QStringLiteral("select count(*) from ") + kTable;
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition.text();
    ClientDataSet result;
    LocalDb::read(LocalDb::StoneData, result, sql, condition.params());
    return result.isEmpty() ? 0 : result.valueAt(0, 0).toInt();
}

void DictionarySearch::search(const Criteria& criteria, ClientDataSet& rows)
{
    const SqlCondition where = condition(criteria);
    const SqlSelect query = pageQuery(where, 0);
    ClientDataSet firstPage;
    LocalDb::read(LocalDb::StoneData, firstPage, query);
    // A first page that is not full holds every match: no need to count them again.
    const int count = firstPage.recordCount() < PageSize ? firstPage.recordCount() : countMatches(where);
    rows.setData(firstPage.packet());
    // Both reads succeeded: the new search replaces the old one.
    m_condition = where;
    m_count = count;
    m_page = 0;
    m_searched = true;
    m_lastQuery = query.sql();
}

void DictionarySearch::readPage(int page, ClientDataSet& rows)
{
    const SqlSelect query = pageQuery(m_condition, page);
    LocalDb::read(LocalDb::StoneData, rows, query);
    m_page = page;
    m_lastQuery = query.sql();
}

void DictionarySearch::showPage(int page, ClientDataSet& rows)
{
    if (m_count <= 0)
        return;
    readPage(std::clamp(page, 0, pageCount() - 1), rows);
}

int DictionarySearch::goTo(const QString& typed, ClientDataSet& rows)
{
    if (m_count <= 0)
        return m_page;
    const QString text = typed.trimmed();
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    if (!wholeNumber.match(text).hasMatch())
        return m_page;
    bool ok = false;
    qlonglong number = text.toLongLong(&ok);
    if (!ok) // too many digits for a number: far before the first or beyond the last page
        number = text.startsWith(QLatin1Char('-')) ? std::numeric_limits<qlonglong>::min()
                                                   : std::numeric_limits<qlonglong>::max();
    const qlonglong page = std::clamp<qlonglong>(number, 1, pageCount()) - 1;
    showPage(int(page), rows);
    return m_page;
}

QString DictionarySearch::indicator() const
{
    if (!m_searched)
        return {};
    if (m_count <= 0)
        return QStringLiteral("0/0");
    return QStringLiteral("%1/%2").arg(m_page * PageSize + 1).arg(m_count);
}

DictionarySearch::ButtonStates DictionarySearch::buttonStates() const
{
    ButtonStates states{true, true, true, true};
    if ((m_page + 1) * PageSize >= m_count) // the last page is shown
        states.next = states.last = false;
    if (m_page == 0)
        states.first = states.prior = false;
    if (m_count <= PageSize) // a single page
        states = ButtonStates();
    return states;
}

QString DictionarySearch::rowsAsText(const ClientDataSet& rows, QList<int> records, const QStringList& fields)
{
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    QVector<int> indexes;
    for (const QString& field : fields)
        indexes.append(rows.fieldIndex(field));
    static const QRegularExpression breaks(QStringLiteral("[\\t\\r\\n]"));
    QString text;
    for (const int record : std::as_const(records)) {
        if (record < 0 || record >= rows.recordCount())
            continue;
        QStringList values;
        for (const int index : std::as_const(indexes))
            values.append(index < 0 ? QString() : rows.textAt(record, index).replace(breaks, QStringLiteral(" ")));
        text += values.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}
