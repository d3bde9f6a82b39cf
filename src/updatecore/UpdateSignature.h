#pragma once

#include <QByteArray>
#include <QString>

class UpdateDescription;

// The publisher's signature over the portal's update description: the
// minisign file "update.txt.minisig" beside "update.txt", checked over the
// exact bytes of the description against the public key the installation
// holds ("update-key.pub"). A build made without a key holds none.
namespace UpdateSignature {

inline constexpr const char* KeyFileName = "update-key.pub";
inline constexpr const char* SignatureSuffix = ".minisig";

// The text every refusal starts with.
QString refusal(const QString& reason);

// The installation's public key file: "update-key.pub" in the program
// folder, and only there (a copy in the user's data folder is ignored: every
// process of the user can write that folder); empty when there is none.
QByteArray installedKey();

// Empty when signatureFile is the key's valid signature of description,
// otherwise the refusal ("The update could not be verified: " and why).
QString check(const QByteArray& description, const QByteArray& signatureFile, const QByteArray& publicKeyFile);

// Empty when every entry of a signed description carries its SHA-256 (the
// signature vouches for the files only through them), otherwise the refusal.
QString missingChecksum(const UpdateDescription& description);

} // namespace UpdateSignature
