/*
 * Defines the logging category that the update code writes its warnings to.
 */
#include "updatecore/UpdateCoreLog.h"

Q_LOGGING_CATEGORY(lcUpdateCore, "varnelle.updatecore")
