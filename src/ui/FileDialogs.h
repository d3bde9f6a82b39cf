#pragma once

#include <QString>

#include <functional>

class QWidget;

// The program's file dialogs. Tests install a chooser that answers instead
// of the user; no dialog is shown then.
namespace FileDialogs {

// The file to save a picture to, suggested under the given name; empty = cancelled.
QString savePictureFileName(QWidget* parent, const QString& suggestedName);

using Chooser = std::function<QString(QWidget* parent, const QString& suggestedName)>;
void setSavePictureChooser(Chooser chooser); // empty = the real dialog

// The file to save a calendar (.ics) to, suggested under the given name; empty = cancelled.
QString saveCalendarFileName(QWidget* parent, const QString& suggestedName);
void setSaveCalendarChooser(Chooser chooser); // empty = the real dialog

// The file to save a PDF document (a selection sheet) to; empty = cancelled.
QString savePdfFileName(QWidget* parent, const QString& suggestedName);
void setSavePdfChooser(Chooser chooser); // empty = the real dialog

// A favourites list file (comma-separated values) to write to or to read from;
// empty = cancelled.
enum class ListFile
{
    Save,
    Open,
};
QString listFileName(QWidget* parent, ListFile purpose, const QString& suggestedName);

using ListChooser = std::function<QString(QWidget* parent, ListFile purpose, const QString& suggestedName)>;
void setListFileChooser(ListChooser chooser); // empty = the real dialogs

} // namespace FileDialogs
