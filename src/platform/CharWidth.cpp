#include "platform/CharWidth.h"

#include <QStringView>

namespace CharWidth {

bool isDoubleWidth(char32_t c)
{
    // The wide and full-width blocks of the East Asian scripts.
    struct Range
    {
        char32_t first;
        char32_t last;
    };
    static constexpr Range wide[] = {
        {0x1100, 0x115F}, // hangul leading jamo
        {0x2E80, 0x303E}, // CJK radicals, Kangxi radicals, ideographic description, CJK symbols and punctuation
        {0x3041, 0x33FF}, // kana, bopomofo, hangul compatibility jamo, kanbun, CJK strokes, enclosed and compatibility
        {0x3400, 0x4DBF}, // CJK unified ideographs extension A
        {0x4E00, 0x9FFF}, // CJK unified ideographs
        {0xA000, 0xA4CF}, // Yi
        {0xA960, 0xA97F}, // hangul jamo extended A
        {0xAC00, 0xD7A3}, // hangul syllables
        {0xF900, 0xFAFF}, // CJK compatibility ideographs
        {0xFE10, 0xFE19}, // vertical forms
        {0xFE30, 0xFE6F}, // CJK compatibility forms, small form variants
        {0xFF00, 0xFF60}, // full-width forms
        {0xFFE0, 0xFFE6}, // full-width signs
        {0x1B000, 0x1B16F}, // kana supplement and extended
        {0x20000, 0x2FFFD}, // supplementary ideographic plane
        {0x30000, 0x3FFFD}, // tertiary ideographic plane
    };
    for (const Range& r : wide) {
        if (c < r.first)
            return false;
        if (c <= r.last)
            return true;
    }
    return false;
}

QString splitByCharWidth(const QString& text, const QString& mode)
{
    const bool keepDouble = (mode == QLatin1String("A"));
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane is one character of two code units.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(text[i].unicode());
        if (isDoubleWidth(c) == keepDouble)
            result += QStringView(text).mid(i, pair ? 2 : 1);
        if (pair)
            ++i;
    }
    return result;
}

} // namespace CharWidth
