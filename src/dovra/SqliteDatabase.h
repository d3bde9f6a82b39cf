#pragma once

#include "dovra/DovraExport.h"
#include "platform/ClientDataSet.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>

struct sqlite3;
struct sqlite3_stmt;

// One prepared SQLite statement. Texts are SQLite's own dialect here; the
// windows' dialect is translated before it reaches this class.
class DOVRA_EXPORT SqliteStatement final
{
public:
    // Raises DovraError with SQLite's message when the text does not compile,
    // or when more than one statement follows (a statement ends the text).
    SqliteStatement(sqlite3* db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool isReadOnly() const;                     // the statement changes nothing
    void bind(int index, const QVariant& value); // index from 1
    void bindAll(const QVariantList& values);
    bool step();  // true while a row is available; raises on errors
    void reset(); // keeps the bindings
    int columnCount() const;
    QVariant column(int index) const; // by storage class: qlonglong, double, QString, QByteArray, null

    // Reads every remaining row into a packet: fields in the statement's column
    // order, typed by the declared column types (see fieldTypeOf()).
    void readAll(DataPacket& packet);

    sqlite3_stmt* handle() const { return m_stmt; }

private:
    [[noreturn]] void raise(int code) const;

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// An open SQLite connection with our SQL functions registered.
class DOVRA_EXPORT SqliteDatabase final
{
public:
    enum class Mode
    {
        ReadOnly,
        ReadWrite,       // the file must exist
        ReadWriteCreate, // creates a missing file
    };

    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    void open(const QString& path, Mode mode);
    void close();
    // Closes on a thread of its own (DetachedThreads): the last close of a
    // file replaced meanwhile makes the system free its cached pages, tens of
    // milliseconds for an index of a large catalogue. The object is closed
    // at once and may be opened again.
    void closeInBackground();
    bool isOpen() const { return m_db != nullptr; }
    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

    void exec(const QString& sql);                                    // one or more statements without results
    int execute(const QString& sql, const QVariantList& params = {}); // one statement; rows changed
    void query(DataPacket& packet, const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {}); // first column of the first row

    // For a file this program did not write (the catalogue, a downloaded
    // package): defensive mode on and trusted_schema off, so that the file's
    // own views and triggers cannot call functions with side effects or
    // change the schema. Raises when SQLite refuses either.
    void distrustSchema();
    // Both of the above hold on this connection.
    bool schemaDistrusted() const;
    // While *cancel is set, every statement of this connection stops within a
    // hundred SQLite steps with SQLITE_INTERRUPT (raised as a DovraError).
    // The flag must outlive the connection; nullptr removes the handler.
    void cancelWhen(const std::atomic_bool* cancel);

    QStringList tableColumns(const QString& table); // empty when there is no such table
    bool hasTable(const QString& table);

    // Begins an immediate transaction; rolls back on destruction unless committed.
    class Transaction
    {
    public:
        explicit Transaction(SqliteDatabase& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        SqliteDatabase& m_db;
        bool m_done = false;
    };

private:
    sqlite3* m_db = nullptr;
    QString m_path;
};

// The field type a declared SQLite column type maps to: INT → Integer,
// CHAR/TEXT/CLOB → String, MEMO → Memo, REAL/FLOAT/DOUBLE/NUMERIC/DECIMAL/MONEY
// → Float, DATE/TIME → DateTime, BOOL/BIT → Boolean, BLOB/IMAGE/BINARY → Graphic.
// ok is false when the declaration says nothing (expressions, untyped columns).
DOVRA_EXPORT FieldType fieldTypeOf(const QString& declaredType, bool* ok = nullptr, int* size = nullptr);
