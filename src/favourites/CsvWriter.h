#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// Writes comma-separated text as RFC 4180 has it: UTF-8 behind a byte-order
// mark (so that spreadsheet programs read Chinese names), records ending in
// CRLF. A field is quoted when it holds a comma, a quote, a line break or
// leading or trailing blanks, and quotes inside are doubled. A null value is
// written as nothing at all and an empty text as "", so that CsvReader tells
// them apart again. A text a spreadsheet program would take for a formula is
// written behind an apostrophe (see CsvFormula).
class CsvWriter
{
public:
    CsvWriter();

    void addRecord(const QVector<QVariant>& values); // null QVariant = no value; others as text
    void addRecord(const QStringList& texts);

    QByteArray content() const { return m_content; }

    static QString field(const QVariant& value);

private:
    QByteArray m_content;
};
