#pragma once

#include <QLoggingCategory>

// The updater program: its one logging category, "varnelle.updater".
Q_DECLARE_LOGGING_CATEGORY(lcUpdater)
