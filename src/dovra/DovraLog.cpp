#include "dovra/DovraLog.h"

Q_LOGGING_CATEGORY(lcDovra, "varnelle.dovra")
