#pragma once

#include "platform/PlatformLog.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringView>

#include <exception>

// The program's one diagnostic log. install() routes every Qt log message of
// the process (all subsystem categories) into a log file as well as to the
// standard error; the helpers below write the fixed message forms, each in the
// category of the folder that calls it (lcUi, lcFairs, ...). Logging never changes behaviour: a log file that cannot be
// written is silently skipped. Passwords are never passed to these functions,
// and no address's query or password reaches the file or the standard error
// (LogRedaction), whoever wrote the message.
//
// The file is capped: once a message would take it past maxBytes it becomes
// "<file>.1" (the older ones move to ".2", ".3", ...; the oldest beyond keep
// is deleted) and a new file begins. Debug messages, and the information
// lines of the picture-set library (its failures are warnings), are off
// unless asked for: VARNELLE_DEBUG=1 in the environment,
// setDebugEnabled(true), or rules in QT_LOGGING_RULES (which win over ours).
namespace DiagnosticLog {

inline constexpr qint64 DefaultMaxBytes = 5 * 1024 * 1024;
inline constexpr int DefaultKeep = 3;

void install(const QString& logFile, qint64 maxBytes = DefaultMaxBytes, int keep = DefaultKeep);
void uninstall();
QString logFile();

void setDebugEnabled(bool enabled);
bool debugEnabled();

// The name under which a method's entry, exit and failures are logged:
// "Tamsker.exe::" + className + "." + method, then " " + step when given.
QString where(QStringView className, QStringView method, QStringView step = {});

void enterMethod(const QLoggingCategory& category, const QString& name); // name from where()
void exitMethod(const QLoggingCategory& category, const QString& name);
void done(const QLoggingCategory& category, const QString& className,
          const QString& step); // "RGetMainData.GetStoneFairs Done."
void error(const QLoggingCategory& category, const QString& where, const std::exception& e);
void error(const QLoggingCategory& category, const QString& where, const QString& message);
void note(const QLoggingCategory& category, const QString& text); // user actions

} // namespace DiagnosticLog
