#pragma once

#include "dovra/DovraExport.h"

#include <QLoggingCategory>

DOVRA_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcDovra)
