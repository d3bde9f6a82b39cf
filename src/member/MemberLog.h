#pragma once

#include <QLoggingCategory>

// Login and the messages to the portal: its one logging category, "varnelle.member".
Q_DECLARE_LOGGING_CATEGORY(lcMember)
