#pragma once

#include <QByteArray>
#include <QString>

class MinisignSigner;

// The update tests' publisher: one signing key made once per test run, its
// public key file for the program folders, and update.txt.minisig beside a
// published update.txt. A second key stands for a stranger.
namespace UpdateSigning {

const MinisignSigner& publisher();
const MinisignSigner& stranger();

// The publisher's public key file ("update-key.pub").
QByteArray publicKeyFile();

// Puts the publisher's public key into the program folder as "update-key.pub".
bool installKey(const QString& programFolder);

// Signs portalRoot/Varnelle/Software/update.txt as it is now, with the publisher's
// key or another, into update.txt.minisig beside it.
bool signDescription(const QString& portalRoot);
bool signDescription(const QString& portalRoot, const MinisignSigner& signer);

} // namespace UpdateSigning
