/*
 * Exports the library's symbols while building it and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(IMBREL_LIBRARY)
#define IMBREL_EXPORT Q_DECL_EXPORT
#else
#define IMBREL_EXPORT Q_DECL_IMPORT
#endif
