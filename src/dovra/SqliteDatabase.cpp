#include "dovra/SqliteDatabase.h"

#include "dovra/DovraError.h"
#include "dovra/DovraLog.h"
#include "dovra/SqlFunctions.h"
#include "dovra/StoneNumber.h"
#include "platform/DetachedThreads.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <sqlite3.h>

#include <cmath>
#include <system_error>
#include <utility>

namespace {

QString sqliteMessage(sqlite3* db, int code)
{
    if (db)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(code));
}

int digits(const char* p, int n)
{
    int value = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        value = value * 10 + (p[i] - '0');
    }
    return value;
}

// Stored dates are ISO texts; reading them by position is many times faster
// than the general parser, which stays the fallback.
QVariant parseDateTime(const char* text, int size, const QString& fieldName)
{
    if (size == 10 || size == 19) {
        const int y = digits(text, 4), mo = digits(text + 5, 2), d = digits(text + 8, 2);
        const QDate date(y, mo, d);
        if (date.isValid() && text[4] == '-' && text[7] == '-') {
            if (size == 10)
                return QDateTime(date, QTime(0, 0));
            const QTime time(digits(text + 11, 2), digits(text + 14, 2), digits(text + 17, 2));
            if (time.isValid() && (text[10] == ' ' || text[10] == 'T'))
                return QDateTime(date, time);
        }
    }
    try {
        return ClientDataSet::convert(QString::fromUtf8(text, size), FieldType::DateTime, fieldName);
    } catch (const DataSetError& e) {
        throw DovraError(e.message());
    }
}

[[noreturn]] void badValue(const QString& text, const QString& fieldName)
{
    throw DovraError(QStringLiteral("'%1' is not a valid value for field '%2'").arg(text, fieldName));
}

} // namespace

FieldType fieldTypeOf(const QString& declaredType, bool* ok, int* size)
{
    const QString t = declaredType.trimmed().toUpper();
    if (ok)
        *ok = true;
    if (size) {
        *size = 0;
        const int open = t.indexOf(QLatin1Char('('));
        if (open > 0)
            *size = t.mid(open + 1, t.indexOf(QLatin1Char(')')) - open - 1).section(QLatin1Char(','), 0, 0).toInt();
    }
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return FieldType::DateTime;
    if (t.contains(QLatin1String("INT")))
        return FieldType::Integer;
    if (t.contains(QLatin1String("BOOL")) || t == QLatin1String("BIT"))
        return FieldType::Boolean;
    if (t.contains(QLatin1String("MEMO")))
        return FieldType::Memo;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return FieldType::String;
    if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("IMAGE")) ||
        t.contains(QLatin1String("BINARY")) || t.contains(QLatin1String("GRAPHIC")))
        return FieldType::Graphic;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")) ||
        t.contains(QLatin1String("NUMERIC")) || t.contains(QLatin1String("DECIMAL")) ||
        t.contains(QLatin1String("MONEY")) || t.contains(QLatin1String("CURRENCY")))
        return FieldType::Float;
    if (ok)
        *ok = false;
    return FieldType::String;
}

// ---------------------------------------------------------------- statement

SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql) : m_db(db)
{
    if (!db)
        throw DovraError(QStringLiteral("The database is not open"));
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK)
        raise(rc);
    if (!m_stmt)
        throw DovraError(QStringLiteral("The query is empty"));
    for (const char* p = tail; p && p < text.constData() + text.size(); ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw DovraError(QStringLiteral("Characters found after end of SQL statement"));
        }
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

bool SqliteStatement::isReadOnly() const
{
    return sqlite3_stmt_readonly(m_stmt) != 0;
}

void SqliteStatement::raise(int code) const
{
    throw DovraError(sqliteMessage(m_db, code), code);
}

void SqliteStatement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_stmt, index, qint64(value.toULongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime: {
            const QByteArray text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate: {
            const QByteArray text = value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        raise(rc);
}

void SqliteStatement::bindAll(const QVariantList& values)
{
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    if (expected != values.size())
        throw DovraError(
            QStringLiteral("The query has %1 parameters but %2 values were given").arg(expected).arg(values.size()));
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    raise(rc);
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QVariant SqliteStatement::column(int index) const
{
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(m_stmt, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, index);
    case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, index));
    }
    case SQLITE_BLOB: {
        const char* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, index));
        return QByteArray(data, sqlite3_column_bytes(m_stmt, index));
    }
    default:
        return {};
    }
}

