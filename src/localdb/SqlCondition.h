#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// A WHERE condition whose values travel as bound parameters, so that text a
// user typed is only ever compared, never read as part of the query:
//
//   SqlCondition c = SqlCondition::contains("MaterialName", typed)
//                    && SqlCondition::notContains("Pic", ".gif")
//                    && SqlCondition::equals("CountryName_en", country);
//
// Field names come from the program and must be plain names (checked). An
// empty condition matches everything and disappears when combined.
class SqlCondition
{
public:
    enum class Match
    {
        Contains,
        StartsWith,
        EndsWith,
        Exact,
    };

    SqlCondition() = default;

    static SqlCondition equals(const QString& field, const QVariant& value);
    static SqlCondition notEquals(const QString& field, const QVariant& value);
    static SqlCondition greaterThan(const QString& field, const QVariant& value);
    static SqlCondition lessThan(const QString& field, const QVariant& value);
    // LIKE with the text escaped: typed % and _ match themselves. Letter case
    // is ignored for ASCII letters, as LIKE does.
    static SqlCondition like(const QString& field, const QString& text, Match match = Match::Contains);
    // The text anywhere in the field, letter case ignored for all letters
    // (InStr over LCase). No character of the text is special.
    static SqlCondition contains(const QString& field, const QString& text);
    static SqlCondition notContains(const QString& field, const QString& text);
    static SqlCondition isNull(const QString& field);
    // A clause written by the program, with ? for each of params.
    static SqlCondition raw(const QString& clause, const QVariantList& params = {});

    SqlCondition operator&&(const SqlCondition& other) const;
    SqlCondition operator||(const SqlCondition& other) const;
    SqlCondition& operator&=(const SqlCondition& other) { return *this = *this && other; }
    SqlCondition& operator|=(const SqlCondition& other) { return *this = *this || other; }

    bool isEmpty() const { return m_text.isEmpty(); }
    const QString& text() const { return m_text; } // with ? placeholders
    const QVariantList& params() const { return m_params; }

    // Raises DovraError unless name is a plain field name.
    static QString checkedField(const QString& name);

private:
    SqlCondition(QString text, QVariantList params) : m_text(std::move(text)), m_params(std::move(params)) {}
    static SqlCondition compare(const QString& field, const char* op, const QVariant& value);
    SqlCondition join(const SqlCondition& other, const char* op) const;

    QString m_text;
    QVariantList m_params;
};
