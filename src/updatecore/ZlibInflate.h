#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

class QCryptographicHash;
class QIODevice;

// Inflates one zlib stream (header, deflate data, Adler-32) from a device to
// a device in pieces, so that memory stays small whatever the size. The
// stream must end cleanly: a damaged stream, a wrong Adler-32, input that
// ends before the stream does, or bytes after its end are all failures.
namespace ZlibInflate {

struct Result
{
    bool ok = false;
    qint64 written = 0;     // bytes written to the output
    bool tooLarge = false;  // stopped at maxOutput
    bool cancelled = false; // stopped because cancel was set
    QString error;          // readable reason when !ok
};

// Fails, without writing past it, when the content would exceed maxOutput bytes.
// digest, when given, is fed the content as it is written (one pass for both).
// When cancel is set the inflation stops before its next piece (at most a
// quarter of a megabyte of output later) and fails as cancelled.
Result inflate(QIODevice& in, QIODevice& out, qint64 maxOutput, QCryptographicHash* digest = nullptr,
               const std::atomic_bool* cancel = nullptr);

// The same over bytes in memory (small inputs, tests).
Result inflate(const QByteArray& in, QByteArray& out, qint64 maxOutput);

} // namespace ZlibInflate
