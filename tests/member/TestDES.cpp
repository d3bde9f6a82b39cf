/*
 * Checks the DES block cipher and the text operations built on it. Known-answer rows go through
 * keySchedule, encipherBlock and decipherBlock. StrEncrypt and StrEncryptHex are compared with an
 * independently computed cipher under the built-in key, and the tests cover zero padding,
 * incomplete blocks, trailing zero characters, hex reading and key length. Text goes in as one
 * byte per character and comes out either as raw characters (StrEncrypt) or as lower-case hex
 * (StrEncryptHex), and the decrypt functions reverse each. Failures surface as Exception messages,
 * which errorOf turns into text for comparison, and the last test checks that PasswordKey::keyText
 * falls back to the built-in key text when no setting is stored.
 */
#include "member/DES.h"
#include "member/PasswordKey.h"
#include "platform/Exception.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <functional>

namespace {
// Turns hex digits into a string with one character per byte, each character's code equal to its
// byte, the form the text operations read; "ff00" gives U+00FF then U+0000.
QString fromHex(const char* hex)
{
    QString raw;
    const QByteArray bytes = QByteArray::fromHex(hex);
    // The cast to unsigned char keeps bytes above 0x7f positive; through a signed char a byte such
    // as 0xe9 would become a negative value and so a wrong character.
    for (char b : bytes)
        raw.append(QChar(char16_t(static_cast<unsigned char>(b))));
    return raw;
}

// Runs the call and returns the message of an Exception it throws, or an empty string when it
// returns normally; other exception types pass through, so an empty result only means that no
// Exception was thrown.
QString errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Exception& e) {
        return e.message();
    }
    return {};
}

// Compared below with PasswordKey::keyText's default; as onlyFirstEightKeyCharactersCount shows,
// only its first eight characters shape the key.
const QString BuiltInKey = QStringLiteral("Wq4#Lz7!Rk");
} // namespace

class TestDES : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownAnswers_data();
    void knownAnswers();
    void builtInKeyAgreesWithIndependentCipher_data();
    void builtInKeyAgreesWithIndependentCipher();
    void lengthAndPadding_data();
    void lengthAndPadding();
    void zeroPadding();
    void roundTrip_data();
    void roundTrip();
    void highBytesAreLost();
    void trailingNullRefused();
    void hexReading_data();
    void hexReading();
    void hexToInt_data();
    void hexToInt();
    void onlyFirstEightKeyCharactersCount();
    void incompleteBlockIgnored();
    void keyTextDefaultsToBuiltIn();
};

// Key and plain text as the standard's tables give them (bytes, most significant first).
void TestDES::knownAnswers_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    QTest::newRow("worked example") << QByteArray("133457799BBCDFF1") << QByteArray("0123456789ABCDEF")
                                    << QByteArray("85E813540F0AB405");
    QTest::newRow("variable plain text, bit 1")
        << QByteArray("0101010101010101") << QByteArray("8000000000000000") << QByteArray("95F8A5E5DD31D900");
    QTest::newRow("variable key, bit 1") << QByteArray("8001010101010101") << QByteArray("0000000000000000")
                                         << QByteArray("95A8D72813DAA94D");
    QTest::newRow("permutation operation")
        << QByteArray("1046913489980131") << QByteArray("0000000000000000") << QByteArray("88D55E54F54C97B4");
    QTest::newRow("substitution table") << QByteArray("7CA110454A1A6E57") << QByteArray("01A1D6D039776742")
                                        << QByteArray("690F5B0D9A26939B");
    QTest::newRow("Now is t") << QByteArray("0123456789ABCDEF") << QByteArray("4E6F772069732074")
                              << QByteArray("3FA40E8A984D4815");
}

