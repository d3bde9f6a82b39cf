/*
 * Reads the stone data package's 4-byte little-endian length and refuses it above maxContent. It
 * then inflates the rest into out and checks that exactly the stated number of bytes came out. The
 * result keeps the stated length and whether the inflate was cancelled, alongside a readable
 * error.
 */
#include "updatecore/StonePackage.h"

#include "updatecore/ZlibInflate.h"

#include <QIODevice>
#include <QtEndian>

namespace StonePackage {

Result unpack(QIODevice& package, QIODevice& out, qint64 maxContent, const std::atomic_bool* cancel)
{
    Result r;
    uchar head[4];
    if (package.read(reinterpret_cast<char*>(head), 4) != 4) {
        r.error = QStringLiteral("The stone data package is shorter than its length field");
        return r;
    }
    r.length = qint64(qFromLittleEndian<quint32>(head));
    if (r.length > maxContent) {
        r.error = QStringLiteral("The stone data package states %1 bytes, more than the allowed %2")
                      .arg(r.length)
                      .arg(maxContent);
        return r;
    }
    // One byte more than stated is allowed through, so that a longer content is seen as such.
    const ZlibInflate::Result inflated = ZlibInflate::inflate(package, out, r.length + 1, nullptr, cancel);
    r.cancelled = inflated.cancelled;
    if (!inflated.ok) {
        r.error = inflated.tooLarge
                      ? QStringLiteral("The stone data package holds more than its stated %1 bytes").arg(r.length)
                      : inflated.error;
        return r;
    }
    if (inflated.written != r.length) {
        r.error = QStringLiteral("The stone data package holds %1 bytes instead of its stated %2")
                      .arg(inflated.written)
                      .arg(r.length);
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace StonePackage
