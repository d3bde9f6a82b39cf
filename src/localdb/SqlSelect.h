#pragma once

#include "localdb/SqlCondition.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// A query of one table or view built from parts, with its values bound:
//
//   SqlSelect q("Varnelle_ChineseToEnglish");
//   q.columns({"EnglishName", "ChineseName"})
//    .where(SqlCondition::like("EnglishName", typed))
//    .orderBy("EnglishName")
//    .limit(22, page * 22);
class SqlSelect
{
public:
    explicit SqlSelect(const QString& table);

    SqlSelect& columns(const QStringList& names); // default: all columns
    SqlSelect& where(const SqlCondition& condition);
    SqlSelect& orderBy(const QString& field, Qt::SortOrder order = Qt::AscendingOrder);
    SqlSelect& limit(int count, int offset = 0);

    const QString& table() const { return m_table; }
    QString fields() const;        // "*" or the column list
    QString conditionText() const; // what follows WHERE: condition, ORDER BY, LIMIT (may be empty)
    QString sql() const;           // the whole query
    QString countSql() const;      // the number of rows the condition selects (columns, order and limit aside)
    const QVariantList& params() const { return m_where.params(); }

private:
    QString m_table;
    QStringList m_columns;
    SqlCondition m_where;
    QStringList m_order;
    int m_limit = -1;
    int m_offset = 0;
};