void SqliteStatement::readAll(DataPacket& packet)
{
    const int n = sqlite3_column_count(m_stmt);
    packet = DataPacket{};
    packet.fields.reserve(n);
    QVector<bool> typed(n, true);
    for (int i = 0; i < n; ++i) {
        FieldDef def;
        def.name = QString::fromUtf8(sqlite3_column_name(m_stmt, i));
        // Two result columns of one name (a.x, b.x) get the suffixes a grid expects.
        for (int k = 1; packet.fieldIndex(def.name) >= 0; ++k)
            def.name = QString::fromUtf8(sqlite3_column_name(m_stmt, i)) + QLatin1Char('_') + QString::number(k);
        bool ok = false;
        def.type = fieldTypeOf(QString::fromUtf8(sqlite3_column_decltype(m_stmt, i)), &ok, &def.size);
        typed[i] = ok;
        packet.fields.append(def);
    }

    while (step()) {
        DataRecord record;
        record.values.resize(n);
        for (int i = 0; i < n; ++i) {
            const int storage = sqlite3_column_type(m_stmt, i);
            if (storage == SQLITE_NULL)
                continue;
            FieldDef& def = packet.fields[i];
            if (!typed[i]) {
                // An expression column takes the type of its first value.
                def.type = storage == SQLITE_INTEGER ? FieldType::Integer
                           : storage == SQLITE_FLOAT ? FieldType::Float
                           : storage == SQLITE_BLOB  ? FieldType::Graphic
                                                     : FieldType::String;
                typed[i] = true;
            }
            QVariant& cell = record.values[i];
            switch (def.type) {
            case FieldType::Integer:
                if (storage == SQLITE_INTEGER) {
                    cell = qlonglong(sqlite3_column_int64(m_stmt, i));
                } else if (storage == SQLITE_FLOAT) {
                    cell = qlonglong(std::llround(sqlite3_column_double(m_stmt, i)));
                } else {
                    const QString text = column(i).toString();
                    bool ok = false;
                    const qlonglong number = text.trimmed().toLongLong(&ok);
                    if (!ok && !text.trimmed().isEmpty())
                        badValue(text, def.name);
                    cell = ok ? QVariant(number) : QVariant();
                }
                break;
            case FieldType::Float:
                if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
                    cell = sqlite3_column_double(m_stmt, i);
                } else {
                    // Stored as text, as the catalogue's test values may be: a
                    // number with "." or "," as its decimal mark; any other text
                    // ("N/A") is no value, not a failure of the whole read.
                    const std::optional<double> number = StoneNumber::parse(column(i));
                    cell = number ? QVariant(*number) : QVariant();
                }
                break;
            case FieldType::Boolean:
                if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
                    cell = sqlite3_column_double(m_stmt, i) != 0.0;
                } else {
                    try {
                        cell = ClientDataSet::convert(column(i).toString(), FieldType::Boolean, def.name);
                    } catch (const DataSetError& e) {
                        throw DovraError(e.message());
                    }
                }
                break;
            case FieldType::DateTime:
                if (storage == SQLITE_TEXT) {
                    cell = parseDateTime(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                                         sqlite3_column_bytes(m_stmt, i), def.name);
                } else {
                    badValue(column(i).toString(), def.name);
                }
                break;
            case FieldType::Graphic:
                cell = storage == SQLITE_BLOB ? column(i) : column(i).toString().toUtf8();
                break;
            case FieldType::String:
            case FieldType::Memo:
                if (storage == SQLITE_FLOAT)
                    cell = QString::number(sqlite3_column_double(m_stmt, i), 'g', 15);
                else
                    cell = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                                             sqlite3_column_bytes(m_stmt, i));
                break;
            }
        }
        packet.records.append(std::move(record));
    }
}

// ---------------------------------------------------------------- database

SqliteDatabase::~SqliteDatabase()
{
    close();
}

void SqliteDatabase::open(const QString& path, Mode mode)
{
    close();
    int flags = 0;
    switch (mode) {
    case Mode::ReadOnly:
        flags = SQLITE_OPEN_READONLY;
        break;
    case Mode::ReadWrite:
        flags = SQLITE_OPEN_READWRITE;
        break;
    case Mode::ReadWriteCreate:
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    // URI names are understood by ATTACH ("file:...?mode=ro" attaches read-only);
    // a plain path, which never starts with "file:", is opened as before.
    flags |= SQLITE_OPEN_URI;
    sqlite3* db = nullptr;
    // Once, before SQLite's first use in the process: no memory statistics,
    // which nothing reads. Keeping them takes a global lock on every
    // allocation: a search that checks the name on each row, and each part
    // of the search index's build, ran 10 to 20% longer with them.
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); // refused if SQLite is already in use: harmless
        return true;
    }();
    Q_UNUSED(configured)
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = sqliteMessage(db, rc);
        sqlite3_close(db);
        throw DovraError(message, rc);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    registerSqlFunctions(db);
    m_db = db;
    m_path = path;
    qCDebug(lcDovra) << "opened" << path << (mode == Mode::ReadOnly ? "read-only" : "read-write");
}

