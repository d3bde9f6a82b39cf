#pragma once

#include <QLoggingCategory>

// The main window and start-up: its one logging category, "varnelle.app".
Q_DECLARE_LOGGING_CATEGORY(lcApp)
