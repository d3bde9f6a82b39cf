#pragma once

#include <QString>

// The cipher of the remembered passwords: single DES (FIPS 46-3) applied
// block by block (ECB) to a text. Each character contributes its low byte;
// each result byte becomes one character (0 to 255). The key is the first 8
// characters of the key text (padded with U+0000 when shorter); the parity
// bit of each key byte is ignored. A text is padded with U+0000 to a multiple
// of 8, and deciphering strips every trailing U+0000 again, so a text that
// ends in U+0000 cannot be enciphered.
//
// Stored files depend on this byte for byte: never change the padding, the
// byte order or the hexadecimal form. Errors raise Exception with the texts
// below, which the login window shows as they stand:
//   "Error: the last char is NULL char."   (StrEncrypt)
//   "Error: not a Hex String"              (HexToInt, StrDecryptHex)
// No state is kept between calls; any thread may call these.

QString StrEncrypt(const QString& Str, const QString& Key);
QString StrDecrypt(const QString& Str, const QString& Key);
// StrEncrypt written as two lower-case hexadecimal digits per byte.
QString StrEncryptHex(const QString& Str, const QString& Key);
// Either case is read; a single digit left over at the end is ignored.
QString StrDecryptHex(const QString& StrHex, const QString& Key);
// The hexadecimal text as a number; an empty text is 0. Longer texts than
// fit wrap around (only pairs of digits are ever passed).
int HexToInt(const QString& Hex);

namespace Des {

using Block = quint64; // bit 1 of the standard is the most significant bit
using SubKeys = Block[16];

void keySchedule(Block key, SubKeys& subKeys);
Block encipherBlock(Block block, const SubKeys& subKeys);
Block decipherBlock(Block block, const SubKeys& subKeys);

} // namespace Des
