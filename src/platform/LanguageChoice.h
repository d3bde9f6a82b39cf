#pragma once

#include <QString>

class QSettings;

// The user-interface language is chosen once per run from the settings store
// value "InstallLanguage" (organisation "Corvanta", application "Varnelle";
// the registry on Windows, ~/.config/Corvanta/Varnelle.conf elsewhere), which
// the installer writes. "zh_cn" in any letter case selects Chinese (1);
// anything else, a missing value or an unreadable store selects English (0).
namespace LanguageChoice {

int fromValue(const QString& installLanguage);
int fromSettings(const QSettings& settings);
int fromSettingsStore(); // the program's own store

} // namespace LanguageChoice
