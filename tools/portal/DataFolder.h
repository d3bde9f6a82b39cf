#pragma once

#include <QByteArray>
#include <QString>

// The folder whose files the portal publishes: URL path "/X/Y" is the file
// <folder>/X/Y. The portal runs on a server that ignores letter case, so a
// component that does not exist as written is looked up without regard to
// case. Paths with "." or ".." components, and paths that lead out of the
// folder (through links), are not found.
class DataFolder
{
public:
    explicit DataFolder(const QString& path);

    QString path() const { return m_path; }
    bool exists() const;

    // The absolute file name for urlPath (percent-decoded), or empty when there
    // is no such regular file.
    QString resolve(const QString& urlPath) const;

    static QByteArray contentTypeFor(const QString& fileName);

private:
    QString m_path; // absolute, as given
};