void TestDES::knownAnswers()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    // Through the block functions...
    Des::SubKeys subKeys;
    // Key and block are parsed as base-16 64-bit numbers, so the first byte of a row lands in the
    // most significant byte of the block.
    Des::keySchedule(key.toULongLong(nullptr, 16), subKeys);
    const Des::Block block = plain.toULongLong(nullptr, 16);
    QCOMPARE(Des::encipherBlock(block, subKeys), cipher.toULongLong(nullptr, 16));
    QCOMPARE(Des::decipherBlock(cipher.toULongLong(nullptr, 16), subKeys), block);
    // ...and through the text operations, fed byte for byte. A plain text
    // ending in a zero byte cannot be enciphered as text, so only the block
    // functions see those rows.
    if (!plain.endsWith("00"))
        QCOMPARE(StrEncryptHex(fromHex(plain), fromHex(key)), QString::fromLatin1(cipher.toLower()));
    QString plainText = fromHex(plain);
    // Example: plain 8000000000000000 becomes the one character U+0080 once the seven trailing
    // zero characters are chopped, and an all-zero plain text becomes empty.
    while (plainText.endsWith(QChar(u'\0')))
        plainText.chop(1); // deciphering strips the zero padding
    QCOMPARE(StrDecryptHex(QString::fromLatin1(cipher), fromHex(key)), plainText);
}

// The expected texts were enciphered by an independent DES implementation
// with the key bytes 57 71 34 23 4c 7a 37 21 ("Wq4#Lz7!") over the
// zero-padded bytes of each text.
void TestDES::builtInKeyAgreesWithIndependentCipher_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("hex");
    QTest::newRow("one character") << "a"
                                   << "c787d5f3b97edbbb";
    QTest::newRow("exactly one block") << "Granite1"
                                       << "67ef0ab6d4c83b09";
    QTest::newRow("demo password, two blocks") << "stone2026"
                                               << "609682c80919c977b7f29ac066986121";
    QTest::newRow("blank and punctuation") << "P@ss word 2026!"
                                           << "ff673872caf9b41270ca1e95dad41e7e";
    QTest::newRow("Latin-1 character") << QStringLiteral("caf\u00e9") << "6df256e2aa70c3f3";
}

void TestDES::builtInKeyAgreesWithIndependentCipher()
{
    QFETCH(QString, plain);
    QFETCH(QString, hex);
    // Each row is checked in both directions, so a change to padding, key handling or hex case
    // breaks at least one comparison.
    QCOMPARE(StrEncryptHex(plain, BuiltInKey), hex);
    QCOMPARE(StrDecryptHex(hex, BuiltInKey), plain);
}

void TestDES::lengthAndPadding_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("digits");
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("1") << 1 << 16;
    QTest::newRow("7") << 7 << 16;
    QTest::newRow("8") << 8 << 16;
    QTest::newRow("9") << 9 << 32;
    QTest::newRow("16") << 16 << 32;
    QTest::newRow("17") << 17 << 48;
}

void TestDES::lengthAndPadding()
{
    QFETCH(int, length);
    QFETCH(int, digits);
    // Expected digits are 16 per started block of 8 characters: 9 characters make two blocks and
    // so 32 digits, while the empty text makes no block at all.
    const QString text = QString(length, QLatin1Char('k'));
    const QString hex = StrEncryptHex(text, BuiltInKey);
    QCOMPARE(hex.size(), digits);
    QCOMPARE(hex, hex.toLower());
    // The raw form carries one character per enciphered byte, so it is half as long as the hex
    // form.
    QCOMPARE(StrEncrypt(text, BuiltInKey).size(), digits / 2);
    QCOMPARE(StrDecryptHex(hex, BuiltInKey), text);
}

// A text is padded with zero bytes to a whole block before enciphering.
void TestDES::zeroPadding()
{
    Des::SubKeys subKeys;
    Des::keySchedule(0x577134234c7a3721ull, subKeys); // "Wq4#Lz7!"
    const QString raw = StrEncrypt(QStringLiteral("ab"), BuiltInKey);
    QCOMPARE(raw.size(), 8);
    quint64 block = 0;
    // Rebuilds the 64-bit block from the raw characters, first character in the most significant
    // byte; the expected block is the two bytes of "ab" followed by six zero bytes.
    for (QChar c : raw)
        block = (block << 8) | c.unicode();
    QCOMPARE(block, Des::encipherBlock(0x6162000000000000ull, subKeys));
}

