// The cipher of the remembered passwords: the hexadecimal reader takes the
// text stored in the file "DUI", which anyone with the folder can edit. An
// input is a key text, a line break, and a text. The text is read as a
// stored password (refusal is fine) and enciphered and deciphered again,
// which must give back its characters' low bytes without the trailing
// U+0000 the padding cannot tell apart.

#include "FuzzSupport.h"

#include "member/DES.h"
#include "platform/Exception.h"

namespace {

QString lowBytesTrimmed(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        out.append(QChar(char16_t(c.unicode() & 0xFFu)));
    while (!out.isEmpty() && out.back() == QChar(u'\0'))
        out.chop(1);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto [keyBytes, textBytes] = Fuzz::split(Fuzz::bytes(data, size), QByteArrayLiteral("\n"));
    const QString key = QString::fromUtf8(keyBytes);
    const QString text = QString::fromUtf8(textBytes);

    try {
        (void)StrDecryptHex(text, key);
    } catch (const Exception&) {
    }
    try {
        (void)HexToInt(text.left(8));
    } catch (const Exception&) {
    }

    QString enciphered;
    try {
        enciphered = StrEncrypt(text, key);
    } catch (const Exception&) {
        if (text.isEmpty() || text.back() != QChar(u'\0'))
            qFatal("a text not ending in U+0000 was refused");
        return 0;
    }
    if (enciphered.size() % 8 != 0 || enciphered.size() < text.size())
        qFatal("enciphered %d characters into %d", int(text.size()), int(enciphered.size()));
    for (QChar c : enciphered) {
        if (c.unicode() > 0xFF)
            qFatal("an enciphered character above 255");
    }
    const QString expected = lowBytesTrimmed(text);
    if (StrDecrypt(enciphered, key) != expected)
        qFatal("deciphering does not give the text back");
    const QString hex = StrEncryptHex(text, key);
    if (hex.size() != 2 * enciphered.size())
        qFatal("the hexadecimal form is %d digits for %d bytes", int(hex.size()), int(enciphered.size()));
    if (StrDecryptHex(hex, key) != expected || StrDecryptHex(hex.toUpper(), key) != expected)
        qFatal("the hexadecimal form does not give the text back");
    return 0;
}
