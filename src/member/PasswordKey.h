#pragma once

#include <QString>

// The key text with which remembered passwords are enciphered in the
// remembered-logins file. It is a setting of the program's settings store
// (the same store as "InstallLanguage"), value "Member/PasswordKeyText",
// so that an installation can choose its own; without it the built-in text
// is used, which the files written so far were enciphered with. Changing it
// makes the passwords already remembered unreadable (they decipher to other
// texts), so the login window then simply finds no match.
namespace PasswordKey {

inline constexpr const char* SettingName = "Member/PasswordKeyText";
inline constexpr const char* DefaultKeyText = "Wq4#Lz7!Rk";

QString keyText();

} // namespace PasswordKey
