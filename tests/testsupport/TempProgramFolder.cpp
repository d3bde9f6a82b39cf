#include "TempProgramFolder.h"

#include "platform/PortalConfig.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

TempProgramFolder::TempProgramFolder()
{
    ProgramFolder::setOverride(m_dir.path());
    // Tests never reach beyond this machine: until a test starts the substitute
    // portal, the portal is a closed local port, refused at once.
    write(QStringLiteral("portal.ini"), "[Portal]\r\nBaseUrl=http://127.0.0.1:9/\r\n");
    PortalConfig::reload();
}

TempProgramFolder::~TempProgramFolder()
{
    ProgramFolder::setOverride(QString());
    PortalConfig::reload();
}

QString TempProgramFolder::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

bool TempProgramFolder::write(const QString& relative, const QByteArray& content) const
{
    const QString target = file(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile out(target);
    return out.open(QIODevice::WriteOnly) && out.write(content) == content.size();
}

void TempProgramFolder::copyDeliveredData() const
{
    // Tests run from the build's program folder, where the data folders are laid out.
    const QString source = QCoreApplication::applicationDirPath();
    for (const char* folder : {"Mui", "XML", "icon"}) {
        const QString root = source + QLatin1Char('/') + QLatin1String(folder);
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = path() + QLatin1String(folder) + from.mid(root.size());
            QDir().mkpath(QFileInfo(to).absolutePath());
            QFile::copy(from, to);
        }
    }
}
