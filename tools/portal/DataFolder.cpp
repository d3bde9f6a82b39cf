#include "portal/DataFolder.h"

#include "portal/PortalPath.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

DataFolder::DataFolder(const QString& path)
{
    const QFileInfo info(path);
    m_root = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
}

bool DataFolder::exists() const
{
    return QFileInfo(m_root).isDir();
}

QString DataFolder::resolve(const QString& urlPath) const
{
    if (m_root.isEmpty() || PortalPath::hasDotComponent(urlPath))
        return {};
    const QStringList parts = PortalPath::components(urlPath);
    if (parts.isEmpty())
        return {};

    QString current = m_root;
    for (const QString& part : parts) {
        const QString exact = current + QLatin1Char('/') + part;
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        const QStringList entries =
            QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QString found;
        for (const QString& entry : entries) {
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                found = entry;
                break;
            }
        }
        if (found.isEmpty())
            return {};
        current += QLatin1Char('/') + found;
    }

    const QFileInfo info(current);
    if (!info.isFile())
        return {};
    const QString canonical = info.canonicalFilePath();
    if (!canonical.startsWith(m_root + QLatin1Char('/')))
        return {}; // a link that leads out of the folder
    return canonical;
}

QByteArray DataFolder::contentTypeFor(const QString& fileName)
{
    static const QHash<QString, QByteArray> types{
        {QStringLiteral("jpg"), "image/jpeg"},
        {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("gif"), "image/gif"},
        {QStringLiteral("bmp"), "image/bmp"},
        {QStringLiteral("htm"), "text/html"},
        {QStringLiteral("html"), "text/html"},
        {QStringLiteral("txt"), "text/plain"},
        {QStringLiteral("xml"), "text/xml"},
        {QStringLiteral("wsdl"), "text/xml"},
        {QStringLiteral("css"), "text/css"},
        {QStringLiteral("js"), "application/javascript"},
        {QStringLiteral("json"), "application/json"},
        {QStringLiteral("rar"), "application/x-rar-compressed"},
        {QStringLiteral("zip"), "application/zip"},
    };
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return types.value(suffix, QByteArrayLiteral("application/octet-stream"));
}
