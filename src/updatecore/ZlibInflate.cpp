/*
 * Decompresses a zlib stream from one device into another in fixed-size chunks. It stops at the
 * stream's end mark and refuses trailing bytes, damaged data, output beyond a cap, or a raised
 * cancel flag. The optional digest is fed exactly the bytes written, so content can be hashed
 * while it is unpacked. Each failure reports how much was written before it.
 */
#include "updatecore/ZlibInflate.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QIODevice>

#include <zlib.h>

#include <memory>

namespace {
// Each read from the input and each piece of output handed to zlib is this size.
constexpr qint64 ChunkBytes = 256 * 1024;

ZlibInflate::Result failure(qint64 written, const QString& error)
{
    ZlibInflate::Result r;
    r.written = written;
    r.error = error;
    return r;
}
} // namespace

namespace ZlibInflate {

Result inflate(QIODevice& in, QIODevice& out, qint64 maxOutput, QCryptographicHash* digest,
               const std::atomic_bool* cancel)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return failure(0, QStringLiteral("The decompressor could not be started"));
    // inflateEnd on every way out.
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&stream, inflateEnd);

    std::unique_ptr<char[]> input(new char[ChunkBytes]);
    std::unique_ptr<char[]> output(new char[ChunkBytes]);
    qint64 written = 0;
    bool ended = false;
    auto cancelled = [&written] {
        Result r = failure(written, QStringLiteral("The decompression was cancelled"));
        r.cancelled = true;
        return r;
    };
    while (!ended) {
        if (cancel && cancel->load())
            return cancelled();
        const qint64 got = in.read(input.get(), ChunkBytes);
        if (got < 0)
            return failure(written, QStringLiteral("The compressed data could not be read"));
        // Reading nothing before Z_STREAM_END means the input stopped mid-stream, so a truncated
        // download fails here instead of passing as complete.
        if (got == 0)
            return failure(written, QStringLiteral("The compressed data ends before its end mark (truncated)"));
        stream.next_in = reinterpret_cast<Bytef*>(input.get());
        stream.avail_in = uInt(got);
        // Until the input is used up and zlib has no more output waiting (a full output buffer may hide more).
        do {
            // A small input may inflate to much: the flag is checked for every piece of output.
            if (cancel && cancel->load())
                return cancelled();
            stream.next_out = reinterpret_cast<Bytef*>(output.get());
            stream.avail_out = uInt(ChunkBytes);
            const int rc = ::inflate(&stream, Z_NO_FLUSH);
            if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT)
                return failure(written, QStringLiteral("The compressed data is damaged (%1)")
                                            .arg(QString::fromLatin1(stream.msg ? stream.msg : "bad data")));
            if (rc == Z_MEM_ERROR)
                return failure(written, QStringLiteral("Out of memory while decompressing"));
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return failure(written, QStringLiteral("The compressed data could not be decompressed"));
            // For example, if zlib leaves 6144 of the 262144 output bytes free, produced is
            // 256000.
            const qint64 produced = ChunkBytes - qint64(stream.avail_out);
            // The cap is checked before anything is written, so out never receives more than
            // maxOutput bytes. tooLarge lets a caller tell this case apart from damaged data.
            if (written + produced > maxOutput) {
                Result r =
                    failure(written, QStringLiteral("The content is larger than the allowed %1 bytes").arg(maxOutput));
                r.tooLarge = true;
                return r;
            }
            if (produced > 0 && out.write(output.get(), produced) != produced)
                return failure(written,
                               QStringLiteral("The decompressed data could not be written: %1").arg(out.errorString()));
            if (digest && produced > 0)
                digest->addData(QByteArrayView(output.get(), produced));
            written += produced;
            if (rc == Z_STREAM_END) {
                ended = true;
                break;
            }
            // Z_BUF_ERROR is not fatal here: zlib could make no progress with the current buffers,
            // so the outer loop reads more input.
            if (rc == Z_BUF_ERROR)
                break; // no progress without more input
        } while (stream.avail_in > 0 || stream.avail_out == 0);
        // zlib has checked the Adler-32 when it reports the end; what follows is not ours.
        char extra;
        // After the end mark, any input left in the buffer or one more readable byte from the
        // device counts as trailing data.
        if (ended && (stream.avail_in > 0 || in.read(&extra, 1) > 0))
            return failure(written, QStringLiteral("Unexpected data after the end of the compressed data"));
    }
    Result r;
    r.ok = true;
    r.written = written;
    return r;
}

Result inflate(const QByteArray& in, QByteArray& out, qint64 maxOutput)
{
    // QBuffer takes a non-const array, so the input is copied first.
    QByteArray source = in;
    QBuffer input(&source);
    input.open(QIODevice::ReadOnly);
    // out is emptied first, so after a failure it holds only what this call inflated before the
    // error.
    out.clear();
    QBuffer output(&out);
    output.open(QIODevice::WriteOnly);
    return inflate(input, output, maxOutput);
}

} // namespace ZlibInflate
