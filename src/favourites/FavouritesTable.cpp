#include "favourites/FavouritesTable.h"

FavouritesTable FavouritesTable::stones()
{
    return {QStringLiteral("MyStone"), QStringLiteral("MaterialID"), QStringLiteral("MaterialID")};
}

FavouritesTable FavouritesTable::suppliers()
{
    return {QStringLiteral("MySupplier"), QStringLiteral("CompanyID"), QStringLiteral("ProductID")};
}
