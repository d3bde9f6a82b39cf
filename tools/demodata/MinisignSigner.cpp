/*
 * Signs update files with Ed25519 through OpenSSL and writes key and signature files in the
 * minisign text layout. generate draws a random key id and seed, and fromSecretKeyFile reads them
 * back from what secretKeyFile wrote; both then derive the public key from the seed. sign hashes
 * the message with BLAKE2b-512 and signs the hash. It then signs that signature together with the
 * trusted comment, and any failed step yields an empty result.
 */
#include "MinisignSigner.h"

#include <QList>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {
// These deleters let unique_ptr free the OpenSSL key and context on every return path.
struct KeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree
{
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

// Uses the 32-byte seed as the raw Ed25519 private key; a failure gives a null Key.
Key secretKey(const QByteArray& seed)
{
    return Key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                            reinterpret_cast<const unsigned char*>(seed.constData()), seed.size()));
}

// Ed25519 of bytes (64 bytes), or empty.
QByteArray ed25519(const QByteArray& seed, const QByteArray& bytes)
{
    const Key key = secretKey(seed);
    // Ed25519 takes no separate digest, so the init call passes none and the one-shot
    // EVP_DigestSign signs the whole input.
    const Context context(EVP_MD_CTX_new());
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return {};
    QByteArray signature(64, '\0');
    size_t length = size_t(signature.size());
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size())) != 1 ||
        length != 64)
        return {};
    return signature;
}

QByteArray blake2b512(const QByteArray& bytes)
{
    // The buffer is sized for any digest, then cut to the 64 bytes BLAKE2b-512 produces.
    QByteArray digest(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), reinterpret_cast<unsigned char*>(digest.data()), &length,
                   EVP_blake2b512(), nullptr) != 1 ||
        length != 64)
        return {};
    return digest.left(64);
}

QByteArray publicKeyOf(const QByteArray& seed)
{
    const Key key = secretKey(seed);
    QByteArray raw(32, '\0');
    size_t length = size_t(raw.size());
    if (!key || EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length) != 1 ||
        length != 32)
        return {};
    return raw;
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        return {};
    return bytes;
}

// The key id as minisign prints it: the 8 stored bytes read as a little-endian number.
QByteArray printedKeyId(const QByteArray& keyId)
{
    // Example: stored bytes 01 02 … 08 print as "0807060504030201".
    QByteArray reversed;
    for (auto it = keyId.crbegin(); it != keyId.crend(); ++it)
        reversed += *it;
    return reversed.toHex().toUpper();
}
} // namespace

MinisignSigner MinisignSigner::generate()
{
    MinisignSigner signer;
    signer.m_keyId = randomBytes(8);
    signer.m_seed = randomBytes(32);
    signer.m_publicKey = publicKeyOf(signer.m_seed);
    return signer;
}

MinisignSigner MinisignSigner::fromSecretKeyFile(const QByteArray& file)
{
    MinisignSigner signer;
    const QList<QByteArray> lines = file.split('\n');
    // A file with no second line, or whose decoded line is not exactly 72 bytes, gives a signer
    // with empty members, so isValid() is false.
    if (lines.size() < 2)
        return signer;
    const QByteArray bytes = QByteArray::fromBase64(lines[1].trimmed());
    if (bytes.size() != 8 + 32 + 32)
        return signer;
    signer.m_keyId = bytes.left(8);
    signer.m_seed = bytes.mid(8, 32);
    signer.m_publicKey = publicKeyOf(signer.m_seed);
    // A file whose public half does not belong to its seed is refused.
    if (signer.m_publicKey != bytes.mid(40, 32))
        signer.m_publicKey.clear();
    return signer;
}

QByteArray MinisignSigner::publicKeyFile() const
{
    // The public file puts the "Ed" tag before the key id and public key, while the signature line
    // starts with "ED".
    return "untrusted comment: minisign public key " + printedKeyId(m_keyId) + "\n" +
           (QByteArray("Ed") + m_keyId + m_publicKey).toBase64() + "\n";
}

QByteArray MinisignSigner::secretKeyFile() const
{
    return "untrusted comment: Varnelle update signing key " + printedKeyId(m_keyId) + " (keep it secret)\n" +
           (m_keyId + m_seed + m_publicKey).toBase64() + "\n";
}

QByteArray MinisignSigner::sign(const QByteArray& message, const QString& trustedComment) const
{
    if (!isValid())
        return {};
    const QByteArray hash = blake2b512(message);
    // Each step runs only if the step before it produced bytes.
    const QByteArray signature = hash.isEmpty() ? QByteArray() : ed25519(m_seed, hash);
    const QByteArray comment = trustedComment.toUtf8();
    // The global signature covers the signature bytes followed by the comment, so the comment
    // cannot be changed without that check failing.
    const QByteArray global = signature.isEmpty() ? QByteArray() : ed25519(m_seed, signature + comment);
    if (global.isEmpty())
        return {};
    return "untrusted comment: signature from Varnelle update signing key\n" +
           (QByteArray("ED") + m_keyId + signature).toBase64() + "\n" + "trusted comment: " + comment + "\n" +
           global.toBase64() + "\n";
}
