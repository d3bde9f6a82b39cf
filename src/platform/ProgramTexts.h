#pragma once

#include <QString>

// The program's texts that belong to no single window: messages of the plain
// classes (import errors, service errors, the stone data update), file dialog
// titles, countdowns. They live in one language file per language,
// "Mui\1033\Messages" and "Mui\2052\Messages", in the format LanguageManager reads.
//
// setLanguage() chooses the language of the run at start-up; until then the
// texts are English. The English file is built into the library as well, for
// a program folder that lacks it. text() may be called from any thread. A key the run's
// file lacks falls back to the English text, and a key neither file has comes
// back as the key itself, so a missing text shows as a name, never as nothing.
namespace ProgramTexts {

inline constexpr const char* EnglishFile = "Mui\\1033\\Messages";
inline constexpr const char* ChineseFile = "Mui\\2052\\Messages";

// Reads the file of the language (0 English, 1 Chinese) from the program folder.
void setLanguage(int languageIndex);
int language();

QString text(const QString& key);

} // namespace ProgramTexts
