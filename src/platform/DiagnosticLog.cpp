#include "platform/DiagnosticLog.h"

#include "platform/LogRedaction.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>
#include <QThread>

#include <cstdio>

namespace {
struct LogState
{
    QMutex mutex;
    QFile file;
    qint64 size = 0; // of the open file
    qint64 maxBytes = DiagnosticLog::DefaultMaxBytes;
    int keep = DiagnosticLog::DefaultKeep;
    QtMessageHandler previous = nullptr;
    bool installed = false;
    bool debug = false;
};

LogState& state()
{
    static LogState s;
    return s;
}

QString rotatedName(const QString& name, int n)
{
    return name + QLatin1Char('.') + QString::number(n);
}

// Opens the log file for appending; the state's mutex is held.
void openFile(LogState& s)
{
    // Failure to open leaves logging to the standard error only.
    if (s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        s.size = s.file.size();
}

// Moves the full file aside and begins a new one; the state's mutex is held.
void rotate(LogState& s)
{
    const QString name = s.file.fileName();
    s.file.close();
    if (s.keep > 0) {
        QFile::remove(rotatedName(name, s.keep));
        for (int n = s.keep - 1; n >= 1; --n) {
            if (QFile::exists(rotatedName(name, n)))
                QFile::rename(rotatedName(name, n), rotatedName(name, n + 1));
        }
        QFile::rename(name, rotatedName(name, 1));
    }
    QFile::remove(name); // keep 0, or a file that could not be moved: start it again
    openFile(s);
}

// The picture-set library writes a few information lines per picture; the
// log keeps its warnings (the failures) and shows the rest only when asked.
const char* const ChattyInfoCategories[] = {"varnelle.imbrel"};

void applyDebugRule(bool enabled)
{
    // QT_LOGGING_RULES from the environment still wins over these rules.
    QString rules = enabled ? QStringLiteral("*.debug=true\nqt.*.debug=false") : QStringLiteral("*.debug=false");
    if (!enabled) {
        for (const char* category : ChattyInfoCategories)
            rules += QStringLiteral("\n%1.info=false").arg(QLatin1String(category));
    }
    QLoggingCategory::setFilterRules(rules);
}

bool debugAskedByEnvironment()
{
    const QByteArray value = qgetenv("VARNELLE_DEBUG").trimmed();
    return !value.isEmpty() && value != "0";
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "?";
}

// Every message passes the redaction, whoever wrote it (Qt's own warnings
// quote the addresses they could not open).
void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString line = QStringLiteral("%1 [%2] %3 %4: %5\n")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
                                  QString::number(quintptr(QThread::currentThreadId()), 16),
                                  QString::fromLatin1(context.category ? context.category : "default"),
                                  QString::fromLatin1(levelName(type)), LogRedaction::withoutUrlSecrets(message));
    const QByteArray bytes = line.toUtf8();
    {
        LogState& s = state();
        QMutexLocker lock(&s.mutex);
        if (s.file.isOpen()) {
            if (s.size > 0 && s.size + bytes.size() > s.maxBytes)
                rotate(s);
            if (s.file.isOpen()) {
                s.file.write(bytes);
                s.file.flush();
                s.size += bytes.size();
            }
        }
    }
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    if (type == QtFatalMsg)
        std::abort();
}
} // namespace

namespace DiagnosticLog {

void install(const QString& logFile, qint64 maxBytes, int keep)
{
    LogState& s = state();
    {
        QMutexLocker lock(&s.mutex);
        if (s.file.isOpen())
            s.file.close();
        s.maxBytes = qMax<qint64>(1024, maxBytes);
        s.keep = qMax(0, keep);
        s.file.setFileName(logFile);
        openFile(s);
        if (s.file.isOpen() && s.size >= s.maxBytes) // a full log left by an earlier run
            rotate(s);
        s.debug = debugAskedByEnvironment();
    }
    applyDebugRule(debugEnabled());
    if (!s.installed) {
        s.previous = qInstallMessageHandler(handler);
        s.installed = true;
    }
}

void uninstall()
{
    LogState& s = state();
    if (s.installed) {
        qInstallMessageHandler(s.previous);
        s.installed = false;
    }
    QLoggingCategory::setFilterRules(QString());
    QMutexLocker lock(&s.mutex);
    s.file.close();
}

void setDebugEnabled(bool enabled)
{
    {
        LogState& s = state();
        QMutexLocker lock(&s.mutex);
        s.debug = enabled;
    }
    applyDebugRule(enabled);
}

bool debugEnabled()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.debug;
}

QString logFile()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.file.isOpen() ? s.file.fileName() : QString();
}

QString where(QStringView className, QStringView method, QStringView step)
{
    QString name = QStringLiteral("Tamsker.exe::");
    name.append(className).append(QLatin1Char('.')).append(method);
    if (!step.isEmpty())
        name.append(QLatin1Char(' ')).append(step);
    return name;
}

void enterMethod(const QLoggingCategory& category, const QString& name)
{
    qCInfo(category).noquote() << "Enter" << name;
}

void exitMethod(const QLoggingCategory& category, const QString& name)
{
    qCInfo(category).noquote() << "Exit" << name;
}

void done(const QLoggingCategory& category, const QString& className, const QString& step)
{
    qCInfo(category).noquote() << className + QLatin1Char('.') + step + QStringLiteral(" Done.");
}

void error(const QLoggingCategory& category, const QString& where, const std::exception& e)
{
    qCWarning(category).noquote() << where << QString::fromUtf8(e.what());
}

void error(const QLoggingCategory& category, const QString& where, const QString& message)
{
    qCWarning(category).noquote() << where << message;
}

void note(const QLoggingCategory& category, const QString& text)
{
    qCInfo(category).noquote() << "Note:" << text;
}

} // namespace DiagnosticLog
