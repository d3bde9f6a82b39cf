#include "platform/LanguageChoice.h"

#include <QSettings>

namespace LanguageChoice {

int fromValue(const QString& installLanguage)
{
    return installLanguage.toUpper() == QLatin1String("ZH_CN") ? 1 : 0;
}

int fromSettings(const QSettings& settings)
{
    // A store that cannot be read leaves the program in English, silently.
    if (settings.status() != QSettings::NoError)
        return 0;
    return fromValue(settings.value(QStringLiteral("InstallLanguage")).toString());
}

int fromSettingsStore()
{
    const QSettings settings(QStringLiteral("Corvanta"), QStringLiteral("Varnelle"));
    return fromSettings(settings);
}

} // namespace LanguageChoice
