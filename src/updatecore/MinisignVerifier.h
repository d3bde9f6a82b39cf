#pragma once

#include <QByteArray>
#include <QString>

// Checks a publisher's signature in the minisign format (Ed25519) against the
// public key the installation holds.
//
// A public key file is an "untrusted comment: " line and one base64 line of
// "Ed", the 8-byte key id and the 32-byte key. A signature file is an
// "untrusted comment: " line, a base64 line of the algorithm ("Ed": the
// signature is over the message itself, "ED": over its BLAKE2b-512 hash), the
// key id and the 64-byte signature, a "trusted comment: " line and a base64
// line of the 64-byte global signature over the signature and the trusted
// comment's text. Lines may end in LF or CRLF; anything else malformed is
// refused with a reason.
class MinisignVerifier
{
public:
    enum class Failure
    {
        None,
        MalformedKey,       // the public key file cannot be read
        MalformedSignature, // the signature file cannot be read
        UnknownAlgorithm,   // neither "Ed" nor "ED"
        WrongKey,           // signed with another key (the key ids differ)
        BadSignature,       // the signature does not fit the message
        BadTrustedComment,  // the global signature does not fit the trusted comment
    };

    struct Verification
    {
        bool ok = false;
        Failure failure = Failure::None;
        QString reason;         // readable, when !ok
        QString trustedComment; // the signed comment's text, when ok
    };

    // publicKeyFile: the text of a public key file. When it is malformed,
    // hasKey() is false, keyError() says why and every verify() refuses.
    explicit MinisignVerifier(const QByteArray& publicKeyFile);

    bool hasKey() const { return m_keyError.isEmpty(); }
    QString keyError() const { return m_keyError; }
    // The key id as minisign prints it: up to 16 upper-case hex digits, no leading zeros.
    QString keyId() const;

    Verification verify(const QByteArray& message, const QByteArray& signatureFile) const;

private:
    QByteArray m_keyId;     // 8 bytes, as stored in the files
    QByteArray m_publicKey; // 32 bytes of Ed25519 public key
    QString m_keyError;
};
