/*
 * Defines lcFairs, the logging category of the fairs window's diagnostics.
 */
#include "fairs/FairsLog.h"

Q_LOGGING_CATEGORY(lcFairs, "varnelle.fairs")
