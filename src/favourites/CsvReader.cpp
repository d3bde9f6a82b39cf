#include "favourites/CsvReader.h"

#include "favourites/CsvFormula.h"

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
            return i;
        }
        for (int k = 1; k <= more; ++k) {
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
        throw CsvError(int(bytes.left(bad).count('\n')) + 1, QStringLiteral("the text is not UTF-8"));
    // The one mark is gone: a second one is text of the first field (the
    // plain decoder would drop it as well).
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

} // namespace

QVector<CsvRecord> CsvReader::read(const QByteArray& content)
{
    const QString text = decodeUtf8(content);
    QVector<CsvRecord> records;
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;

    auto atLineEnd = [&](qsizetype at) {
        return at >= n || text[at] == QLatin1Char('\n') ||
               (text[at] == QLatin1Char('\r') && at + 1 < n && text[at + 1] == QLatin1Char('\n'));
    };
    auto skipLineEnd = [&]() {
        if (i < n && text[i] == QLatin1Char('\r'))
            ++i;
        if (i < n && text[i] == QLatin1Char('\n'))
            ++i;
        ++line;
    };

    while (i < n) {
        if (atLineEnd(i)) { // a blank line
            skipLineEnd();
            continue;
        }
        CsvRecord record;
        record.line = line;
        for (;;) {
            CsvField field;
            if (i < n && text[i] == QLatin1Char('"')) {
                field.quoted = true;
                const int opened = line;
                ++i;
                for (;;) {
                    if (i >= n)
                        throw CsvError(opened, QStringLiteral("a quoted field is never closed"));
                    const QChar c = text[i];
                    if (c == QLatin1Char('"')) {
                        if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                            field.text += c;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (c == QLatin1Char('\n'))
                        ++line;
                    field.text += c;
                    ++i;
                }
                if (!(i >= n || text[i] == QLatin1Char(',') || atLineEnd(i)))
                    throw CsvError(line, QStringLiteral("text follows a closing quote"));
            } else {
                const qsizetype start = i;
                while (i < n && text[i] != QLatin1Char(',') && !atLineEnd(i)) {
                    if (text[i] == QLatin1Char('"'))
                        throw CsvError(line, QStringLiteral("a quote inside a field that does not begin with one"));
                    if (text[i] == QLatin1Char('\r'))
                        throw CsvError(line, QStringLiteral("a carriage return outside quotes"));
                    ++i;
                }
                field.text = text.mid(start, i - start);
            }
            // The apostrophe CsvWriter puts before a formula's first character goes again.
            field.text = CsvFormula::unguarded(field.text);
            record.fields.append(field);
            if (i < n && text[i] == QLatin1Char(',')) {
                ++i;
                continue;
            }
            break;
        }
        records.append(record);
        if (i < n)
            skipLineEnd();
    }
    return records;
}
