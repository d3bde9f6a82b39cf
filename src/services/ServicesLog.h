#pragma once

#include <QLoggingCategory>

// The web-service client's one logging category. Requests are logged by
// operation and address only: bodies may carry a password.
Q_DECLARE_LOGGING_CATEGORY(lcServices)