void SqliteDatabase::close()
{
    if (!m_db)
        return;
    // Every statement is finalised by its owner, so close_v2 releases at once.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    qCDebug(lcDovra) << "closed" << m_path;
    m_path.clear();
}

void SqliteDatabase::closeInBackground()
{
    if (!m_db)
        return;
    sqlite3* const db = std::exchange(m_db, nullptr);
    qCDebug(lcDovra) << "closing in the background" << m_path;
    m_path.clear();
    try {
        DetachedThreads::start([db] { sqlite3_close_v2(db); });
    } catch (const std::system_error&) {
        sqlite3_close_v2(db); // no thread to spare: here, then
    }
}

void SqliteDatabase::exec(const QString& sql)
{
    if (!m_db)
        throw DovraError(QStringLiteral("The database is not open"));
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : sqliteMessage(m_db, rc);
        sqlite3_free(error);
        throw DovraError(message, rc);
    }
}

int SqliteDatabase::execute(const QString& sql, const QVariantList& params)
{
    SqliteStatement statement(m_db, sql);
    statement.bindAll(params);
    while (statement.step()) {
    }
    return sqlite3_changes(m_db);
}

void SqliteDatabase::query(DataPacket& packet, const QString& sql, const QVariantList& params)
{
    SqliteStatement statement(m_db, sql);
    // Reading never changes a table: changes go through SaveDataSet.
    if (!statement.isReadOnly())
        throw DovraError(QStringLiteral("Only queries can be run here; changes are saved with SaveDataSet"));
    statement.bindAll(params);
    statement.readAll(packet);
}

QVariant SqliteDatabase::scalar(const QString& sql, const QVariantList& params)
{
    SqliteStatement statement(m_db, sql);
    statement.bindAll(params);
    return statement.step() ? statement.column(0) : QVariant();
}

void SqliteDatabase::distrustSchema()
{
    int defensive = 0;
    const int rc = sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive);
    if (rc != SQLITE_OK || defensive != 1)
        throw DovraError(QStringLiteral("defensive mode cannot be set"), rc);
    exec(QStringLiteral("pragma trusted_schema=off"));
}

bool SqliteDatabase::schemaDistrusted() const
{
    if (!m_db)
        return false;
    int defensive = 0;
    if (sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive) != SQLITE_OK || defensive != 1)
        return false;
    SqliteStatement statement(m_db, QStringLiteral("pragma trusted_schema"));
    return statement.step() && statement.column(0).toLongLong() == 0;
}

void SqliteDatabase::cancelWhen(const std::atomic_bool* cancel)
{
    if (!cancel) {
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        return;
    }
    sqlite3_progress_handler(
        m_db, 100, [](void* flag) { return static_cast<const std::atomic_bool*>(flag)->load() ? 1 : 0; },
        const_cast<std::atomic_bool*>(cancel));
}

QStringList SqliteDatabase::tableColumns(const QString& table)
{
    SqliteStatement statement(m_db, QStringLiteral("select name from pragma_table_info(?)"));
    statement.bind(1, table);
    QStringList columns;
    while (statement.step())
        columns.append(statement.column(0).toString());
    return columns;
}

bool SqliteDatabase::hasTable(const QString& table)
{
    return scalar(QStringLiteral("select count(*) from sqlite_master where type in ('table','view') "
                                 "and name = ? collate nocase"),
                  {table})
               .toLongLong() > 0;
}

SqliteDatabase::Transaction::Transaction(SqliteDatabase& db) : m_db(db)
{
    m_db.exec(QStringLiteral("begin immediate"));
}

SqliteDatabase::Transaction::~Transaction()
{
    if (!m_done && m_db.handle())
        sqlite3_exec(m_db.handle(), "rollback", nullptr, nullptr, nullptr);
}

void SqliteDatabase::Transaction::commit()
{
    m_db.exec(QStringLiteral("commit"));
    m_done = true;
}
