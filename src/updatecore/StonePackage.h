#pragma once

#include <QString>

#include <atomic>

class QIODevice;

// The stone data package: a 4-byte little-endian length L, then one zlib
// stream that inflates to exactly L bytes (the stone data file).
namespace StonePackage {

// A package may state at most this many bytes; a larger length is refused
// before anything is inflated.
inline constexpr qint64 DefaultMaxContentBytes = qint64(1024) * 1024 * 1024;

struct Result
{
    bool ok = false;
    qint64 length = 0; // the stated length
    bool cancelled = false;
    QString error;
};

// Streams the content of package into out. Fails on a package shorter than
// its length field, a stated length above maxContent, a damaged or
// truncated stream, or content whose length is not the stated one; and as
// cancelled soon after cancel is set (the program is closing).
Result unpack(QIODevice& package, QIODevice& out, qint64 maxContent = DefaultMaxContentBytes,
              const std::atomic_bool* cancel = nullptr);

} // namespace StonePackage
