#pragma once

#include <QLoggingCategory>

// What the program and the updater share about updates: its one logging category, "varnelle.updatecore".
Q_DECLARE_LOGGING_CATEGORY(lcUpdateCore)
