#pragma once

struct sqlite3;

// Registers the text functions of the windows' query dialect with a
// connection: LCase(s), UCase(s), and InStr(start, s, find[, compare]) with
// 1-based character positions (0 = not found; compare 1 ignores letter case).
// StoneValue(value, measure) and ColourFamily(name) read the test values and
// colour families as StoneNumber.h does, for the search index.
// SQLite's own two-argument instr(s, find) stays as it is: it means the same.
void registerSqlFunctions(sqlite3* db);
