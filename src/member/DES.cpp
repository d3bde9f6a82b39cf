/*
 * Single DES computed bit by bit on 64-bit integers, plus the text functions built on it. permute
 * reorders bits by the standard's tables. keySchedule turns an 8-byte key into 16 subkeys of 48
 * bits through PC1, rotations and PC2. crypt runs 16 Feistel rounds and reads the subkeys
 * backwards to decipher. The string functions pack 8 characters per block by their low bytes and
 * encipher each block independently, and the hex forms write that output as two digits per byte.
 */
#include "member/DES.h"

#include "platform/Exception.h"

#include <array>
#include <cstdint>

namespace {

// The tables of the standard, laid out as it prints them; positions count from 1 at
// the most significant bit.
// clang-format off
constexpr std::array<uint8_t, 64> IP = {
    58, 50, 42, 34, 26, 18, 10,  2,
    60, 52, 44, 36, 28, 20, 12,  4,
    62, 54, 46, 38, 30, 22, 14,  6,
    64, 56, 48, 40, 32, 24, 16,  8,
    57, 49, 41, 33, 25, 17,  9,  1,
    59, 51, 43, 35, 27, 19, 11,  3,
    61, 53, 45, 37, 29, 21, 13,  5,
    63, 55, 47, 39, 31, 23, 15,  7,
};

constexpr std::array<uint8_t, 64> IPInverse = {
    40,  8, 48, 16, 56, 24, 64, 32,
    39,  7, 47, 15, 55, 23, 63, 31,
    38,  6, 46, 14, 54, 22, 62, 30,
    37,  5, 45, 13, 53, 21, 61, 29,
    36,  4, 44, 12, 52, 20, 60, 28,
    35,  3, 43, 11, 51, 19, 59, 27,
    34,  2, 42, 10, 50, 18, 58, 26,
    33,  1, 41,  9, 49, 17, 57, 25,
};

// Widens the 32-bit right half to 48 bits so that it can be XORed with a 48-bit subkey.
constexpr std::array<uint8_t, 48> E = {
    32,  1,  2,  3,  4,  5,
     4,  5,  6,  7,  8,  9,
     8,  9, 10, 11, 12, 13,
    12, 13, 14, 15, 16, 17,
    16, 17, 18, 19, 20, 21,
    20, 21, 22, 23, 24, 25,
    24, 25, 26, 27, 28, 29,
    28, 29, 30, 31, 32,  1,
};

constexpr std::array<uint8_t, 32> P = {
    16,  7, 20, 21,
    29, 12, 28, 17,
     1, 15, 23, 26,
     5, 18, 31, 10,
     2,  8, 24, 14,
    32, 27,  3,  9,
    19, 13, 30,  6,
    22, 11,  4, 25,
};

constexpr std::array<uint8_t, 56> PC1 = {
    57, 49, 41, 33, 25, 17,  9,
     1, 58, 50, 42, 34, 26, 18,
    10,  2, 59, 51, 43, 35, 27,
    19, 11,  3, 60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15,
     7, 62, 54, 46, 38, 30, 22,
    14,  6, 61, 53, 45, 37, 29,
    21, 13,  5, 28, 20, 12,  4,
};

constexpr std::array<uint8_t, 48> PC2 = {
    14, 17, 11, 24,  1,  5,
     3, 28, 15,  6, 21, 10,
    23, 19, 12,  4, 26,  8,
    16,  7, 27, 20, 13,  2,
    41, 52, 31, 37, 47, 55,
    30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53,
    46, 42, 50, 36, 29, 32,
};

// The shifts add up to 28, so after round 16 each 28-bit half has made one full turn.
constexpr std::array<uint8_t, 16> LeftShifts = {
     1,  1,  2,  2,  2,  2,  2,  2,  1,  2,  2,  2,  2,  2,  2,  1,
};

// S[box][row * 16 + column]
constexpr uint8_t S[8][64] = {
    {
        14,  4, 13,  1,  2, 15, 11,  8,  3, 10,  6, 12,  5,  9,  0,  7,
         0, 15,  7,  4, 14,  2, 13,  1, 10,  6, 12, 11,  9,  5,  3,  8,
         4,  1, 14,  8, 13,  6,  2, 11, 15, 12,  9,  7,  3, 10,  5,  0,
        15, 12,  8,  2,  4,  9,  1,  7,  5, 11,  3, 14, 10,  0,  6, 13,
    },
    {
        15,  1,  8, 14,  6, 11,  3,  4,  9,  7,  2, 13, 12,  0,  5, 10,
         3, 13,  4,  7, 15,  2,  8, 14, 12,  0,  1, 10,  6,  9, 11,  5,
         0, 14,  7, 11, 10,  4, 13,  1,  5,  8, 12,  6,  9,  3,  2, 15,
        13,  8, 10,  1,  3, 15,  4,  2, 11,  6,  7, 12,  0,  5, 14,  9,
    },
    {
        10,  0,  9, 14,  6,  3, 15,  5,  1, 13, 12,  7, 11,  4,  2,  8,
        13,  7,  0,  9,  3,  4,  6, 10,  2,  8,  5, 14, 12, 11, 15,  1,
        13,  6,  4,  9,  8, 15,  3,  0, 11,  1,  2, 12,  5, 10, 14,  7,
         1, 10, 13,  0,  6,  9,  8,  7,  4, 15, 14,  3, 11,  5,  2, 12,
    },
    {
         7, 13, 14,  3,  0,  6,  9, 10,  1,  2,  8,  5, 11, 12,  4, 15,
        13,  8, 11,  5,  6, 15,  0,  3,  4,  7,  2, 12,  1, 10, 14,  9,
        10,  6,  9,  0, 12, 11,  7, 13, 15,  1,  3, 14,  5,  2,  8,  4,
         3, 15,  0,  6, 10,  1, 13,  8,  9,  4,  5, 11, 12,  7,  2, 14,
    },
    {
         2, 12,  4,  1,  7, 10, 11,  6,  8,  5,  3, 15, 13,  0, 14,  9,
        14, 11,  2, 12,  4,  7, 13,  1,  5,  0, 15, 10,  3,  9,  8,  6,
         4,  2,  1, 11, 10, 13,  7,  8, 15,  9, 12,  5,  6,  3,  0, 14,
        11,  8, 12,  7,  1, 14,  2, 13,  6, 15,  0,  9, 10,  4,  5,  3,
    },
    {
        12,  1, 10, 15,  9,  2,  6,  8,  0, 13,  3,  4, 14,  7,  5, 11,
        10, 15,  4,  2,  7, 12,  9,  5,  6,  1, 13, 14,  0, 11,  3,  8,
         9, 14, 15,  5,  2,  8, 12,  3,  7,  0,  4, 10,  1, 13, 11,  6,
         4,  3,  2, 12,  9,  5, 15, 10, 11, 14,  1,  7,  6,  0,  8, 13,
    },
    {
         4, 11,  2, 14, 15,  0,  8, 13,  3, 12,  9,  7,  5, 10,  6,  1,
        13,  0, 11,  7,  4,  9,  1, 10, 14,  3,  5, 12,  2, 15,  8,  6,
         1,  4, 11, 13, 12,  3,  7, 14, 10, 15,  6,  8,  0,  5,  9,  2,
         6, 11, 13,  8,  1,  4, 10,  7,  9,  5,  0, 15, 14,  2,  3, 12,
    },
    {
        13,  2,  8,  4,  6, 15, 11,  1, 10,  9,  3, 14,  5,  0, 12,  7,
         1, 15, 13,  8, 10,  3,  7,  4, 12,  5,  6, 11,  0, 14,  9,  2,
         7, 11,  4,  1,  9, 12, 14,  2,  0,  6, 10, 13, 15,  3,  5,  8,
         2,  1, 14,  7,  4, 10,  8, 13, 15, 12,  9,  0,  3,  5,  6, 11,
    },
};
// clang-format on

// Picks bits of input (inBits wide) in the order of table; position 1 is the top bit.
template <size_t N> quint64 permute(quint64 input, int inBits, const std::array<uint8_t, N>& table)
{
    quint64 out = 0;
    // Each step appends the bit at position; inBits - position turns a 1-based top-down position
    // into a shift count, e.g. inBits 64 and position 58 read bit 6 counted from the least
    // significant bit 0.
    for (uint8_t position : table)
        out = (out << 1) | ((input >> (inBits - position)) & 1u);
    // The result holds N bits in its low end.
    return out;
}

quint32 rotateLeft28(quint32 half, int count)
{
    // The rotation stays within the low 28 bits; the mask drops the bits shifted past bit 27, and
    // count is 1 or 2 here.
    return ((half << count) | (half >> (28 - count))) & 0x0FFFFFFFu;
}

quint32 f(quint32 right, quint64 subKey)
{
    // permute reads the right half as 32 bits and yields 48, matching the subkey width.
    const quint64 expanded = permute(right, 32, E) ^ subKey;
    quint32 substituted = 0;
    for (int box = 0; box < 8; ++box) {
        // Box 0 takes bits 47..42 of the expanded value and box 7 takes bits 5..0.
        const unsigned six = unsigned(expanded >> (42 - 6 * box)) & 0x3Fu;
        // The row comes from the outer two of the six bits and the column from the middle four:
        // six = 0b100101 gives row 3 and column 2.
        const unsigned row = ((six & 0x20u) >> 4) | (six & 0x01u);
        const unsigned column = (six >> 1) & 0x0Fu;
        // Each box yields 4 bits, so the eight boxes fill 32 bits, with the first box in the top
        // nibble.
        substituted = (substituted << 4) | S[box][row * 16 + column];
    }
    return quint32(permute(substituted, 32, P));
}

quint64 crypt(quint64 block, const Des::SubKeys& subKeys, bool decipher)
{
    const quint64 permuted = permute(block, 64, IP);
    quint32 left = quint32(permuted >> 32);
    quint32 right = quint32(permuted);
    for (int round = 0; round < 16; ++round) {
        // Deciphering differs only in taking the subkeys from last to first.
        const quint64 subKey = subKeys[decipher ? 15 - round : round];
        // The Feistel step: the new right half is the old left half XOR f of the old right half,
        // and the old right half becomes the new left half.
        const quint32 next = left ^ f(right, subKey);
        left = right;
        right = next;
    }
    // The halves are swapped after the last round.
    const quint64 preOutput = (quint64(right) << 32) | left;
    return permute(preOutput, 64, IPInverse);
}

// The key text's first 8 characters, low byte each, U+0000 when shorter.
quint64 keyBlock(const QString& key)
{
    // The first character becomes the top byte. Only low bytes are used and characters past the
    // eighth are ignored, so different key texts can yield the same key.
    quint64 block = 0;
    for (int i = 0; i < 8; ++i)
        block = (block << 8) | (i < key.size() ? (key.at(i).unicode() & 0xFFu) : 0u);
    return block;
}

quint64 blockAt(const QString& text, int from)
{
    quint64 block = 0;
    // Reads 8 characters starting at from; the callers pad the text or stop before an incomplete
    // block.
    for (int i = 0; i < 8; ++i)
        block = (block << 8) | (text.at(from + i).unicode() & 0xFFu);
    return block;
}

void appendBlock(QString& text, quint64 block)
{
    // Writes the top byte first, the same order blockAt reads, so blockAt on the output gives the
    // block back.
    for (int shift = 56; shift >= 0; shift -= 8)
        text.append(QChar(char16_t((block >> shift) & 0xFFu)));
}

} // namespace

