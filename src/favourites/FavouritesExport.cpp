/*
 * Turns a DataPacket into CSV bytes and writes them to disk. toCsv keeps every column that is not
 * Graphic and writes their names as the header. It then writes each record's values converted by
 * exportValue, passing the supplier country through SupplierCountry::portable. writeFile writes
 * the bytes through QSaveFile and raises Exception when opening, writing or committing fails.
 */
#include "favourites/FavouritesExport.h"

#include "favourites/CsvWriter.h"
#include "favourites/SupplierCountry.h"

#include <QDir>
#include <QLocale>
#include <QSaveFile>

namespace {

QVariant exportValue(const QVariant& value, FieldType type)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (type) {
    case FieldType::Float:
        // This gives the fewest digits that read back as the same double: 0.1 is written as 0.1,
        // not 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::DateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return value.toString();
    }
}

} // namespace

namespace FavouritesExport {

QByteArray toCsv(const DataPacket& rows)
{
    QVector<int> columns;
    QStringList header;
    int country = -1; // a supplier's country: never this machine's path of its flag
    for (int i = 0; i < rows.fields.size(); ++i) {
        if (rows.fields[i].type == FieldType::Graphic)
            continue;
        columns.append(i);
        header.append(rows.fields[i].name);
        // The name is matched without regard to letter case, and if more than one column matches,
        // the last one is used.
        if (rows.fields[i].name.compare(SupplierCountry::Column, Qt::CaseInsensitive) == 0)
            country = i;
    }
    CsvWriter writer;
    writer.addRecord(header);
    for (const DataRecord& record : rows.records) {
        QVector<QVariant> values;
        values.reserve(columns.size());
        for (const int i : std::as_const(columns)) {
            // A record that holds fewer values than there are fields yields an invalid QVariant
            // here, which is written as an empty field.
            QVariant value = exportValue(record.values.value(i), rows.fields[i].type);
            if (i == country && !value.isNull())
                value = SupplierCountry::portable(value.toString());
            values.append(value);
        }
        writer.addRecord(values);
    }
    return writer.content();
}

void writeFile(const QString& path, const DataPacket& rows)
{
    const QByteArray content = toCsv(rows);
    QSaveFile file(path);
    // The || stops at the first failure, so commit is reached only after a full write; an
    // uncommitted QSaveFile leaves any existing file at path as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace FavouritesExport