void TestDES::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("empty") << "" << QString(BuiltInKey);
    QTest::newRow("blanks kept") << "  two blanks  " << QString(BuiltInKey);
    // Only trailing zero characters count as padding, so a NUL inside the text survives the round
    // trip.
    QTest::newRow("inner NUL kept") << QStringLiteral("a\u0000b") << QString(BuiltInKey);
    QTest::newRow("all byte values") << [] {
        QString all;
        // Covers every character code from 1 to 255, each of which fits in the single byte that is
        // enciphered.
        for (int i = 1; i < 256; ++i)
            all.append(QChar(char16_t(i)));
        return all;
    }() << QString(BuiltInKey);
    // A key shorter than eight characters, and the empty key, still give back the text when used
    // on both sides.
    QTest::newRow("short key padded") << "stone"
                                      << "ab";
    QTest::newRow("empty key") << "stone"
                               << "";
}

void TestDES::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QCOMPARE(StrDecrypt(StrEncrypt(text, key), key), text);
    QCOMPARE(StrDecryptHex(StrEncryptHex(text, key), key), text);
}

void TestDES::highBytesAreLost()
{
    // Only the low byte of each character is enciphered: 石 (U+77F3) comes back as U+00F3.
    const QString hex = StrEncryptHex(QStringLiteral("\u77f3"), BuiltInKey);
    QCOMPARE(hex, QStringLiteral("445023c511dfc6d3")); // independent cipher over f3 00 00 00 00 00 00 00
    QCOMPARE(StrDecryptHex(hex, BuiltInKey), QStringLiteral("\u00f3"));
}

void TestDES::trailingNullRefused()
{
    const QString expected = QStringLiteral("Error: the last char is NULL char.");
    // A text ending in a zero character is refused, since deciphering strips trailing zeros and
    // could not give it back; the text made of one NUL is refused as well.
    QCOMPARE(errorOf([] { StrEncrypt(QStringLiteral("abc\u0000"), BuiltInKey); }), expected);
    QCOMPARE(errorOf([] { StrEncryptHex(QString(1, QChar(u'\0')), BuiltInKey); }), expected);
    QCOMPARE(errorOf([] { StrEncrypt(QString(), BuiltInKey); }), QString()); // empty is fine
}

void TestDES::hexReading_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("error");
    QTest::newRow("upper case") << "609682C80919C977B7F29AC066986121"
                                << "stone2026"
                                << "";
    QTest::newRow("mixed case") << "609682c80919C977b7f29ac066986121"
                                << "stone2026"
                                << "";
    // 33 digits: the odd last digit is dropped and the remaining 32 decode as the usual two
    // blocks.
    QTest::newRow("odd digit ignored") << "609682c80919c977b7f29ac0669861215"
                                       << "stone2026"
                                       << "";
    // 20 digits are one whole block of 16 digits plus two bytes that belong to no whole block.
    QTest::newRow("incomplete block ignored") << "609682c80919c977b7f2"
                                              << "stone20"
                                              << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    // A single non-hex character, an inner blank or a leading sign makes the whole text refused.
    QTest::newRow("not hex") << "609682c80919c97g"
                             << ""
                             << "Error: not a Hex String";
    QTest::newRow("blank inside") << "609682c8 919c977"
                                  << ""
                                  << "Error: not a Hex String";
    QTest::newRow("sign") << "-1"
                          << ""
                          << "Error: not a Hex String";
}

void TestDES::hexReading()
{
    QFETCH(QString, hex);
    QFETCH(QString, plain);
    QFETCH(QString, error);
    if (!error.isEmpty()) {
        QCOMPARE(errorOf([&] { StrDecryptHex(hex, BuiltInKey); }), error);
        return;
    }
    const QString result = StrDecryptHex(hex, BuiltInKey);
    // For this row the result is compared with deciphering only the first 16 digits, not with the
    // plain column.
    if (QTest::currentDataTag() == QByteArray("incomplete block ignored"))
        QCOMPARE(result, StrDecryptHex(hex.left(16), BuiltInKey)); // only the first block counts
    else
        QCOMPARE(result, plain);
}

