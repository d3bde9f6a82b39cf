#include "platform/DateText.h"

QString DateText::format(const QDate& date) const
{
    if (!date.isValid())
        return {};
    if (m_chinese) {
        return QStringLiteral("%1年%2月%3日")
            .arg(date.year(), 4, 10, QLatin1Char('0'))
            .arg(date.month())
            .arg(date.day());
    }
    // The month names are the program's own, not the locale's: "June" and "July" in full.
    static const char* const months[] = {"Jan",  "Feb", "Mar", "Apr", "May", "June",
                                         "July", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QStringLiteral("%1 %2,%3")
        .arg(QLatin1String(months[date.month() - 1]))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}
