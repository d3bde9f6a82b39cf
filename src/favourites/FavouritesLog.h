#pragma once

#include <QLoggingCategory>

// My Stones and My Suppliers: its one logging category, "varnelle.favourites".
Q_DECLARE_LOGGING_CATEGORY(lcFavourites)
