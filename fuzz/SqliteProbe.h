#pragma once

// An in-memory SQLite database with the dialect's functions and one small
// table, for targets that check what SQLite makes of the texts they build.

#include "dovra/SqlFunctions.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <sqlite3.h>

#include <cstring>

namespace Fuzz {

class SqliteProbe
{
public:
    SqliteProbe()
    {
        if (sqlite3_open(":memory:", &m_db) != SQLITE_OK)
            qFatal("cannot open an in-memory database");
        registerSqlFunctions(m_db);
        exec("create table Stone (Name text collate nocase, Pic text, Price integer)");
    }
    ~SqliteProbe() { sqlite3_close(m_db); }
    SqliteProbe(const SqliteProbe&) = delete;
    SqliteProbe& operator=(const SqliteProbe&) = delete;

    void exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql, sqlite3_errmsg(m_db));
    }

    // Replaces the rows with one stone of that name.
    void oneStone(const QString& name)
    {
        exec("delete from Stone");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(m_db, "insert into Stone values (?, 'a.jpg', 1)", -1, &insert, nullptr);
        const QByteArray utf8 = name.toUtf8();
        sqlite3_bind_text(insert, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
            qFatal("cannot insert a stone: %s", sqlite3_errmsg(m_db));
        sqlite3_finalize(insert);
    }

    struct Result
    {
        bool prepared = false; // SQLite accepted the first statement
        bool rest = false;     // and something followed it
        bool ran = false;      // every step succeeded
        int rows = 0;
        QString first; // the first column of the first row
    };

    // Prepares sql and runs it with params bound in order.
    Result run(const QString& sql, const QVariantList& params = {})
    {
        Result result;
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &statement, &tail) != SQLITE_OK || !statement)
            return result;
        result.prepared = true;
        for (const char* t = tail; t && t < utf8.constData() + utf8.size(); ++t) {
            if (!std::strchr(" \t\r\n\f;", *t))
                result.rest = true;
        }
        for (int i = 0; i < params.size() && i < sqlite3_bind_parameter_count(statement); ++i) {
            const QByteArray value = params.at(i).toString().toUtf8();
            sqlite3_bind_text(statement, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        }
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            if (result.rows++ == 0 && sqlite3_column_count(statement) > 0) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                result.first = QString::fromUtf8(text, sqlite3_column_bytes(statement, 0));
            }
        }
        result.ran = rc == SQLITE_DONE;
        sqlite3_finalize(statement);
        return result;
    }

    const char* error() const { return sqlite3_errmsg(m_db); }

private:
    sqlite3* m_db = nullptr;
};

} // namespace Fuzz
