#include "platform/PortalConfig.h"

#include "platform/DataLocation.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
struct Config
{
    bool loaded = false;
    QString fileBaseUrl;
    QString fileNamespaceUri;
    QString overrideBaseUrl;
    QString overrideNamespaceUri;
};

// Read from worker threads too (picture downloads), so guarded.
QMutex& configMutex()
{
    static QMutex mutex;
    return mutex;
}

Config& config()
{
    static Config c;
    if (!c.loaded) {
        const IniFile ini(DataLocation::readFile(QString::fromLatin1(PortalConfig::ConfigFileName)));
        c.fileBaseUrl = ini.readString(QStringLiteral("Portal"), QStringLiteral("BaseUrl"));
        c.fileNamespaceUri = ini.readString(QStringLiteral("Portal"), QStringLiteral("NamespaceUri"));
        c.loaded = true;
    }
    return c;
}

QString withSlash(QString url)
{
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}
} // namespace

namespace PortalConfig {

QString baseUrl()
{
    QMutexLocker lock(&configMutex());
    const Config& c = config();
    if (!c.overrideBaseUrl.isEmpty())
        return withSlash(c.overrideBaseUrl);
    if (!c.fileBaseUrl.isEmpty())
        return withSlash(c.fileBaseUrl);
    return QString::fromLatin1(DefaultBaseUrl);
}

QString namespaceUri()
{
    QMutexLocker lock(&configMutex());
    const Config& c = config();
    if (!c.overrideNamespaceUri.isEmpty())
        return withSlash(c.overrideNamespaceUri);
    if (!c.fileNamespaceUri.isEmpty())
        return withSlash(c.fileNamespaceUri);
    return QString::fromLatin1(DefaultNamespaceUri);
}

void setBaseUrl(const QString& url)
{
    QMutexLocker lock(&configMutex());
    config().overrideBaseUrl = url;
}

void setNamespaceUri(const QString& uri)
{
    QMutexLocker lock(&configMutex());
    config().overrideNamespaceUri = uri;
}

void reload()
{
    QMutexLocker lock(&configMutex());
    Config& c = config();
    c.loaded = false;
    c.fileBaseUrl.clear();
    c.fileNamespaceUri.clear();
}

} // namespace PortalConfig
