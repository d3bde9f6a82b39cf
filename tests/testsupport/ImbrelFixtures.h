/*
 * Makes tiny pictures in memory for the picture-set library's tests and collects that library's
 * log messages. Pictures are encoded by Qt into a byte array, except GIF, which is given as fixed
 * bytes. ImbrelMessages installs a process-wide Qt message handler on construction and puts the
 * previous one back on destruction; the handler finds the collector through a static pointer,
 * keeps only messages of the lcImbrel category under a mutex, and passes every message on to the
 * handler it replaced.
 */
#pragma once

#include "imbrel/ImbrelLog.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// Small pictures made on the spot, so every fixture shows what it is for.
namespace Fixtures {

// Fills the whole image with one colour and encodes it through a QBuffer; JPEG is lossy, so
// decoded pixels only approximate the colour.
inline QByteArray picture(const QColor& color, const char* format = "JPEG", int width = 8, int height = 6)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Qt writes no GIF: a one-pixel red GIF, byte by byte.
inline QByteArray redGif()
{
    static const char bytes[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                                ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
    // sizeof counts the literal's closing NUL, hence the minus one; the explicit length keeps the
    // embedded zero bytes that strlen would stop at.
    return QByteArray(bytes, sizeof(bytes) - 1);
}

inline QByteArray jpeg(const QColor& color)
{
    return picture(color, "JPEG");
}

// Collects the messages of the picture-set library while it lives (from any thread).
class ImbrelMessages
{
public:
    ImbrelMessages()
    {
        // Set before the handler is installed, so the first message routed to it already finds
        // this collector.
        current() = this;
        m_previous = qInstallMessageHandler(&ImbrelMessages::handler);
    }
    // The previous handler is reinstalled before the pointer is cleared, so no message reaches
    // this handler after the collector is gone.
    ~ImbrelMessages()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    Q_DISABLE_COPY_MOVE(ImbrelMessages)

    QStringList all() const
    {
        // Messages may arrive on other threads while a test reads, so every read locks and returns
        // a copy.
        QMutexLocker lock(&m_mutex);
        return m_messages;
    }
    int count(const QString& text) const
    {
        QMutexLocker lock(&m_mutex);
        return int(m_messages.count(text));
    }
    int countStartingWith(const QString& prefix) const
    {
        QMutexLocker lock(&m_mutex);
        int n = 0;
        for (const QString& m : m_messages)
            n += m.startsWith(prefix) ? 1 : 0;
        return n;
    }

private:
    // A function-local static shared by all instances: a QtMessageHandler is a plain function
    // pointer and cannot carry this.
    static ImbrelMessages*& current()
    {
        static ImbrelMessages* instance = nullptr;
        return instance;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        ImbrelMessages* self = current();
        // Compares category names as text; messages without a category or of any other category
        // are not kept.
        if (self && context.category && QByteArray(context.category) == lcImbrel().categoryName()) {
            QMutexLocker lock(&self->m_mutex);
            self->m_messages << message;
        }
        // Forwarding happens for kept and dropped messages alike, so the usual log output still
        // appears.
        if (self && self->m_previous)
            self->m_previous(type, context, message);
    }

    mutable QMutex m_mutex;
    QStringList m_messages;
    QtMessageHandler m_previous = nullptr;
};

} // namespace Fixtures
