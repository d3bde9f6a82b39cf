#pragma once

// What every fuzz target shares: the input as Qt types, a quiet Qt log (the
// parsers warn about every bad input), the application object some Qt parts
// need, and the source tree's shipped files.

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace Fuzz {

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QString text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A file of the source tree, e.g. "data/XML/User".
inline QString sourceFile(const char* relative)
{
    return QStringLiteral(VARNELLE_SOURCE_DIR "/") + QString::fromUtf8(relative);
}

// Drops warnings and debug output; a fatal message (a failed assertion) still
// prints, and aborts as it always does, so the fuzzer reports it.
inline void quietLog()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "Qt fatal: %s\n", qPrintable(message));
    });
}

// Creates the application object once for the whole run (App is
// QCoreApplication, QGuiApplication or QApplication), headless. It lives
// until the process ends: destroying it among the static destructors would
// outlive parts of Qt it needs.
template <class App> void application()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static App* app = nullptr;
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    quietLog();
    app = new App(argc, argv);
}

// Splits an input at the first occurrence of separator: a target that takes
// two inputs (a file and an answer) reads them from one byte string.
inline std::pair<QByteArray, QByteArray> split(const QByteArray& input, const QByteArray& separator)
{
    const qsizetype at = input.indexOf(separator);
    if (at < 0)
        return {input, QByteArray()};
    return {input.left(at), input.mid(at + separator.size())};
}

} // namespace Fuzz
