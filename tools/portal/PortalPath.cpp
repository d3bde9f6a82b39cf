#include "portal/PortalPath.h"

#include <QRegularExpression>

namespace PortalPath {

QStringList components(const QString& urlPath)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    return urlPath.split(separators, Qt::SkipEmptyParts);
}

QString normalized(const QString& urlPath)
{
    return components(urlPath).join(QLatin1Char('/'));
}

bool hasDotComponent(const QString& urlPath)
{
    const QStringList parts = components(urlPath);
    for (const QString& part : parts) {
        // Windows ignores trailing dots and spaces, so ".. " and "..." name the parent too.
        QString trimmed = part;
        while (trimmed.endsWith(QLatin1Char(' ')))
            trimmed.chop(1);
        if (!trimmed.isEmpty() && trimmed.count(QLatin1Char('.')) == trimmed.size())
            return true;
    }
    return false;
}

} // namespace PortalPath