namespace Des {

void keySchedule(Block key, SubKeys& subKeys)
{
    const quint64 chosen = permute(key, 64, PC1); // the parity bits drop out here
    // The top 28 of the 56 chosen bits form C and the low 28 form D.
    quint32 c = quint32(chosen >> 28) & 0x0FFFFFFFu;
    quint32 d = quint32(chosen) & 0x0FFFFFFFu;
    for (int round = 0; round < 16; ++round) {
        c = rotateLeft28(c, LeftShifts[round]);
        d = rotateLeft28(d, LeftShifts[round]);
        // Each subkey is taken after that round's rotation, so round 0 already uses halves rotated
        // by one.
        subKeys[round] = permute((quint64(c) << 28) | d, 56, PC2);
    }
}

Block encipherBlock(Block block, const SubKeys& subKeys)
{
    return crypt(block, subKeys, false);
}

Block decipherBlock(Block block, const SubKeys& subKeys)
{
    return crypt(block, subKeys, true);
}

} // namespace Des

QString StrEncrypt(const QString& Str, const QString& Key)
{
    // An empty text passes this check and enciphers to an empty result.
    if (!Str.isEmpty() && Str.back() == QChar(u'\0'))
        throw Exception(QStringLiteral("Error: the last char is NULL char."));
    Des::SubKeys subKeys;
    Des::keySchedule(keyBlock(Key), subKeys);
    QString padded = Str;
    // A 10-character text gets 6 U+0000 appended, making two blocks and a 16-character result.
    while (padded.size() % 8 != 0)
        padded.append(QChar(u'\0'));
    QString result;
    result.reserve(padded.size());
    for (int at = 0; at < padded.size(); at += 8)
        appendBlock(result, Des::encipherBlock(blockAt(padded, at), subKeys));
    return result;
}

