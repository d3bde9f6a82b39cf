#pragma once

#include <QString>

// Character width by script: the characters of the East Asian scripts
// (Chinese characters, kana, hangul, and the full-width punctuation and forms
// typed with them) are double-width; every other character, accented Latin
// letters included, is single-width. The judgement does not depend on the
// system's code page, so "Marrón" stays one Latin word on any system.
namespace CharWidth {

bool isDoubleWidth(char32_t codePoint);

// Keeps, in order, the double-width characters when mode is "A" and the
// single-width ones for any other mode.
QString splitByCharWidth(const QString& text, const QString& mode);

} // namespace CharWidth
