// The comma-separated reader: a favourites file comes from the user (or a
// spreadsheet program). Whatever is read must be what CsvWriter writes back
// and reads again, field for field, with the same quoted/unquoted nulls.

#include "FuzzSupport.h"

#include "favourites/CsvReader.h"
#include "favourites/CsvWriter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QVector<CsvRecord> records;
    try {
        records = CsvReader::read(Fuzz::bytes(data, size));
    } catch (const CsvError& e) {
        if (e.line() < 1)
            qFatal("a refusal names line %d", e.line());
        return 0;
    }
    int line = 1;
    CsvWriter writer;
    for (const CsvRecord& r : std::as_const(records)) {
        if (r.line < line)
            qFatal("record lines out of order: %d after %d", r.line, line);
        line = r.line;
        QVector<QVariant> values;
        for (const CsvField& f : r.fields)
            values.append((f.text.isEmpty() && !f.quoted) ? QVariant() : QVariant(f.text));
        writer.addRecord(values);
    }
    QVector<CsvRecord> again;
    try {
        again = CsvReader::read(writer.content());
    } catch (const CsvError& e) {
        qFatal("what the writer wrote is refused: %s", qPrintable(e.message()));
    }
    // A record of one empty unquoted field is a blank line, which the reader passes over.
    QVector<CsvRecord> kept;
    for (const CsvRecord& r : std::as_const(records)) {
        if (!(r.fields.size() == 1 && r.fields[0].text.isEmpty() && !r.fields[0].quoted))
            kept.append(r);
    }
    if (again.size() != kept.size())
        qFatal("%d records written, %d read back", int(kept.size()), int(again.size()));
    for (int i = 0; i < kept.size(); ++i) {
        if (again[i].fields.size() != kept[i].fields.size())
            qFatal("record %d: %d fields written, %d read back", i, int(kept[i].fields.size()),
                   int(again[i].fields.size()));
        for (int f = 0; f < kept[i].fields.size(); ++f) {
            const CsvField& a = kept[i].fields[f];
            const CsvField& b = again[i].fields[f];
            if (a.text != b.text || (a.text.isEmpty() && a.quoted != b.quoted))
                qFatal("record %d field %d changed on the way back", i, f);
        }
    }
    return 0;
}
