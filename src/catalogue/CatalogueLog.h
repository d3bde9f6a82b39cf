#pragma once

#include <QLoggingCategory>

// The catalogue, product and dictionary windows: its one logging category, "varnelle.catalogue".
Q_DECLARE_LOGGING_CATEGORY(lcCatalogue)
