#include "platform/DiagnosticLog.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>
#include <QThread>

#include <cstdio>

Q_LOGGING_CATEGORY(lcDiagnostic, "varnelle.diagnostic")

namespace {
struct LogState
{
    QMutex mutex;
    QFile file;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

LogState& state()
{
    static LogState s;
    return s;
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

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString line = QStringLiteral("%1 [%2] %3 %4: %5\n")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
                                  QString::number(quintptr(QThread::currentThreadId()), 16),
                                  QString::fromLatin1(context.category ? context.category : "default"),
                                  QString::fromLatin1(levelName(type)), message);
    const QByteArray bytes = line.toUtf8();
    {
        LogState& s = state();
        QMutexLocker lock(&s.mutex);
        if (s.file.isOpen()) {
            s.file.write(bytes);
            s.file.flush();
        }
    }
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    if (type == QtFatalMsg)
        std::abort();
}
} // namespace

namespace DiagnosticLog {

void install(const QString& logFile)
{
    LogState& s = state();
    {
        QMutexLocker lock(&s.mutex);
        if (s.file.isOpen())
            s.file.close();
        s.file.setFileName(logFile);
        // Failure to open leaves logging to the standard error only.
        s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    }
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
    QMutexLocker lock(&s.mutex);
    s.file.close();
}

QString logFile()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.file.isOpen() ? s.file.fileName() : QString();
}

void enterMethod(const QString& name)
{
    qCInfo(lcDiagnostic).noquote() << "Enter" << name;
}

void exitMethod(const QString& name)
{
    qCInfo(lcDiagnostic).noquote() << "Exit" << name;
}

void done(const QString& className, const QString& step)
{
    qCInfo(lcDiagnostic).noquote() << className + QLatin1Char('.') + step + QStringLiteral(" Done.");
}

void error(const QString& where, const std::exception& e)
{
    qCWarning(lcDiagnostic).noquote() << where << QString::fromUtf8(e.what());
}

void error(const QString& where, const QString& message)
{
    qCWarning(lcDiagnostic).noquote() << where << message;
}

void note(const QString& text)
{
    qCInfo(lcDiagnostic).noquote() << "Note:" << text;
}

} // namespace DiagnosticLog
