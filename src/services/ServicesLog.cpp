#include "services/ServicesLog.h"

Q_LOGGING_CATEGORY(lcServices, "varnelle.services")
