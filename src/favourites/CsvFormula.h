#pragma once

#include <QString>

// Spreadsheet programs take a cell whose text begins with =, +, -, @, a tab or
// a carriage return for a formula, and run it. CsvWriter therefore writes such
// a text behind an apostrophe, which those programs show as text, and
// CsvReader takes that apostrophe off again. A text that already begins with
// apostrophes before one of those characters gets one more as well, so that
// every text reads back exactly as it was written.
namespace CsvFormula {

// The text as it is written: with one apostrophe more in front when it needs one.
QString guarded(const QString& text);
// The text as it was before guarded(): one apostrophe less where guarded() added one.
QString unguarded(const QString& text);

} // namespace CsvFormula
