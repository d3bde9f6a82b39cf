#include "dovra/SqlFunctions.h"

#include "dovra/DovraError.h"
#include "dovra/StoneNumber.h"

#include <QString>

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Whether the only letters of text that have a case are ASCII ones: text is
// ASCII and characters of U+3000..U+9FFF (CJK symbols, kana, the unified
// ideographs; UTF-8 lead bytes E3..E9), none of which has a case. Such a
// text is cased byte by byte. Chinese names are most of the rest.
bool casedByBytes(std::string_view text)
{
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c < 0xE3 || c > 0xE9 || i + 2 >= size || (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80 ||
            (static_cast<unsigned char>(text[i + 2]) & 0xC0) != 0x80)
            return false;
        i += 3;
    }
    return true;
}

std::string_view textArg(sqlite3_value* value)
{
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? std::string_view(text, size_t(sqlite3_value_bytes(value))) : std::string_view();
}

// One byte of a text casedByBytes() accepts: only ASCII letters change.
char caseByte(char c, bool lower)
{
    if (lower)
        return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
    return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}

// Any other text goes through QString, so that accented and other letters are cased too.
std::string caseByQt(std::string_view text, bool lower)
{
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return (lower ? s.toLower() : s.toUpper()).toStdString();
}

// ASCII and Chinese texts, by far the most common, are cased byte by byte.
std::string changeCase(std::string_view text, bool lower)
{
    if (!casedByBytes(text))
        return caseByQt(text, lower);
    std::string result(text);
    for (char& c : result)
        c = caseByte(c, lower);
    return result;
}

void caseFunction(sqlite3_context* context, int, sqlite3_value** argv, bool lower)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const std::string_view text = textArg(argv[0]);
    if (casedByBytes(text)) {
        // Called for every row of a search: cased straight into SQLite's own buffer.
        char* result = static_cast<char*>(sqlite3_malloc64(text.size() + 1));
        if (!result) {
            sqlite3_result_error_nomem(context);
            return;
        }
        for (size_t i = 0; i < text.size(); ++i)
            result[i] = caseByte(text[i], lower);
        result[text.size()] = '\0';
        sqlite3_result_text64(context, result, text.size(), sqlite3_free, SQLITE_UTF8);
        return;
    }
    const std::string result = caseByQt(text, lower);
    sqlite3_result_text64(context, result.data(), result.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void lcaseFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    caseFunction(context, argc, argv, true);
}

void ucaseFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    caseFunction(context, argc, argv, false);
}

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte offset of the 0-based character position chars; npos beyond the end.
size_t byteOffset(std::string_view text, qint64 chars)
{
    size_t i = 0;
    while (chars > 0 && i < text.size()) {
        ++i;
        while (i < text.size() && isContinuation(text[i]))
            ++i;
        --chars;
    }
    return chars > 0 ? std::string_view::npos : i;
}

qint64 charCount(std::string_view text)
{
    qint64 count = 0;
    for (const char c : text) {
        if (!isContinuation(c))
            ++count;
    }
    return count;
}

// InStr([start,] s, find [, compare]): the character position of find in s at
// or after start; 0 when absent; start when find is empty; null with a null s or find.
void instrFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    const int sIndex = 1, findIndex = 2;
    const qint64 start = sqlite3_value_int64(argv[0]);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[sIndex]) == SQLITE_NULL ||
        sqlite3_value_type(argv[findIndex]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    if (start < 1) {
        sqlite3_result_error(context, "Invalid procedure call: InStr start must be 1 or more", -1);
        return;
    }
    const bool ignoreCase = argc == 4 && sqlite3_value_int(argv[3]) == 1;
    std::string_view s = textArg(argv[sIndex]);
    std::string_view find = textArg(argv[findIndex]);
    std::string foldedS, foldedFind;
    if (ignoreCase) {
        foldedS = changeCase(s, true);
        foldedFind = changeCase(find, true);
        s = foldedS;
        find = foldedFind;
    }
    const size_t from = byteOffset(s, start - 1);
    if (from == std::string_view::npos) {
        sqlite3_result_int64(context, 0);
        return;
    }
    if (find.empty()) {
        sqlite3_result_int64(context, start);
        return;
    }
    const size_t found = s.find(find, from);
    if (found == std::string_view::npos) {
        sqlite3_result_int64(context, 0);
        return;
    }
    sqlite3_result_int64(context, start + charCount(s.substr(from, found - from)));
}

// StoneValue(value, measure): a test value as StoneNumber::catalogueValue
// reads it (measure 0 density, 1 absorption, 2 compressive, 3 flexural), null
// when unknown. Called for every stone of an index build: numbers, by far the
// most common, skip the conversions.
void stoneValueFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    const int measure = sqlite3_value_int(argv[1]);
    std::optional<double> number;
    if (measure >= 0 && measure <= 3) {
        const auto which = StoneNumber::Measure(measure);
        switch (sqlite3_value_type(argv[0])) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            number = StoneNumber::plausible(which, sqlite3_value_double(argv[0]));
            break;
        case SQLITE_TEXT: {
            const std::string_view text = textArg(argv[0]);
            number = StoneNumber::catalogueValue(which, QString::fromUtf8(text.data(), qsizetype(text.size())));
            break;
        }
        default:
            break;
        }
    }
    if (number)
        sqlite3_result_double(context, *number);
    else
        sqlite3_result_null(context);
}

// ColourFamily(name): StoneNumber::colourFamily, null for null. A catalogue
// has few colour names: each connection keeps the families it has worked out.
void colourFamilyFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    auto* known = static_cast<std::unordered_map<std::string, std::string>*>(sqlite3_user_data(context));
    const std::string_view text = textArg(argv[0]);
    std::string key(text);
    auto found = known->find(key);
    if (found == known->end()) {
        const std::string family =
            StoneNumber::colourFamily(QString::fromUtf8(text.data(), qsizetype(text.size()))).toStdString();
        // A catalogue of made-up colours cannot make the cache grow without bound.
        if (known->size() > 10000)
            known->clear();
        found = known->emplace(std::move(key), family).first;
    }
    sqlite3_result_text(context, found->second.data(), int(found->second.size()), SQLITE_TRANSIENT);
}

void createFunction(sqlite3* db, const char* name, int argc, void (*function)(sqlite3_context*, int, sqlite3_value**))
{
    const int rc = sqlite3_create_function_v2(db, name, argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                              nullptr, function, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DovraError(QString::fromUtf8(sqlite3_errmsg(db)), rc);
}

} // namespace

void registerSqlFunctions(sqlite3* db)
{
    createFunction(db, "lcase", 1, lcaseFunction);
    createFunction(db, "ucase", 1, ucaseFunction);
    createFunction(db, "instr", 3, instrFunction);
    createFunction(db, "instr", 4, instrFunction);
    createFunction(db, "stonevalue", 2, stoneValueFunction);
    const int rc = sqlite3_create_function_v2(
        db, "colourfamily", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
        new std::unordered_map<std::string, std::string>, colourFamilyFunction, nullptr, nullptr,
        [](void* known) { delete static_cast<std::unordered_map<std::string, std::string>*>(known); });
    if (rc != SQLITE_OK)
        throw DovraError(QString::fromUtf8(sqlite3_errmsg(db)), rc);
}
