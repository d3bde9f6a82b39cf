#pragma once

#include <QLoggingCategory>

// The platform layer: its one logging category, "varnelle.platform".
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
