/*
 * Writes the library's three message forms to the category lcImbrel, with messages and notes as
 * info and errors as warnings.
 */
#include "imbrel/ImbrelLog.h"

Q_LOGGING_CATEGORY(lcImbrel, "varnelle.imbrel")

namespace ImbrelLog {

void message(const QString& text)
{
    qCInfo(lcImbrel).noquote() << text;
}

void note(const QString& text)
{
    qCInfo(lcImbrel).noquote() << "Note:" << text;
}

void error(const QString& text)
{
    qCWarning(lcImbrel).noquote() << "Error:" << text;
}

} // namespace ImbrelLog
