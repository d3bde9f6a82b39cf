/*
 * Checks minisign-format Ed25519 signatures with OpenSSL. The constructor parses the two-line
 * public key file once, into a key id and a 32-byte key, or keeps the reason it failed. verify
 * then parses the four-line signature file and uses its algorithm bytes to choose what was signed.
 * It matches the key id and checks two signatures: one over the message or its BLAKE2b-512 hash,
 * and a global one over that signature followed by the trusted comment. Every failing step returns
 * a Verification that carries a Failure kind and a reason text.
 */
#include "updatecore/MinisignVerifier.h"

#include <QList>

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace {
// Real files are a few hundred bytes; the caps keep hostile input from costing memory.
constexpr qsizetype MaxKeyFileBytes = 4 * 1024;
constexpr qsizetype MaxSignatureFileBytes = 16 * 1024;

// Byte layout of minisign's decoded lines: 2 algorithm bytes, an 8-byte key id, then a 32-byte key
// or a 64-byte signature.
constexpr qsizetype AlgorithmBytes = 2;
constexpr qsizetype KeyIdBytes = 8;
constexpr qsizetype PublicKeyBytes = 32;
constexpr qsizetype SignatureBytes = 64;

// Prefixes are matched exactly as written, including the single space after the colon.
const QByteArray UntrustedPrefix = QByteArrayLiteral("untrusted comment: ");
const QByteArray TrustedPrefix = QByteArrayLiteral("trusted comment: ");
const QByteArray KeyAlgorithm = QByteArrayLiteral("Ed");
const QByteArray PureAlgorithm = QByteArrayLiteral("Ed");      // signed: the message itself
const QByteArray PrehashedAlgorithm = QByteArrayLiteral("ED"); // signed: BLAKE2b-512 of the message

// A signature file split into its decoded fields; it is filled only when parsing succeeds.
struct SignatureFile
{
    QByteArray algorithm;
    QByteArray keyId;
    QByteArray signature;
    QByteArray trustedComment; // the text after the prefix, as signed
    QByteArray globalSignature;
};

// The lines of a text, each without its LF or CRLF end; empty lines at the end
// (the final newline) are dropped.
QList<QByteArray> splitLines(const QByteArray& text)
{
    // "a\r\nb\n" splits into "a", "b" and a final empty line that is dropped. A blank line inside
    // the text stays and counts as a line.
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Strict, padded base64 that must decode to exactly expectedBytes.
bool decodeBase64(const QByteArray& line, qsizetype expectedBytes, QByteArray& decoded)
{
    // Surrounding whitespace is dropped. The rest must have the length of padded base64: 74 bytes
    // need 100 characters, 64 need 88 and 42 need 56.
    const QByteArray text = line.trimmed();
    // Qt also takes base64 without its '=' padding; a cut line must not pass for whole.
    if (text.size() != (expectedBytes + 2) / 3 * 4)
        return false;
    const auto result =
        QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // The abort flag rejects characters outside the alphabet, and the size test rejects text of
    // the right length that still decodes to another size.
    if (!result || result.decoded.size() != expectedBytes)
        return false;
    decoded = result.decoded;
    return true;
}

// Reads a signature file into its parts; on failure says why in error.
bool parseSignatureFile(const QByteArray& text, SignatureFile& parsed, QString& error)
{
    if (text.size() > MaxSignatureFileBytes) {
        error = QStringLiteral("The signature file is larger than %1 bytes").arg(MaxSignatureFileBytes);
        return false;
    }
    const QList<QByteArray> lines = splitLines(text);
    // The lines must be, in order, the untrusted comment, the signature, the trusted comment and
    // the global signature; any extra line is refused, not ignored.
    if (lines.size() != 4) {
        error = QStringLiteral("The signature file has %1 lines instead of 4").arg(lines.size());
        return false;
    }
    if (!lines[0].startsWith(UntrustedPrefix)) {
        error = QStringLiteral("The signature file does not begin with an untrusted comment line");
        return false;
    }
    QByteArray signatureLine;
    if (!decodeBase64(lines[1], AlgorithmBytes + KeyIdBytes + SignatureBytes, signatureLine)) {
        error = QStringLiteral("The signature line of the signature file is not base64 of %1 bytes")
                    .arg(AlgorithmBytes + KeyIdBytes + SignatureBytes);
        return false;
    }
    if (!lines[2].startsWith(TrustedPrefix)) {
        error = QStringLiteral("The signature file has no trusted comment line");
        return false;
    }
    QByteArray globalSignature;
    if (!decodeBase64(lines[3], SignatureBytes, globalSignature)) {
        error = QStringLiteral("The global signature line of the signature file is not base64 of %1 bytes")
                    .arg(SignatureBytes);
        return false;
    }
    // The 74 decoded bytes split into 2 algorithm bytes, 8 key id bytes and 64 signature bytes.
    parsed.algorithm = signatureLine.left(AlgorithmBytes);
    parsed.keyId = signatureLine.mid(AlgorithmBytes, KeyIdBytes);
    parsed.signature = signatureLine.mid(AlgorithmBytes + KeyIdBytes);
    // Kept as raw bytes, since the global signature covers exactly these bytes.
    parsed.trustedComment = lines[2].mid(TrustedPrefix.size());
    parsed.globalSignature = globalSignature;
    return true;
}

bool ed25519Verifies(const QByteArray& publicKey, const QByteArray& signature, const QByteArray& message)
{
    // Built from the raw key bytes; a key of the wrong length leaves the pointer null, and
    // verification then returns false.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                    size_t(publicKey.size())),
        EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, so the init gets a null digest and the message is checked
    // in one EVP_DigestVerify call.
    const bool verified =
        key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                         size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
                         size_t(message.size())) == 1;
    // A refused signature leaves entries in OpenSSL's per-thread error queue; other users must not see them.
    ERR_clear_error();
    return verified;
}

// Empty when the digest is not available.
QByteArray blake2b512(const QByteArray& message)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A one-shot hash; any result other than 64 bytes counts as unavailable.
    const bool done =
        EVP_Digest(message.constData(), size_t(message.size()), digest, &length, EVP_blake2b512(), nullptr) == 1;
    ERR_clear_error();
    if (!done || length != 64)
        return {};
    return QByteArray(reinterpret_cast<const char*>(digest), qsizetype(length));
}

