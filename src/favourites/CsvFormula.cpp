#include "favourites/CsvFormula.h"

namespace {

bool startsFormula(QChar c)
{
    return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@') ||
           c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

// Whether the text, after any apostrophes in front, begins a formula.
bool needsGuard(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char('\''))
        ++i;
    return i < text.size() && startsFormula(text[i]);
}

} // namespace

namespace CsvFormula {

QString guarded(const QString& text)
{
    return needsGuard(text) ? QLatin1Char('\'') + text : text;
}

QString unguarded(const QString& text)
{
    // Only a text guarded() writes: an apostrophe, maybe more, then a formula's first character.
    if (text.startsWith(QLatin1Char('\'')) && needsGuard(text))
        return text.mid(1);
    return text;
}

} // namespace CsvFormula
