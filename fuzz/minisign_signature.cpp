// The signature check of the update description: the signature file comes
// from the portal. Every input is verified as a signature file of a fixed
// message under a fixed public key, and read as a public key file that then
// checks a valid signature. A verdict must be consistent: refused with a kind
// and a reason, or accepted with the signed trusted comment.
// The seeds were made by minisign with the key below over SignedMessage.

#include "FuzzSupport.h"

#include "updatecore/MinisignVerifier.h"

namespace {
const QByteArray SignedMessage = QByteArrayLiteral("[Version]\nVersion=2.3\n");
const QByteArray PublisherKey = QByteArrayLiteral("untrusted comment: minisign public key 1EB307998E0241B9\n"
                                                  "RWS5QQKOmQezHqcZXxlLEltaOWwchxrAWjJoLSpc+vizpBh8PuStJnSM\n");
// A valid prehashed signature of SignedMessage by that key.
const QByteArray ValidSignature = QByteArrayLiteral(
    "untrusted comment: signature from minisign secret key\n"
    "RUS5QQKOmQezHixf7/xyCtcLscpIjPXUihTdqS7VW9quXidIKOL/fcL3S4W5gcqEh4U+gGn7R2e5J9pBetjgNCYV3RW06E+WdgQ=\n"
    "trusted comment: version 2.3\n"
    "CxsWo2/N+r1pZUfHoBt7sEEBNfKKd7SkkiZBBaC/FqyTmfH7AM3T9XHsSfcIfL9kqZnLHdlcRKYn7k9PYkxmAQ==\n");

void checkVerdict(const MinisignVerifier::Verification& v, const QByteArray& signatureFile)
{
    if (v.ok != (v.failure == MinisignVerifier::Failure::None))
        qFatal("ok and the failure kind disagree");
    if (!v.ok && v.reason.isEmpty())
        qFatal("a refusal without a reason");
    if (v.ok && !signatureFile.contains("trusted comment: " + v.trustedComment.toUtf8()))
        qFatal("an accepted trusted comment that the signature file does not hold");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::quietLog();
    const MinisignVerifier verifier(PublisherKey);
    if (!verifier.verify(SignedMessage, ValidSignature).ok)
        qFatal("the built-in signature is not accepted");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = Fuzz::bytes(data, size);

    static const MinisignVerifier verifier(PublisherKey);
    checkVerdict(verifier.verify(SignedMessage, input), input);

    const MinisignVerifier inputKey(input);
    if (inputKey.hasKey() != inputKey.keyError().isEmpty())
        qFatal("hasKey and keyError disagree");
    if (inputKey.hasKey() && inputKey.keyId().size() != 16)
        qFatal("a key id that is not 16 hex digits");
    checkVerdict(inputKey.verify(SignedMessage, ValidSignature), ValidSignature);
    return 0;
}
