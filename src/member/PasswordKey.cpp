/*
 * Reads the key text from the program's settings on each call and falls back to the built-in text
 * when the setting is missing or empty.
 */
#include "member/PasswordKey.h"

#include <QSettings>

namespace PasswordKey {

QString keyText()
{
    const QSettings settings(QStringLiteral("Corvanta"), QStringLiteral("Varnelle"));
    const QString value = settings.value(QLatin1String(SettingName)).toString();
    return value.isEmpty() ? QString::fromLatin1(DefaultKeyText) : value;
}

} // namespace PasswordKey
