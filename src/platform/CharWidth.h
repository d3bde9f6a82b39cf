#pragma once

#include <QString>

// Character width as the system's 8-bit code page sees it: a character is
// double-width when it takes more than one byte in that code page (Chinese
// characters on a Chinese or UTF-8 system), single-width otherwise.
namespace CharWidth {

// Keeps, in order, the double-width characters when mode is "A" and the
// single-width ones for any other mode. encoding names the code page; empty
// means the system's own.
QString splitByCharWidth(const QString& text, const QString& mode, const QByteArray& encoding = {});

// True when a code page of that name can be used on this system.
bool encodingAvailable(const QByteArray& encoding);

} // namespace CharWidth
