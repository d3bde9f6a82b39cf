/*
 * Decodes the whole file into m_text once, refusing it with a line number at the first byte that
 * is not well-formed UTF-8, then walks it with m_at and m_line. next() passes over blank lines,
 * reads fields one at a time, quoted or plain, takes the formula guard off each, and ends a record
 * at a line end or after maxFields fields. A cut record sets m_stopped, after which next() only
 * returns false. read() calls next() until it returns false.
 */
#include "favourites/CsvReader.h"

#include "favourites/CsvFormula.h"
#include "platform/ProgramTexts.h"

#include <QStringDecoder>

namespace {

// Offset of the first byte that is not part of a well-formed UTF-8 sequence
// (overlong forms, surrogates and values beyond U+10FFFF included), -1 if none.
qsizetype firstInvalidUtf8(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const uchar b = uchar(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        // Continuation bytes that follow, the least value they may encode, the lead's bits.
        int more = 0;
        uint min = 0;
        uint value = 0;
        // Example: C3 A9 gives value (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80, so it is
        // kept; C0 80 gives 0, an overlong form below 0x80, so it is refused.
        if ((b & 0xE0) == 0xC0) {
            more = 1;
            min = 0x80;
            value = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            more = 2;
            min = 0x800;
            value = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            more = 3;
            min = 0x10000;
            value = b & 0x07;
        } else {
            // A continuation byte with no lead before it, or a lead byte no UTF-8 form begins
            // with.
            return i;
        }
        for (int k = 1; k <= more; ++k) {
            // A sequence cut short by the end of the bytes, or one whose next byte is not of the
            // form 10xxxxxx, is refused at its lead byte.
            if (i + k >= n || (uchar(bytes[i + k]) & 0xC0) != 0x80)
                return i;
            value = (value << 6) | (uchar(bytes[i + k]) & 0x3F);
        }
        if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return i;
        i += more + 1;
    }
    return -1;
}

QString decodeUtf8(const QByteArray& content)
{
    QByteArray bytes = content;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const qsizetype bad = firstInvalidUtf8(bytes);
    if (bad >= 0)
        throw CsvError(int(bytes.left(bad).count('\n')) + 1, ProgramTexts::text(QStringLiteral("CsvNotUtf8")));
    // The one mark is gone: a second one is text of the first field (the
    // plain decoder would drop it as well).
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

} // namespace

CsvReader::CsvReader(const QByteArray& content) : m_text(decodeUtf8(content)) {}

bool CsvReader::atLineEnd(qsizetype at) const
{
    const qsizetype n = m_text.size();
    // A lone carriage return is not a line end here; a plain field that holds one raises CsvError.
    return at >= n || m_text[at] == QLatin1Char('\n') ||
           (m_text[at] == QLatin1Char('\r') && at + 1 < n && m_text[at + 1] == QLatin1Char('\n'));
}

void CsvReader::skipLineEnd()
{
    const qsizetype n = m_text.size();
    if (m_at < n && m_text[m_at] == QLatin1Char('\r'))
        ++m_at;
    if (m_at < n && m_text[m_at] == QLatin1Char('\n'))
        ++m_at;
    // The callers reach this only at a line end, so m_line rises by exactly one for each CRLF or
    // LF that is consumed.
    ++m_line;
}

bool CsvReader::next(CsvRecord& record, int maxFields)
{
    record = CsvRecord();
    if (m_stopped)
        return false;
    const QString& text = m_text;
    const qsizetype n = text.size();
    while (m_at < n && atLineEnd(m_at)) // blank lines
        skipLineEnd();
    if (m_at >= n)
        return false;
    // The line number is taken after the blank lines are skipped, so it names the line where the
    // record's text starts.
    record.line = m_line;
    for (;;) {
        CsvField field;
        if (m_at < n && text[m_at] == QLatin1Char('"')) {
            field.quoted = true;
            // An unclosed quote is reported at the line it opened on, not at the end of the file.
            const int opened = m_line;
            ++m_at;
            for (;;) {
                if (m_at >= n)
                    throw CsvError(opened, ProgramTexts::text(QStringLiteral("CsvQuoteNotClosed")));
                const QChar c = text[m_at];
                if (c == QLatin1Char('"')) {
                    // A doubled quote inside a quoted field is one literal quote, and reading goes
                    // on past both characters.
                    if (m_at + 1 < n && text[m_at + 1] == QLatin1Char('"')) {
                        field.text += c;
                        m_at += 2;
                        continue;
                    }
                    ++m_at;
                    break;
                }
                // Line breaks inside quotes stay in the text, and they still count toward m_line
                // so that later errors name the right file line.
                if (c == QLatin1Char('\n'))
                    ++m_line;
                field.text += c;
                ++m_at;
            }
            // After the closing quote, only a comma, a line end or the end of the text may follow;
            // "ab"c raises CsvError.
            if (!(m_at >= n || text[m_at] == QLatin1Char(',') || atLineEnd(m_at)))
                throw CsvError(m_line, ProgramTexts::text(QStringLiteral("CsvTextAfterQuote")));
        } else {
            const qsizetype start = m_at;
            while (m_at < n && text[m_at] != QLatin1Char(',') && !atLineEnd(m_at)) {
                if (text[m_at] == QLatin1Char('"'))
                    throw CsvError(m_line, ProgramTexts::text(QStringLiteral("CsvQuoteInsideField")));
                if (text[m_at] == QLatin1Char('\r'))
                    throw CsvError(m_line, ProgramTexts::text(QStringLiteral("CsvCarriageReturn")));
                ++m_at;
            }
            field.text = text.mid(start, m_at - start);
        }
        // The apostrophe CsvWriter puts before a formula's first character goes again.
        field.text = CsvFormula::unguarded(field.text);
        record.fields.append(field);
        if (m_at < n && text[m_at] == QLatin1Char(',')) {
            ++m_at;
            // Another field follows: past the most asked for, the rest of the record is not read.
            if (maxFields >= 0 && record.fields.size() >= maxFields) {
                record.cut = true;
                m_stopped = true;
                return true;
            }
            continue;
        }
        break;
    }
    // At the end of the text there is no line break left to skip.
    if (m_at < n)
        skipLineEnd();
    return true;
}

QVector<CsvRecord> CsvReader::read(const QByteArray& content)
{
    CsvReader reader(content);
    QVector<CsvRecord> records;
    CsvRecord record;
    while (reader.next(record))
        records.append(record);
    return records;
}
