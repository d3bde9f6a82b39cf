// The catalogue's test values: the stone data package comes from the portal,
// and its four test columns hold numbers or texts of any kind. Each input is
// read as every measure, both as text and through the index's SQL function,
// then checked against the standards of every kind and written as the
// windows show it.

#include "FuzzSupport.h"

#include "choice/StoneFitness.h"
#include "choice/StoneTestValues.h"
#include "dovra/SqlFunctions.h"
#include "dovra/StoneNumber.h"

#include <sqlite3.h>

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::application<QCoreApplication>();
    return 0;
}

namespace {

// StoneValue(text, measure) as the index build calls it; nothing for null.
std::optional<double> indexed(const QString& text, int measure)
{
    static sqlite3* db = [] {
        sqlite3* opened = nullptr;
        if (sqlite3_open(":memory:", &opened) != SQLITE_OK)
            qFatal("cannot open an in-memory database");
        registerSqlFunctions(opened);
        return opened;
    }();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "select StoneValue(?, ?)", -1, &statement, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(db));
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(statement, 2, measure);
    if (sqlite3_step(statement) != SQLITE_ROW)
        qFatal("%s", sqlite3_errmsg(db));
    std::optional<double> value;
    if (sqlite3_column_type(statement, 0) != SQLITE_NULL)
        value = sqlite3_column_double(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = Fuzz::text(data, size);
    for (int m = 0; m < 4; ++m) {
        const auto measure = StoneNumber::Measure(m);
        const std::optional<double> value = StoneNumber::catalogueValue(measure, text);
        if (value &&
            (!std::isfinite(*value) || *value < 0 || (measure == StoneNumber::Measure::Density && *value > 4.0) ||
             (measure == StoneNumber::Measure::WaterAbsorption && *value > 50.0)))
            qFatal("implausible value %g read as measure %d", *value, m);
        // The index reads the same text to the same value.
        if (indexed(text, m) != value)
            qFatal("the index reads measure %d otherwise", m);
    }
    const StoneTestValues values = StoneTestValues::fromCatalogue(text, text, text, text);
    for (const char* kind : {"Granite", "Marble", "Limestone", "Quartzite", "Sandstone", "Slate", "Travertine"}) {
        const FitnessReport report = StoneFitness::check(QLatin1String(kind), values);
        for (bool chinese : {false, true}) {
            if (report.lines(chinese).size() != report.verdicts.size())
                qFatal("a verdict without its line");
        }
    }
    for (int m = 0; m < 4; ++m) {
        if (formatTestValue(TestMeasure(m), values.value(TestMeasure(m)), false).isEmpty())
            qFatal("a test value shown as nothing");
    }
    (void)StoneNumber::colourFamily(text);
    return 0;
}
