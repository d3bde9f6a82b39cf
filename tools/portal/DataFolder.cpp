#include "portal/DataFolder.h"

#include "portal/PortalPath.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

DataFolder::DataFolder(const QString& path) : m_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath())) {}

bool DataFolder::exists() const
{
    return QFileInfo(m_path).isDir();
}

QString DataFolder::resolve(const QString& urlPath) const
{
    // Resolved on each lookup: the folder may be created or replaced while the server runs.
    const QString root = QFileInfo(m_path).canonicalFilePath();
    if (root.isEmpty() || PortalPath::hasDotComponent(urlPath))
        return {};
    const QStringList parts = PortalPath::components(urlPath);
    if (parts.isEmpty())
        return {};

    QString current = root;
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
    if (!canonical.startsWith(root + QLatin1Char('/')))
        return {}; // a link that leads out of the folder
    return canonical;
}

QByteArray DataFolder::contentTypeFor(const QString& fileName)
{
    static const QHash<QString, QByteArray> types{
        {QStringLiteral("jpg"), "image/jpeg"},        {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("png"), "image/png"},         {QStringLiteral("gif"), "image/gif"},
        {QStringLiteral("bmp"), "image/bmp"},         {QStringLiteral("htm"), "text/html"},
        {QStringLiteral("html"), "text/html"},        {QStringLiteral("txt"), "text/plain"},
        {QStringLiteral("xml"), "text/xml"},          {QStringLiteral("wsdl"), "text/xml"},
        {QStringLiteral("css"), "text/css"},          {QStringLiteral("js"), "application/javascript"},
        {QStringLiteral("json"), "application/json"}, {QStringLiteral("rar"), "application/x-rar-compressed"},
        {QStringLiteral("zip"), "application/zip"},
    };
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return types.value(suffix, QByteArrayLiteral("application/octet-stream"));
}
