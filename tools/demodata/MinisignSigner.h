#pragma once

#include <QByteArray>
#include <QString>

// The publisher's side of the update signature: an Ed25519 key pair and
// signatures in the minisign file format that MinisignVerifier checks. The
// signature is "ED": over the BLAKE2b-512 hash of the message, followed by
// the global signature over the signature and the trusted comment.
class MinisignSigner
{
public:
    // A new random key pair with a random key id. isValid() is false when
    // the crypto library could not make one.
    static MinisignSigner generate();
    // A key pair from its secret file (see secretKeyFile); isValid() false when malformed.
    static MinisignSigner fromSecretKeyFile(const QByteArray& file);

    bool isValid() const { return m_seed.size() == 32 && m_publicKey.size() == 32 && m_keyId.size() == 8; }

    // The public key file an installation holds ("update-key.pub").
    QByteArray publicKeyFile() const;
    // This program's own plain file of the secret key: a comment line, then
    // base64 of the key id, the 32-byte seed and the 32-byte public key.
    // It is not minisign's encrypted secret key format.
    QByteArray secretKeyFile() const;
    // The signature file ("update.txt.minisig") of message; empty on failure.
    QByteArray sign(const QByteArray& message, const QString& trustedComment) const;

private:
    QByteArray m_keyId;     // 8 bytes
    QByteArray m_seed;      // 32 bytes of Ed25519 secret key
    QByteArray m_publicKey; // 32 bytes
};