// minisign prints a key id as the little-endian number its 8 bytes make, in
// upper-case hex without leading zeros.
QString keyIdText(const QByteArray& keyId)
{
    // The id bytes 0A 00 00 00 00 00 00 00 reverse to 000000000000000A, which prints as "A".
    QByteArray bigEndian = keyId;
    std::reverse(bigEndian.begin(), bigEndian.end());
    QByteArray hex = bigEndian.toHex().toUpper();
    while (hex.size() > 1 && hex.startsWith('0'))
        hex.remove(0, 1);
    return QString::fromLatin1(hex);
}

// Only failure and reason are set; everything else keeps the defaults of Verification.
MinisignVerifier::Verification refusal(MinisignVerifier::Failure failure, const QString& reason)
{
    MinisignVerifier::Verification v;
    v.failure = failure;
    v.reason = reason;
    return v;
}
} // namespace

MinisignVerifier::MinisignVerifier(const QByteArray& publicKeyFile)
{
    // Only the first failing test's reason is kept. On any failure, m_keyId and m_publicKey stay
    // empty.
    if (publicKeyFile.size() > MaxKeyFileBytes) {
        m_keyError = QStringLiteral("The public key file is larger than %1 bytes").arg(MaxKeyFileBytes);
        return;
    }
    const QList<QByteArray> lines = splitLines(publicKeyFile);
    QByteArray keyLine;
    if (lines.size() != 2)
        m_keyError = QStringLiteral("The public key file has %1 lines instead of 2").arg(lines.size());
    else if (!lines[0].startsWith(UntrustedPrefix))
        m_keyError = QStringLiteral("The public key file does not begin with an untrusted comment line");
    else if (!decodeBase64(lines[1], AlgorithmBytes + KeyIdBytes + PublicKeyBytes, keyLine))
        m_keyError = QStringLiteral("The key line of the public key file is not base64 of %1 bytes")
                         .arg(AlgorithmBytes + KeyIdBytes + PublicKeyBytes);
    else if (!keyLine.startsWith(KeyAlgorithm))
        m_keyError = QStringLiteral("The public key is not an Ed25519 key");
    if (!m_keyError.isEmpty())
        return;
    // The key line's first two bytes were checked as the Ed25519 marker; the key id and the key
    // follow them.
    m_keyId = keyLine.mid(AlgorithmBytes, KeyIdBytes);
    m_publicKey = keyLine.mid(AlgorithmBytes + KeyIdBytes);
}

QString MinisignVerifier::keyId() const
{
    return hasKey() ? keyIdText(m_keyId) : QString();
}

MinisignVerifier::Verification MinisignVerifier::verify(const QByteArray& message,
                                                        const QByteArray& signatureFile) const
{
    // A key file that failed to parse refuses every message with the same stored reason.
    if (!hasKey())
        return refusal(Failure::MalformedKey, m_keyError);
    SignatureFile parsed;
    QString error;
    if (!parseSignatureFile(signatureFile, parsed, error))
        return refusal(Failure::MalformedSignature, error);

    QByteArray signedBytes;
    // The algorithm bytes decide what was signed: the prehashed form signs the BLAKE2b-512 hash of
    // the message, the pure form the message itself.
    if (parsed.algorithm == PrehashedAlgorithm) {
        signedBytes = blake2b512(message);
        if (signedBytes.isEmpty())
            return refusal(Failure::BadSignature, QStringLiteral("The BLAKE2b-512 hash is not available"));
    } else if (parsed.algorithm == PureAlgorithm) {
        signedBytes = message;
    } else {
        return refusal(Failure::UnknownAlgorithm, QStringLiteral("The signature uses the unknown algorithm \"%1\"")
                                                      .arg(QString::fromLatin1(parsed.algorithm.toHex())));
    }

    // Tested after the algorithm, so an unknown algorithm is reported even for a signature from
    // another key. A wrong key id stops the check before any Ed25519 work.
    if (parsed.keyId != m_keyId)
        return refusal(Failure::WrongKey, QStringLiteral("The signature was made with the key %1, not with the key %2")
                                              .arg(keyIdText(parsed.keyId), keyIdText(m_keyId)));
    if (!ed25519Verifies(m_publicKey, parsed.signature, signedBytes))
        return refusal(Failure::BadSignature, QStringLiteral("The signature does not match the signed file"));
    // The global signature covers the message signature followed by the trusted comment, so an
    // altered comment, or one taken from another signature, fails here.
    if (!ed25519Verifies(m_publicKey, parsed.globalSignature, parsed.signature + parsed.trustedComment))
        return refusal(Failure::BadTrustedComment,
                       QStringLiteral("The global signature does not match the trusted comment"));

    Verification v;
    v.ok = true;
    // Only a fully verified file hands back its trusted comment.
    v.trustedComment = QString::fromUtf8(parsed.trustedComment);
    return v;
}
