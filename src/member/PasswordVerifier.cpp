/*
 * Makes and checks password verifiers of the form pbkdf2-sha256$iterations$salt-hex$key-hex. make
 * draws a 16-byte salt from the system generator and derives a 32-byte PBKDF2-HMAC-SHA256 key from
 * the UTF-8 bytes of the password. matches splits the verifier into its four fields and rejects
 * anything malformed. It then derives the key again with the stored salt and iteration count, and
 * compares every byte with the stored key.
 */
#include "member/PasswordVerifier.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;
constexpr int MaxIterations = 10000000; // a damaged file must not stall the login

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              KeyBytes);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

namespace PasswordVerifier {

QString make(const QString& password, int iterations)
{
    // Four 32-bit words fill the 16 salt bytes; their byte order follows the machine, which is of
    // no consequence for a random salt.
    quint32 words[SaltBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray salt(reinterpret_cast<const char*>(words), SaltBytes);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(derive(password, salt, iterations).toHex()));
}

bool matches(const QString& verifier, const QString& password)
{
    const QStringList parts = verifier.split(QLatin1Char('$'));
    // Any other number of $-separated fields fails, including a field that itself contains a $.
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > MaxIterations)
        return false;
    // fromHex skips characters that are not hex digits, so the length check on the key field is
    // what rejects a damaged key; an empty salt is rejected as well.
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != KeyBytes)
        return false;
    return sameBytes(derive(password, salt, iterations), expected);
}

} // namespace PasswordVerifier
