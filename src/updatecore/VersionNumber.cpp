/*
 * Turns dotted version texts into lists of numbers and orders them, with an empty list standing
 * for any text that is not a version.
 */
#include "updatecore/VersionNumber.h"

namespace VersionNumber {

QVector<quint32> parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QVector<quint32> parts;
    const auto pieces = QStringView(trimmed).split(QLatin1Char('.'));
    for (const QStringView piece : pieces) {
        // At most nine digits keeps a part below 10^9, so it fits quint32 without overflow, since
        // 4294967295 already has ten digits.
        if (piece.isEmpty() || piece.size() > 9)
            return {};
        quint32 value = 0;
        for (const QChar c : piece) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return {};
            value = value * 10 + quint32(c.unicode() - '0');
        }
        parts.append(value);
    }
    return parts;
}

int compare(const QVector<quint32>& a, const QVector<quint32>& b)
{
    const int n = qMax(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        const quint32 x = i < a.size() ? a[i] : 0;
        const quint32 y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool isNewer(const QString& published, const QString& installed)
{
    const QVector<quint32> p = parse(published);
    if (p.isEmpty())
        return false;
    const QVector<quint32> i = parse(installed);
    if (i.isEmpty())
        return true;
    // For example, "1.10" against "1.9" parses to {1,10} and {1,9}; the second parts differ and 10
    // > 9, so the result is newer.
    return compare(p, i) > 0;
}

} // namespace VersionNumber
