#pragma once

#include <QtGlobal>

#if defined(DOVRA_LIBRARY)
#define DOVRA_EXPORT Q_DECL_EXPORT
#else
#define DOVRA_EXPORT Q_DECL_IMPORT
#endif
