#pragma once

#include <QLoggingCategory>

// The window kit's logging category.
Q_DECLARE_LOGGING_CATEGORY(lcUi)