void TestDES::hexToInt_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << "" << 0 << true;
    QTest::newRow("ff") << "ff" << 255 << true;
    QTest::newRow("FF") << "FF" << 255 << true;
    QTest::newRow("0a") << "0a" << 10 << true;
    QTest::newRow("1234") << "1234" << 0x1234 << true;
    QTest::newRow("g") << "g" << 0 << false;
    // A 0x prefix is refused; only bare digits, in either case, are read, and the empty text reads
    // as 0.
    QTest::newRow("0x") << "0x10" << 0 << false;
}

void TestDES::hexToInt()
{
    QFETCH(QString, hex);
    QFETCH(int, value);
    QFETCH(bool, valid);
    if (valid)
        QCOMPARE(HexToInt(hex), value);
    else
        QCOMPARE(errorOf([&] { HexToInt(hex); }), QStringLiteral("Error: not a Hex String"));
}

void TestDES::onlyFirstEightKeyCharactersCount()
{
    QCOMPARE(StrEncryptHex(QStringLiteral("stone2026"), QStringLiteral("Wq4#Lz7!")),
             StrEncryptHex(QStringLiteral("stone2026"), QStringLiteral("Wq4#Lz7!something else")));
    QVERIFY(StrEncryptHex(QStringLiteral("stone2026"), QStringLiteral("Wq4#Lz7?")) !=
            StrEncryptHex(QStringLiteral("stone2026"), QStringLiteral("Wq4#Lz7!")));
    // The parity bit of each key byte is ignored: '!' (0x21) and ' ' (0x20) differ only there.
    QCOMPARE(StrEncryptHex(QStringLiteral("stone2026"), QStringLiteral("Wq4#Lz7 ")),
             StrEncryptHex(QStringLiteral("stone2026"), QStringLiteral("Wq4#Lz7!")));
    // A wrong key is no error, only another text.
    QVERIFY(StrDecryptHex(QStringLiteral("609682c80919c977b7f29ac066986121"), QStringLiteral("other")) !=
            QStringLiteral("stone2026"));
}

void TestDES::incompleteBlockIgnored()
{
    // "Granite1" is exactly eight characters, so the raw text is one block; three extra characters
    // after it are ignored, and seven characters, less than a block, decipher to nothing.
    const QString raw = StrEncrypt(QStringLiteral("Granite1"), BuiltInKey);
    QCOMPARE(StrDecrypt(raw + QStringLiteral("abc"), BuiltInKey), QStringLiteral("Granite1"));
    QCOMPARE(StrDecrypt(raw.left(7), BuiltInKey), QString());
}

void TestDES::keyTextDefaultsToBuiltIn()
{
    // Test mode is switched on before the settings object is made and before keyText reads the
    // setting.
    QStandardPaths::setTestModeEnabled(true);
    QSettings settings(QStringLiteral("Corvanta"), QStringLiteral("Varnelle"));
    // Removed and synced first so that keyText finds no stored value and returns the built-in
    // text.
    settings.remove(QLatin1String(PasswordKey::SettingName));
    settings.sync();
    QCOMPARE(PasswordKey::keyText(), BuiltInKey);
    // A stored value replaces the built-in text; it is removed again at the end so later runs
    // start from the default.
    settings.setValue(QLatin1String(PasswordKey::SettingName), QStringLiteral("Own-key-1"));
    settings.sync();
    QCOMPARE(PasswordKey::keyText(), QStringLiteral("Own-key-1"));
    settings.remove(QLatin1String(PasswordKey::SettingName));
    settings.sync();
}

QTEST_GUILESS_MAIN(TestDES)
#include "TestDES.moc"
