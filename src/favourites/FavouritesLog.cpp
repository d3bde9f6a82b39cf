#include "favourites/FavouritesLog.h"

// Defines lcFavourites; its messages are logged under the category name given here.
Q_LOGGING_CATEGORY(lcFavourites, "varnelle.favourites")
