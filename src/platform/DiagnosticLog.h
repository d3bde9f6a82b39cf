#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcDiagnostic)

// The program's one diagnostic log. install() routes every Qt log message of
// the process (all subsystem categories) into a log file as well as to the
// standard error; the helpers below write the fixed message forms the workers
// use. Logging never changes behaviour: a log file that cannot be written is
// silently skipped. Passwords are never passed to these functions.
namespace DiagnosticLog {

void install(const QString& logFile);
void uninstall();
QString logFile();

void enterMethod(const QString& name); // name like "Tamsker.exe::RGetMainData.Execute"
void exitMethod(const QString& name);
void done(const QString& className, const QString& step); // "RGetMainData.GetStoneFairs Done."
void error(const QString& where, const std::exception& e);
void error(const QString& where, const QString& message);
void note(const QString& text); // user actions

} // namespace DiagnosticLog
