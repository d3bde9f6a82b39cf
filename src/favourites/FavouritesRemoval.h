#pragma once

#include "favourites/FavouritesTable.h"

#include <QVariantList>

// Deletes favourites by key, never by position: the table is read afresh,
// and for each key given the first row still holding it is deleted, so
// ticking two cards of one key deletes two rows and ticking one deletes one.
// All deletions are one save: on a database error nothing is deleted and the
// error raises. Returns the number of rows deleted (keys no row holds any
// more, deleted meanwhile elsewhere, are passed over).
namespace FavouritesRemoval {

int remove(const FavouritesTable& table, const QVariantList& keys);

// Equal keys as the tables compare them: null only equals null, texts
// without regard to letter case.
bool sameKey(const QVariant& a, const QVariant& b);

} // namespace FavouritesRemoval
