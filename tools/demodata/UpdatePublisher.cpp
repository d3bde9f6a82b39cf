/*
 * Builds a newer program version for the portal to offer. `publish` gathers three kinds of file: a
 * notes text, a banner picture drawn here, and optionally an updater. It lists each file's name
 * and SHA-256 in an INI-style description and writes each file as a bare zlib package under
 * Varnelle/Software. It then signs the description with a key kept beside the portal folder, or
 * made there on first use. The description, its signature and the public key are written last.
 */
#include "UpdatePublisher.h"

#include "MinisignSigner.h"
#include "updatecore/UpdateSignature.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

namespace {
// Creates any missing parent folders first. QSaveFile only replaces the target on `commit`, so a
// failed or short write leaves no partial file at `path`.
bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// A banner for the contact window, drawn without fonts: the portal's colours in bands.
QByteArray contactPicture()
{
    // Every channel stays below 256 for this size: red tops out at 40+219/4=94, green at
    // 90+59=149, blue at 150+59=209.
    QImage image(220, 60, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(40 + x / 4, 90 + y, 150 + (x + y) % 60));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encodes into memory so the caller can hash and compress the bytes without a temporary file.
    image.save(&buffer, "BMP");
    return bytes;
}

// The demo's signing key: the one kept beside the portal folder, or a new one stored there.
MinisignSigner demoKey(const QString& portalRoot)
{
    // Takes the parent of the absolute portal root, so for a root of /srv/www the key is
    // /srv/update-signing.key, outside the served tree.
    const QString path = QFileInfo(QDir(portalRoot).absolutePath()).absolutePath() + QLatin1Char('/') +
                         QLatin1String(UpdatePublisher::SecretKeyFileName);
    QFile kept(path);
    if (kept.open(QIODevice::ReadOnly)) {
        const MinisignSigner signer = MinisignSigner::fromSecretKeyFile(kept.readAll());
        // An unreadable or invalid stored key falls through to generating a new one, which
        // overwrites the file.
        if (signer.isValid())
            return signer;
    }
    const MinisignSigner signer = MinisignSigner::generate();
    // On failure a default-constructed signer is returned.
    if (!signer.isValid() || !write(path, signer.secretKeyFile()))
        return {};
    // Limits the secret key file to its owner's read and write.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return signer;
}
} // namespace

namespace UpdatePublisher {

bool publish(const QString& portalRoot, const QString& programFolder, const QString& updaterExecutable)
{
    QList<QPair<QString, QByteArray>> files;
    files.append(
        {QStringLiteral("EnUpdateNotes.txt"),
         QByteArray("# What version 1.1 brings\nNotes=New stones in the catalogue; a new contact picture.\n")});
    files.append({QStringLiteral("ContectUs.bmp"), contactPicture()});
    // An empty path publishes no updater. An unreadable updater aborts before any package is
    // written.
    if (!updaterExecutable.isEmpty()) {
        QFile updater(updaterExecutable);
        if (!updater.open(QIODevice::ReadOnly))
            return false;
        files.append({QFileInfo(updaterExecutable).fileName(), updater.readAll()});
    }
    const QString software = QDir(portalRoot).absoluteFilePath(QStringLiteral("Varnelle/Software/"));
    QByteArray description =
        "[update]\r\nVersion=" + QByteArray(PublishedVersion) + "\r\n[StoneData]\r\nExits=1\r\n[updatelist]\r\n";
    bool ok = true;
    // Each write runs before `&& ok`, so every package is attempted even after an earlier failure.
    for (int i = 0; i < files.size(); ++i) {
        const QString& name = files[i].first;
        const QByteArray& content = files[i].second;
        // Entries are numbered from 1, so the first file yields up1=EnUpdateNotes.txt and
        // up1sha256=<hex digest>.
        const QByteArray n = QByteArray::number(i + 1);
        description += "up" + n + "=" + name.toUtf8() + "\r\n";
        description +=
            "up" + n + "sha256=" + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex() + "\r\n";
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        // The extension is replaced: ContectUs.bmp becomes ContectUs.rar. A name without a dot, or
        // whose only dot leads, gets .rar appended to the whole name.
        const QString package = (dot > 0 ? name.left(dot) : name) + QStringLiteral(".rar");
        // qCompress prefixes a big-endian length; an update package is the bare zlib stream.
        ok = write(software + package, qCompress(content, 9).mid(4)) && ok;
    }
    const MinisignSigner signer = demoKey(portalRoot);
    const QByteArray signature =
        signer.sign(description, QStringLiteral("Varnelle update.txt version %1").arg(QLatin1String(PublishedVersion)));
    // Without a signature the description is never written, although the packages already are.
    if (signature.isEmpty())
        return false;
    // The chain short-circuits, so a failed update.txt write skips the signature and the public
    // key.
    return write(software + QStringLiteral("update.txt"), description) &&
           write(software + QStringLiteral("update.txt") + QLatin1String(UpdateSignature::SignatureSuffix),
                 signature) &&
           write(QDir(programFolder).absoluteFilePath(QLatin1String(UpdateSignature::KeyFileName)),
                 signer.publicKeyFile()) &&
           ok;
}

} // namespace UpdatePublisher
