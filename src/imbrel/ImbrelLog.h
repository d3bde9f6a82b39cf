#pragma once

#include "imbrel/ImbrelExport.h"

#include <QLoggingCategory>
#include <QString>

IMBREL_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcImbrel)

    // The fixed message forms of the picture-set library, all in the category
    // "varnelle.imbrel": plain messages, notes and errors. Logging never changes
    // behaviour.
    namespace ImbrelLog
{

    IMBREL_EXPORT void message(const QString& text);
    IMBREL_EXPORT void note(const QString& text);
    IMBREL_EXPORT void error(const QString& text);

} // namespace ImbrelLog
