#pragma once

#include <QString>
#include <QStringList>

class LanguageManager;

// The texts of the updater's label. English texts stand as they are; in
// Chinese the keys are translated from the window's language file and joined
// without separators, numbers and file names in their places. The opening
// text and the data-files-only text come from the language file in both
// languages.
class UpdateMessages
{
public:
    // languageIndex: 0 English, 1 Chinese; translator is used in Chinese, and for the texts read in both.
    UpdateMessages(int languageIndex, const LanguageManager* translator);

    QString ready() const; // what the window says when it opens
    QString upToDate() const;
    QString downloading(int total, int n) const;
    QString unzipping(const QString& file) const;
    QString installing() const;
    QString failed(const QString& reason) const; // the failure text, then the reason on its own line
    QString succeeded() const;
    QString packageManaged() const; // a read-only installation
    // Installed without a key: the data files only, the program files named are unchanged.
    QString dataFilesOnly(const QStringList& refusedFiles) const;

private:
    QString key(const char* name) const;
    bool chinese() const { return m_language == 1; }

    int m_language;
    const LanguageManager* m_translator;
};
