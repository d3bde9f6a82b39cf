/*
 * Defines the updater's logging category declared in UpdaterLog.h.
 */
#include "updater/UpdaterLog.h"

Q_LOGGING_CATEGORY(lcUpdater, "varnelle.updater")
