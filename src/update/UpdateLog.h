#pragma once

#include <QLoggingCategory>

// The program's version check and stone data download: its one logging category, "varnelle.update".
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
