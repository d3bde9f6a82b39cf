#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh program folder for one test: ProgramFolder points at it for the
// object's lifetime, and the portal is a closed local port ("portal.ini")
// until the test points PortalConfig at a substitute portal.
class TempProgramFolder
{
public:
    TempProgramFolder();
    ~TempProgramFolder();

    QString path() const; // with a trailing '/'
    QString file(const QString& relative) const { return path() + relative; }

    // Writes a file below the folder, creating its folders.
    bool write(const QString& relative, const QByteArray& content) const;
    // Copies the delivered data folders (Mui, XML, icon, ...) of the build into the folder.
    void copyDeliveredData() const;

private:
    QTemporaryDir m_dir;
};