QString StrDecrypt(const QString& Str, const QString& Key)
{
    Des::SubKeys subKeys;
    Des::keySchedule(keyBlock(Key), subKeys);
    QString result;
    result.reserve(Str.size());
    for (int at = 0; at + 8 <= Str.size(); at += 8) // an incomplete last block is ignored
        appendBlock(result, Des::decipherBlock(blockAt(Str, at), subKeys));
    // Every trailing U+0000 is removed, whether it is padding or part of the deciphered bytes.
    while (!result.isEmpty() && result.back() == QChar(u'\0'))
        result.chop(1);
    return result;
}

QString StrEncryptHex(const QString& Str, const QString& Key)
{
    static const char digits[] = "0123456789abcdef";
    const QString raw = StrEncrypt(Str, Key);
    QString hex;
    hex.reserve(raw.size() * 2);
    for (QChar c : raw) {
        // Each character holds one byte, so it gives exactly two digits: byte 0xA7 gives "a7".
        const unsigned byte = c.unicode() & 0xFFu;
        hex.append(QLatin1Char(digits[byte >> 4]));
        hex.append(QLatin1Char(digits[byte & 0x0Fu]));
    }
    return hex;
}

QString StrDecryptHex(const QString& StrHex, const QString& Key)
{
    QString raw;
    raw.reserve(StrHex.size() / 2);
    for (int at = 0; at + 2 <= StrHex.size(); at += 2) // a single digit left over is ignored
        raw.append(QChar(char16_t(HexToInt(StrHex.mid(at, 2)))));
    return StrDecrypt(raw, Key);
}

int HexToInt(const QString& Hex)
{
    quint32 value = 0; // unsigned: a long text wraps instead of overflowing
    for (QChar c : Hex) {
        const char16_t u = c.unicode();
        quint32 digit = 0;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else
            throw Exception(QStringLiteral("Error: not a Hex String"));
        // For example "3F" gives 3 * 16 + 15 = 63.
        value = value * 16u + digit;
    }
    // The value is returned as int even after it has wrapped around.
    return int(value);
}
