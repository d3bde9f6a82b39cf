/*
 * Collects a checked table name, checked column and order names, one condition and an optional
 * limit. It renders them as a full select statement (sql), as the text the engine's table reader
 * takes after WHERE (conditionText), or as a count query. Only the condition carries parameters,
 * so params lines up with the ? placeholders in all three outputs.
 */
#include "localdb/SqlSelect.h"

SqlSelect::SqlSelect(const QString& table) : m_table(SqlCondition::checkedField(table)) {}

SqlSelect& SqlSelect::columns(const QStringList& names)
{
    m_columns.clear();
    for (const QString& name : names)
        m_columns.append(SqlCondition::checkedField(name));
    return *this;
}

SqlSelect& SqlSelect::where(const SqlCondition& condition)
{
    m_where = condition;
    return *this;
}

SqlSelect& SqlSelect::orderBy(const QString& field, Qt::SortOrder order)
{
    m_order.append(SqlCondition::checkedField(field) +
                   (order == Qt::DescendingOrder ? QStringLiteral(" desc") : QString()));
    return *this;
}

SqlSelect& SqlSelect::limit(int count, int offset)
{
    // A negative count becomes 0 and still writes limit 0; without any limit() call m_limit stays
    // -1 and no limit clause is written.
    m_limit = qMax(0, count);
    m_offset = qMax(0, offset);
    return *this;
}

QString SqlSelect::fields() const
{
    return m_columns.isEmpty() ? QStringLiteral("*") : m_columns.join(QLatin1Char(','));
}

QString SqlSelect::conditionText() const
{
    // With no condition the text starts with order by or limit, or is empty when none of the parts
    // is set.
    QStringList parts;
    if (!m_where.isEmpty())
        parts.append(m_where.text());
    if (!m_order.isEmpty())
        parts.append(QStringLiteral("order by ") + m_order.join(QLatin1Char(',')));
    // An offset is written only together with a limit: limit(22, 44) yields limit 22 offset 44,
    // while an offset of 0 is left out.
    if (m_limit >= 0) {
        parts.append(QStringLiteral("limit ") + QString::number(m_limit));
        if (m_offset > 0)
            parts.append(QStringLiteral("offset ") + QString::number(m_offset));
    }
    return parts.join(QLatin1Char(' '));
}

QString SqlSelect::sql() const
{
    QString text = QStringLiteral("select ") + fields() + QStringLiteral(" from ") + m_table;
    if (!m_where.isEmpty())
        text += QStringLiteral(" where ") + m_where.text();
    if (!m_order.isEmpty())
        text += QStringLiteral(" order by ") + m_order.join(QLatin1Char(','));
    if (m_limit >= 0) {
        text += QStringLiteral(" limit ") + QString::number(m_limit);
        if (m_offset > 0)
            text += QStringLiteral(" offset ") + QString::number(m_offset);
    }
    return text;
}

QString SqlSelect::countSql() const
{
    QString text = QStringLiteral("select count(*) from ") + m_table;
    if (!m_where.isEmpty())
        text += QStringLiteral(" where ") + m_where.text();
    return text;
}
