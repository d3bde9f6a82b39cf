#include "choice/ChoiceLog.h"

Q_LOGGING_CATEGORY(lcChoice, "varnelle.choice")
