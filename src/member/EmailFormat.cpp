/*
 * Looks only at the first @ and the first dot after it: text must precede the @, and that dot must
 * be neither first nor last in the rest.
 */
#include "member/EmailFormat.h"

bool IsEmailFormat(const QString& text)
{
    const int at = int(text.indexOf(QLatin1Char('@')));
    if (at < 1)
        return false;
    const QString domain = text.mid(at + 1);
    const int dot = int(domain.indexOf(QLatin1Char('.')));
    return dot >= 1 && dot < domain.size() - 1;
}
