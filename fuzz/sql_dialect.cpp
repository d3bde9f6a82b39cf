// The SQL dialect translator: queries of the windows' dialect, some of them
// holding typed text, become SQLite queries. Every input is translated; a
// translated query must be one statement to SQLite, and a text spliced as a
// literal must come back from SQLite as it went in.

#include "FuzzSupport.h"
#include "SqliteProbe.h"

#include "dovra/DovraError.h"
#include "dovra/SqlDialect.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::application<QCoreApplication>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fuzz::SqliteProbe probe;
    const QString input = Fuzz::text(data, size);
    try {
        const QString sql = SqlDialect::translate(input);
        const Fuzz::SqliteProbe::Result result = probe.run(sql);
        if (result.rest)
            qFatal("the translation is more than one statement: %s", qPrintable(sql));
    } catch (const DovraError&) {
    }

    // The splice form of a text: one literal that reads back as the text (without NULs).
    QString expected = input;
    expected.remove(QChar(0));
    const Fuzz::SqliteProbe::Result literal = probe.run(QStringLiteral("select ") + SqlDialect::quoteLiteral(input));
    if (!literal.ran || literal.rows != 1 || literal.first != expected)
        qFatal("a quoted literal does not read back: %s", probe.error());

    (void)SqlDialect::escapeLike(input);
    if (SqlDialect::isIdentifier(input)) {
        for (const QChar c : input) {
            if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                  (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                  (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_')))
                qFatal("a name with a character outside [A-Za-z0-9_] passes as a plain name");
        }
    }
    return 0;
}
