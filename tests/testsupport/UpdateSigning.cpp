#include "UpdateSigning.h"

#include "FileBytes.h"
#include "MinisignSigner.h"

namespace UpdateSigning {

const MinisignSigner& publisher()
{
    static const MinisignSigner signer = MinisignSigner::generate();
    return signer;
}

const MinisignSigner& stranger()
{
    static const MinisignSigner signer = MinisignSigner::generate();
    return signer;
}

QByteArray publicKeyFile()
{
    return publisher().publicKeyFile();
}

bool installKey(const QString& programFolder)
{
    return FileBytes::write(programFolder + QStringLiteral("/update-key.pub"), publicKeyFile());
}

bool signDescription(const QString& portalRoot)
{
    return signDescription(portalRoot, publisher());
}

bool signDescription(const QString& portalRoot, const MinisignSigner& signer)
{
    const QString description = portalRoot + QStringLiteral("/Varnelle/Software/update.txt");
    const QByteArray signature = signer.sign(FileBytes::read(description), QStringLiteral("update.txt"));
    return !signature.isEmpty() && FileBytes::write(description + QStringLiteral(".minisig"), signature);
}

} // namespace UpdateSigning
