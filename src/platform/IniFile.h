#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// An ini file with the semantics of the classic profile functions, which the
// update files ("version.txt", "update.txt") and the remembered-logins file
// rely on:
//  - section and key names match without regard to letter case;
//  - sections and keys keep their file order; comments and blank lines stay;
//  - writing a key that exists changes it in place; a new key goes to the end
//    of its section, a new section to the end of the file;
//  - every write and erase is written to disk at once (UTF-8).
// Values are trimmed; a value wrapped in double quotes loses them.
class IniFile
{
public:
    explicit IniFile(QString fileName);

    const QString& fileName() const { return m_fileName; }

    // Re-reads the file; a missing file reads as empty.
    void reload();

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    int readInteger(const QString& section, const QString& key, int defaultValue = 0) const;
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool eraseSection(const QString& section);
    bool deleteKey(const QString& section, const QString& key);

    bool sectionExists(const QString& section) const;
    bool keyExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

private:
    struct Line
    {
        QString text;  // the line as written
        QString key;   // for key lines: the key name
        QString value; // for key lines: the value
        bool isKey = false;
    };
    struct Section
    {
        QString name;   // empty for lines before the first section
        QString header; // the header line as written
        QVector<Line> lines;
    };

    int findSection(const QString& name) const;
    static int findKey(const Section& section, const QString& key);
    bool save() const;

    QString m_fileName;
    QVector<Section> m_sections;
};
