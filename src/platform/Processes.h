#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starting and ending programs. Both calls go through replaceable handlers so
// that tests can see what would have been started or ended without doing it.
namespace Processes {

// The executable file name of a program of this system on this platform:
// "update" gives "update.exe" on Windows and "update" elsewhere.
QString executableName(const QString& baseName);

// Starts a program detached, in a normal window. True when it started.
bool startProgram(const QString& program, const QStringList& arguments);

// Ends every running process whose executable name equals name, letter case
// ignored, comparing either the file-name part or the whole executable path.
// Processes that cannot be opened or ended are skipped silently. Returns how
// many processes were asked to end. The calling process itself is included.
int killProcessByName(const QString& name);

// The processes that killProcessByName would end, as process ids.
QList<qint64> findProcessesByName(const QString& name);

using StartHandler = std::function<bool(const QString& program, const QStringList& arguments)>;
using KillHandler = std::function<int(const QString& name)>;
void setStartHandler(StartHandler handler); // empty = really start
void setKillHandler(KillHandler handler);   // empty = really end

} // namespace Processes
