/*
 * Makes the program folder read-only and the user folder temporary while the object lives.
 */
#include "ReadOnlyInstall.h"

#include "FileBytes.h"

#include "platform/DataLocation.h"

ReadOnlyInstall::ReadOnlyInstall()
{
    // 0 forces read-only; the destructor's -1 and empty path lift both overrides.
    DataLocation::setWritableOverride(0);
    DataLocation::setUserFolderOverride(m_user.path());
}

ReadOnlyInstall::~ReadOnlyInstall()
{
    DataLocation::setWritableOverride(-1);
    DataLocation::setUserFolderOverride(QString());
}

QString ReadOnlyInstall::userFolder() const
{
    return m_user.path() + QLatin1Char('/');
}

bool ReadOnlyInstall::write(const QString& relative, const QByteArray& content) const
{
    return FileBytes::write(userFile(relative), content);
}
