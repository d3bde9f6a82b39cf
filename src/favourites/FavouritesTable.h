#pragma once

#include <QString>

// One of the user's two favourites tables and the keys it is used by.
struct FavouritesTable
{
    QString table;     // "MyStone", "MySupplier"
    QString addKey;    // a row with this key is there already: not added again (also on import)
    QString deleteKey; // the ticked cards are deleted by this key

    static FavouritesTable stones();    // MyStone: MaterialID, MaterialID
    static FavouritesTable suppliers(); // MySupplier: CompanyID, ProductID
};
