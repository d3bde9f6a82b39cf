#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

// Qt's own texts (the buttons of message boxes, the file dialog, the print
// dialog, context menus of edit boxes) and Qt's locale follow the program's
// language rather than the system's. In Chinese the Qt translations the system
// ships ("qtbase_zh_CN.qm", Debian's qt6-translations-l10n) are installed into
// the application; English needs none, since Qt's built-in texts are English.
//
// Call install() once the application object exists and the language of the
// run is known; calling it again replaces the earlier choice.
namespace QtTranslation {

// The locale of the language index (0 English, 1 Chinese): dates, times and
// numbers that Qt formats (the status clock, the file dialog's columns).
QLocale locale(int languageIndex);

// The folder Qt's translation files are read from: the system's, unless a
// test points it elsewhere.
QString folder();
void setFolderOverride(const QString& folder); // empty = the system's folder

// Sets the default locale of the language and installs its Qt translation into
// the application. False when the language needs a translation and none could
// be loaded (the program then goes on with Qt's English texts; the reason is logged).
bool install(int languageIndex);

} // namespace QtTranslation
