#pragma once

#include "dovra/DovraExport.h"

#include <QString>

// The query dialect the windows write in, and its translation to SQLite.
//
// The dialect is the desktop-database SQL the windows were written against:
//   - "select [distinct] top n ..." returns the first n rows; translated into a
//     LIMIT at the end of that select, nested selects included;
//   - LCase, UCase and InStr([start,] s, find [, compare]) are SQL functions of
//     the connection (see SqlFunctions.h);
//   - "text" in double quotes is a text literal, [name] an identifier,
//     #yyyy-mm-dd# and #m/d/yyyy# date literals;
//   - LIKE takes % and _ as wildcards, as SQLite does; comparisons of text
//     columns ignore ASCII letter case because the columns are declared NOCASE.
// Everything else passes through unchanged, so SQLite's own syntax (LIMIT,
// OFFSET, ESCAPE, ? parameters) is accepted as well. Comments, NUL characters and a
// second statement are refused: a query is one statement.
class DOVRA_EXPORT SqlDialect final
{
public:
    // Raises DovraError for a text the dialect refuses.
    static QString translate(const QString& sql);

    // 'text' with quotes doubled: the engine's own literal form, for the rare
    // text that must be spliced rather than bound. NUL characters are dropped.
    static QString quoteLiteral(const QString& text);

    // text with \, % and _ escaped by a backslash, for "LIKE ? ESCAPE '\'",
    // so that typed % and _ match themselves.
    static QString escapeLike(const QString& text);

    // True for a plain name: a letter or _, then letters, digits or _.
    static bool isIdentifier(const QString& name);
};
