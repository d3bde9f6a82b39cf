#pragma once

#include <QString>
#include <QTemporaryDir>

// An installation whose program folder the system's package tool owns, for
// one test: DataLocation takes the program folder as read-only and the user's
// data folder is a temporary folder of the test's own. Gone, both are back to
// deciding for themselves.
class ReadOnlyInstall
{
    Q_DISABLE_COPY_MOVE(ReadOnlyInstall)

public:
    ReadOnlyInstall();
    ~ReadOnlyInstall();

    QString userFolder() const; // with a trailing '/'
    QString userFile(const QString& relative) const { return userFolder() + relative; }

    // Writes a file below the user's data folder, creating its folders.
    bool write(const QString& relative, const QByteArray& content) const;

private:
    QTemporaryDir m_user;
};
