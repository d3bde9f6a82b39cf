#pragma once

#include "platform/Exception.h"
#include "platform/ProgramTexts.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// A file that is not well-formed comma-separated text; line() is the line of
// the file (from 1) where the fault lies, message() names it and the line in
// the program's language.
class CsvError : public Exception
{
public:
    CsvError(int line, const QString& fault)
        : Exception(ProgramTexts::text(QStringLiteral("CsvLine")).arg(line).arg(fault)), m_line(line), m_fault(fault)
    {
    }

    int line() const noexcept { return m_line; }
    const QString& fault() const noexcept { return m_fault; } // without the line

private:
    int m_line;
    QString m_fault;
};

struct CsvField
{
    QString text;
    bool quoted = false; // written between double quotes ("" is an empty text, nothing at all is no value)
};

struct CsvRecord
{
    int line = 0; // the file line the record begins on
    QVector<CsvField> fields;
    bool cut = false; // more fields follow than were asked for (see CsvReader::next)
};

// Reads comma-separated text as RFC 4180 has it: records end in CRLF or LF;
// a field is either plain (no double quote in it) or enclosed in double
// quotes, with "" standing for one quote and line breaks allowed inside. The
// text is UTF-8, with or without a byte-order mark. Blank lines between
// records are passed over. Anything else raises CsvError naming the line:
// a quote inside a plain field, text after a closing quote, a quoted field
// never closed, bytes that are not UTF-8. The apostrophe CsvWriter writes
// before a text a spreadsheet program would take for a formula is taken off
// (see CsvFormula).
class CsvReader
{
public:
    // Decodes the text; CsvError when it is not UTF-8.
    explicit CsvReader(const QByteArray& content);

    // Reads the next record into record; false after the last one. At most
    // maxFields fields are read (a negative number: all of them): a record
    // with more comes back with that many and cut set, the rest of it unread,
    // and the reader stops there (later calls return false): a caller never
    // holds more fields than it asked for, however long the line. CsvError
    // for a fault in what is read.
    bool next(CsvRecord& record, int maxFields = -1);

    // Every record of the text.
    static QVector<CsvRecord> read(const QByteArray& content);

private:
    bool atLineEnd(qsizetype at) const;
    void skipLineEnd();

    QString m_text;
    qsizetype m_at = 0; // the next character to read
    int m_line = 1;     // the line of that character
    bool m_stopped = false;
};
