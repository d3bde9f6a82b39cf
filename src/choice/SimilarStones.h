#pragma once

#include <QVector>

// Stones like a given one, from the catalogue's search index (dovra's
// StoneNameIndex keeps each stone's category, colour family and test values
// clustered by category and colour family, and the spread of each value over
// the catalogue); the stone's own row is read from the catalogue by its key.
//
// The ranking: stones of the same category and colour family that the
// catalogue shows, those of another country than the stone's first, then by
// the distance of their test values, then by MaterialID. The distance is the
// mean of the squared differences, each divided by the value's spread, over
// the values both stones have: a missing value is left out, so it neither
// helps nor hurts; stones sharing no value come after those that share one.
class SimilarStones
{
public:
    // Up to limit MaterialIDs like materialId: same category and colour family, nearest test values (each normalised by
    // its spread in the catalogue; a value missing on either side neither helps nor hurts), stones of other countries
    // first, ties by MaterialID. From the search index; empty while the index cannot answer.
    static QVector<qint64> find(qint64 materialId, int limit = 8);
    // The same ranking, longer, optionally keeping only stones that meet the standard materialId's stone meets.
    static QVector<qint64> substitutes(qint64 materialId, int limit, bool meetsSameStandard);
};
