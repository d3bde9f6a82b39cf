/*
 * Gathers UTF-8 bytes in m_content, which begins with the byte-order mark. Each addRecord appends
 * one line ending in CRLF, and field() guards each value against formulas before quoting it.
 */
#include "favourites/CsvWriter.h"

#include "favourites/CsvFormula.h"

CsvWriter::CsvWriter() : m_content("\xEF\xBB\xBF") {}

QString CsvWriter::field(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    const QString text = CsvFormula::guarded(value.toString());
    // Example: =1 becomes '=1 and stays unquoted. The text " a" is written as " a" between quotes,
    // and an empty text as "", so the reader can tell it from a null value.
    const bool quote = text.isEmpty() || text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.front().isSpace() ||
                       text.back().isSpace();
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void CsvWriter::addRecord(const QVector<QVariant>& values)
{
    QStringList fields;
    fields.reserve(values.size());
    for (const QVariant& value : values)
        fields.append(field(value));
    m_content += fields.join(QLatin1Char(',')).toUtf8();
    m_content += "\r\n";
}

void CsvWriter::addRecord(const QStringList& texts)
{
    QVector<QVariant> values;
    values.reserve(texts.size());
    for (const QString& text : texts)
        values.append(text);
    addRecord(values);
}
