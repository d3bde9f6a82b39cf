/*
 * Decides whether a portal's update description may be trusted. check() builds a MinisignVerifier
 * from the installation's key file and returns a refusal unless the signature file verifies the
 * exact description bytes. missingChecksum() refuses a signed description whose entries lack a
 * SHA-256. Every message goes through refusal(), so all share one prefix, and an empty string
 * means accepted.
 */
#include "updatecore/UpdateSignature.h"

#include "platform/ProgramFolder.h"
#include "updatecore/MinisignVerifier.h"
#include "updatecore/UpdateDescription.h"

#include <QFile>

namespace UpdateSignature {

QString refusal(const QString& reason)
{
    return QStringLiteral("The update could not be verified: ") + reason;
}

QByteArray installedKey()
{
    // Never the user's data folder: any program the user runs can write there.
    QFile file(ProgramFolder::file(QLatin1String(KeyFileName)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString check(const QByteArray& description, const QByteArray& signatureFile, const QByteArray& publicKeyFile)
{
    const MinisignVerifier verifier(publicKeyFile);
    if (!verifier.hasKey())
        return refusal(QStringLiteral("The installation's key %1 cannot be read (%2)")
                           .arg(QLatin1String(KeyFileName), verifier.keyError()));
    if (signatureFile.isEmpty())
        return refusal(QStringLiteral("The update description is not signed"));
    const MinisignVerifier::Verification verification = verifier.verify(description, signatureFile);
    if (!verification.ok)
        return refusal(verification.reason);
    return {};
}

QString missingChecksum(const UpdateDescription& description)
{
    const QStringList names = description.entries();
    // Entries are numbered from 1 as sha256() takes them, so the message names an entry both by
    // name and as up<n>.
    for (int n = 1; n <= names.size(); ++n) {
        if (description.sha256(n).isEmpty())
            return refusal(QStringLiteral("\"%1\" (up%2) carries no SHA-256 checksum").arg(names[n - 1]).arg(n));
    }
    return {};
}

} // namespace UpdateSignature
