#pragma once

#include "platform/Exception.h"

// An error of the local databases: SQLite's own message (or ours for a missing
// or damaged file), with SQLite's result code when SQLite raised it.
class DovraError : public Exception
{
public:
    explicit DovraError(QString message, int sqliteCode = 0) : Exception(std::move(message)), m_code(sqliteCode) {}

    int sqliteCode() const noexcept { return m_code; }

private:
    int m_code;
};
