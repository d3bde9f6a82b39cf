#pragma once

#include "catalogue/StoneSearch.h"
#include "platform/ClientDataSet.h"

// Runs the catalogue's search a page at a time: through the search index
// (dovra/StoneNameIndex.h) when it is built for this catalogue, else by
// scanning the stones. Both ways give the same rows in the same order: the
// index holds the search's own columns and order, and the same conditions are
// checked on it. Only the rows of the page asked for are read from the catalogue.
namespace StoneFinder {

enum class Way
{
    Index,
    Scan,
};

// How many stones the search finds. allowIndex false always scans (the
// reference the index is compared with). Raises DovraError.
int count(const StoneSearch::Search& search, bool allowIndex = true, Way* way = nullptr);

// Whether count() answers at once: the search index is complete, its
// names and filter indexes made (else a count reads every stone), and the
// catalogue is small (isSmallCatalogue()): on a large one a count reads as
// many index entries as the search finds, a few hundred milliseconds for a
// common name at a million stones.
bool countIsQuick();

// One statement for a connection of its own (BackgroundStoneQuery): the
// database file to open read-only, the name index's file to attach as
// "text" (empty: none), the statement in SQLite's dialect and its parameters.
struct StandaloneQuery
{
    QString database;
    QString names;
    QString sql;
    QVariantList params;
};
// count() as one statement (StoneCount).
StandaloneQuery countQuery(const StoneSearch::Search& search);
// The first n stones the search finds, as page(rows, search, 0, n, false)
// reads them: by a scan of the catalogue, which reads every stone once and
// keeps the first n in the search's order. For the first page of a search
// that waits for the stones' order (mustWaitForOrder()), on another thread.
StandaloneQuery scanPageQuery(const StoneSearch::Search& search, int n);

// Whether a search should wait for the search index instead of scanning:
// the stones' order is being built, and the catalogue is not small, so a
// scan would hold the caller for long (a second or more at a million
// stones). The order comes within seconds.
bool mustWaitForOrder();
// Tests: while set, mustWaitForOrder() is true, as while the order of a
// large catalogue is being built.
void setOrderAwaited(bool awaited);
// Whether the catalogue file is at most smallCatalogueBytes() (8 MiB, about
// ten thousand stones): reading all of it takes a few milliseconds.
bool isSmallCatalogue();
qint64 smallCatalogueBytes();
void setSmallCatalogueBytes(qint64 bytes); // tests

// Fills rows (as LocalDb::read does) with the found stones from the first-th
// (from 0), at most n of them (n < 0: all that follow), every column of
// StoneInfo_View, in the search's order; returns the way it went. Raises DovraError.
Way page(ClientDataSet& rows, const StoneSearch::Search& search, int first, int n, bool allowIndex = true);

// The suggestions for a typed text (StoneSearch::suggestionQuery) into rows
// (as LocalDb::read does), from the search index when it is built.
Way suggestions(ClientDataSet& rows, const QString& typed, const QVector<StoneSearch::Filter>& filters,
                bool allowIndex = true);

} // namespace StoneFinder
