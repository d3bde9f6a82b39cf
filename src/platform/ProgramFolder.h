#pragma once

#include <QString>

// The program folder: the folder of the running executable, below which all
// data folders lie (Mui, XML, picture, country, update, ...). Tests point it
// at a temporary folder with setOverride() or the VARNELLE_PROGRAM_DIR
// environment variable, read when the folder is first asked for.
namespace ProgramFolder {

// Absolute path with a trailing '/'.
QString path();

// path() + relative, with backslashes of stored relative paths turned into '/'.
QString file(const QString& relative);

void setOverride(const QString& folder); // empty = back to the executable's folder

} // namespace ProgramFolder
