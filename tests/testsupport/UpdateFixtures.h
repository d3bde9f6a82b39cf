#pragma once

#include "FileBytes.h"
#include "UpdateSigning.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtEndian>

// Packages and descriptions as the portal publishes them, for the update tests.
namespace UpdateFixtures {

// One zlib stream of content (qCompress prefixes a big-endian length; the packages have none).
inline QByteArray zlibStream(const QByteArray& content)
{
    if (content.isEmpty()) // qCompress writes no stream for no data
        return QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    return qCompress(content, 6).mid(4);
}

// The stone data package: little-endian length, then the zlib stream.
inline QByteArray stonePackage(const QByteArray& content, qint64 statedLength = -1)
{
    QByteArray out(4, '\0');
    qToLittleEndian(quint32(statedLength < 0 ? content.size() : statedLength), out.data());
    return out + zlibStream(content);
}

inline QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A published update below portalRoot: Varnelle/Software/update.txt, signed
// by the tests' publisher (update.txt.minisig), and one package per file.
// extraLines go into [updatelist] (checksums, gaps); every file without an
// "upNsha256" line among them gets its true checksum, as a signed list needs.
inline bool publish(const QString& portalRoot, const QString& version, const QList<QPair<QString, QByteArray>>& files,
                    const QStringList& extraLines = {}, bool stoneData = false)
{
    QByteArray text = "[update]\r\nVersion=" + version.toUtf8() + "\r\n";
    text += "[StoneData]\r\nExits=" + QByteArray(stoneData ? "1" : "0") + "\r\n[updatelist]\r\n";
    for (int i = 0; i < files.size(); ++i)
        text += "up" + QByteArray::number(i + 1) + "=" + files[i].first.toUtf8() + "\r\n";
    for (const QString& line : extraLines)
        text += line.toUtf8() + "\r\n";
    for (int i = 0; i < files.size(); ++i) {
        const QString key = QStringLiteral("up%1sha256=").arg(i + 1);
        bool given = false;
        for (const QString& line : extraLines)
            given = given || line.startsWith(key, Qt::CaseInsensitive);
        if (!given)
            text += key.toUtf8() + sha256(files[i].second).toUtf8() + "\r\n";
    }
    bool ok = FileBytes::write(portalRoot + QStringLiteral("/Varnelle/Software/update.txt"), text) &&
              UpdateSigning::signDescription(portalRoot);
    for (const auto& file : files) {
        const int dot = file.first.lastIndexOf(QLatin1Char('.'));
        const QString package = (dot > 0 ? file.first.left(dot) : file.first) + QStringLiteral(".rar");
        ok = FileBytes::write(portalRoot + QStringLiteral("/Varnelle/Software/") + package, zlibStream(file.second)) &&
             ok;
    }
    return ok;
}

} // namespace UpdateFixtures
