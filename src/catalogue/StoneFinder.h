#pragma once

#include "catalogue/StoneSearch.h"
#include "platform/ClientDataSet.h"

// Runs the catalogue's search: through the stone name index when it can
// answer (a name part of three characters or more, the index built for this
// catalogue), else by scanning the stones. Both ways give the same rows in
// the same order: the index only narrows the rows the search's own
// conditions are then checked on.
namespace StoneFinder {

enum class Way
{
    Index,
    Scan,
};

// Fills found (as LocalDb::readTable does); returns the way it went.
// allowIndex false always scans (the reference the index is compared with).
Way search(ClientDataSet& found, bool nameGiven, const QString& chinesePart, const QString& latinPart,
           const QVector<StoneSearch::Filter>& filters, bool allowIndex = true);

// The suggestions for a typed text (StoneSearch::suggestionQuery) into rows
// (as LocalDb::read does). The index, which ignores the letter case of every
// letter, only narrows the rows the query's own LIKE is checked on.
Way suggestions(ClientDataSet& rows, const QString& typed, const QVector<StoneSearch::Filter>& filters,
                bool allowIndex = true);

} // namespace StoneFinder
