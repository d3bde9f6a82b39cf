#pragma once

#include <QLoggingCategory>

// The trade fairs window: its one logging category, "varnelle.fairs".
Q_DECLARE_LOGGING_CATEGORY(lcFairs)
