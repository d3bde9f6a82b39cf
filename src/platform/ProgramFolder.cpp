#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& overrideFolder()
{
    static QString folder = qEnvironmentVariable("VARNELLE_PROGRAM_DIR");
    return folder;
}

QString withSlash(QString folder)
{
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
} // namespace

namespace ProgramFolder {

QString path()
{
    if (!overrideFolder().isEmpty())
        return withSlash(overrideFolder());
    return withSlash(QCoreApplication::applicationDirPath());
}

QString file(const QString& relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return path() + rel;
}

void setOverride(const QString& folder)
{
    overrideFolder() = folder;
}

} // namespace ProgramFolder
