#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

class QWidget;

// What the language test reads from a window and from the sources.
namespace WindowTexts {

struct Shown
{
    QString widget; // object name, or class name when it has none
    QString what; // "text", "toolTip", "title", "tab", "item", "placeholder", "empty text", "window title", "menu item"
    QString text;
};

// The texts a user sees in the window: captions, titles, tab captions, list
// items, placeholders, tool tips and empty-view texts of its visible widgets.
// Widgets whose object name matches dataWidgets (and everything inside them)
// show data rather than interface texts and are left out, as are texts
// without a letter (page numbers, "|<").
QList<Shown> visibleTexts(QWidget* window, const QRegularExpression& dataWidgets);

// The run-time keys the given source files translate: every string literal
// inside a translate(...) call.
QStringList messageKeys(const QString& sourceRoot, const QStringList& sourceFiles);

// The keys of the program's messages the given source files use: every
// string literal a ProgramTexts::text(...) call names.
QStringList programTextKeys(const QString& sourceRoot, const QStringList& sourceFiles);

// Every C++ source and header below sourceRoot + "/src", relative to sourceRoot.
QStringList allSources(const QString& sourceRoot);

// A window's file name as the window gives it ("Mui\1033\EnLogin") as a path
// relative to the program folder ("Mui/1033/EnLogin.txt").
QString languageFilePath(const QString& windowFileName);

} // namespace WindowTexts
