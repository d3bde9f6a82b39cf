#include "favourites/FavouritesImport.h"

#include "favourites/CsvReader.h"
#include "favourites/SupplierCountry.h"
#include "localdb/LocalDb.h"
#include "platform/ClientDataSet.h"
#include "platform/ProgramTexts.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSet>

#include <memory>

namespace {

struct Column
{
    QString name;
    int field; // in the table's dataset
    FieldType type;
};

QVector<Column> checkHeader(const CsvRecord& header, const ClientDataSet& rows, const QString& key)
{
    QVector<Column> columns;
    for (const CsvField& f : header.fields) {
        const QString name = f.text.trimmed();
        if (name.isEmpty())
            throw CsvError(header.line, ProgramTexts::text(QStringLiteral("CsvColumnWithoutName")));
        const int field = rows.fieldIndex(name);
        if (field < 0)
            throw CsvError(header.line, ProgramTexts::text(QStringLiteral("CsvUnknownColumn")).arg(name));
        for (const Column& c : std::as_const(columns)) {
            if (c.field == field)
                throw CsvError(header.line, ProgramTexts::text(QStringLiteral("CsvColumnTwice")).arg(name));
        }
        columns.append({rows.fieldDefs()[field].name, field, rows.fieldDefs()[field].type});
    }
    const bool hasKey = std::any_of(columns.cbegin(), columns.cend(),
                                    [&key](const Column& c) { return c.name.compare(key, Qt::CaseInsensitive) == 0; });
    if (!hasKey)
        throw CsvError(header.line, ProgramTexts::text(QStringLiteral("CsvMissingColumn")).arg(key));
    return columns;
}

} // namespace

FavouritesImport::Result FavouritesImport::run(const FavouritesTable& table, const QByteArray& content,
                                               const Progress& progress)
{
    CsvReader reader(content);
    ClientDataSet rows;
    LocalDb::readTable(LocalDb::UserData, rows, SqlSelect(table.table));
    // Records are checked as they are read, and reading stops at the first bad
    // one: a file of millions of commas is refused without holding millions of
    // fields. A header with more names than the table has columns names one
    // twice or one that is not there; one name more is enough for checkHeader
    // to say which.
    CsvRecord headerRecord;
    if (!reader.next(headerRecord, rows.fieldCount() + 1))
        throw CsvError(1, ProgramTexts::text(QStringLiteral("CsvEmptyFile")));
    const QVector<Column> columns = checkHeader(headerRecord, rows, table.addKey);
    if (headerRecord.cut) // checkHeader finds the bad name first; this only keeps the stop certain
        throw CsvError(headerRecord.line, ProgramTexts::text(QStringLiteral("CsvTooManyColumns")));
    const int header = int(columns.size());

    // Keys held by the table or added from the file, compared as the table
    // compares them (without regard to letter case).
    QSet<QString> keys;
    auto keyText = [](const QVariant& key) { return key.toString().toCaseFolded(); };
    const int tableKey = rows.fieldIndex(table.addKey);
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QVariant key = rows.valueAt(row, tableKey);
        if (!key.isNull())
            keys.insert(keyText(key));
    }

    Result result;
    std::unique_ptr<ClientDataSet> change = LocalDb::changeDataSet();
    // Where each column goes in the change dataset; ticks are never taken over.
    QVector<int> targets;
    for (const Column& c : std::as_const(columns)) {
        const bool tick = c.name.compare(QLatin1String("Selected"), Qt::CaseInsensitive) == 0;
        targets.append(tick ? -1 : change->fieldIndex(c.name));
    }
    const int insertTime = change->fieldIndex(QStringLiteral("InsertTime"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd "));
    CsvRecord record;
    // One field more than the header names is read, so that a record with just one
    // too many is reported with its count.
    while (reader.next(record, header + 1)) {
        if (record.cut)
            throw CsvError(record.line,
                           ProgramTexts::text(QStringLiteral("CsvTooManyFields")).arg(header + 1).arg(header));
        if (record.fields.size() != header)
            throw CsvError(record.line,
                           ProgramTexts::text(QStringLiteral("CsvFieldCount")).arg(record.fields.size()).arg(header));
        QVector<QVariant> values(header);
        QVariant key;
        QString refusal;
        for (int c = 0; c < header && refusal.isEmpty(); ++c) {
            const CsvField& f = record.fields[c];
            // Nothing between the commas is no value; "" is an empty text.
            QVariant text = (f.text.isEmpty() && !f.quoted) ? QVariant() : QVariant(f.text);
            // Files written before countries were exported as ids hold the writer's flag paths.
            if (!text.isNull() && columns[c].name.compare(SupplierCountry::Column, Qt::CaseInsensitive) == 0)
                text = SupplierCountry::portable(text.toString());
            try {
                values[c] = ClientDataSet::convert(text, columns[c].type, columns[c].name);
            } catch (const DataSetError& e) {
                refusal = e.message();
            }
            if (columns[c].name.compare(table.addKey, Qt::CaseInsensitive) == 0)
                key = values[c];
        }
        if (refusal.isEmpty() && (key.isNull() || key.toString().trimmed().isEmpty()))
            refusal = QStringLiteral("no %1").arg(table.addKey);
        if (!refusal.isEmpty()) {
            result.refused.append({record.line, refusal});
            continue;
        }
        if (keys.contains(keyText(key))) {
            ++result.skipped;
            continue;
        }
        keys.insert(keyText(key));
        change->append();
        for (int c = 0; c < header; ++c) {
            if (targets[c] >= 0)
                change->setValue(targets[c], values[c]);
        }
        if (insertTime >= 0 && change->value(insertTime).toString().trimmed().isEmpty())
            change->setValue(insertTime, today);
        change->post();
        ++result.added;
    }
    // Only now, with the whole file read and checked, is anything written.
    if (progress)
        progress(Stage::Checked);
    if (result.added > 0) {
        if (progress)
            progress(Stage::Saving);
        LocalDb::save(*change, table.addKey);
    }
    return result;
}

FavouritesImport::Result FavouritesImport::runFile(const FavouritesTable& table, const QString& path,
                                                   const Progress& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    if (file.size() > MaxFileSize)
        throw Exception(QStringLiteral("%1 is too large for a favourites list (more than %2 MB).")
                            .arg(QDir::toNativeSeparators(path))
                            .arg(MaxFileSize / (1024 * 1024)));
    const QByteArray content = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return run(table, content, progress);
}
