#pragma once

#include <QHash>
#include <QString>

class QObject;

// Translates a window from its language files: one file per language, named
// relative to the program folder without extension ("Mui\1033\EnBrisova"
// reads Mui/1033/EnBrisova.txt).
//
// File format (UTF-8, one entry per line, '#' starts a comment line):
//     Notloggedin=Not logged in
//     sbVarnelle.toolTip=Natural stones
//     TfrmTamsker.windowTitle=Varnelle
// An entry whose key holds a '.' sets that property of the object of that
// name (the window itself or any descendant); "window.child.property" does so
// only inside the window of that name. Only texts are set: text, toolTip,
// windowTitle, placeholderText, title, statusTip, whatsThis; an entry for any
// other property is ignored (and logged), so a language file cannot rename,
// hide, move or restyle a component. Every other entry is a key translated
// at run time. "<BR>" in any letter case becomes a line break.
//
// A missing file leaves the texts built into the window alone and makes every
// run-time key translate to an empty text.
class LanguageManager
{
public:
    enum Language
    {
        English = 0, // id 1033
        Chinese = 1, // id 2052
    };

    LanguageManager() = default;
    LanguageManager(QString englishFile, QString chineseFile);

    void setFiles(const QString& englishFile, const QString& chineseFile);
    QString fileName(int languageIndex) const;

    // Selects the language and reads its file.
    void setCurrentLanguageIndex(int index);
    int currentLanguageIndex() const { return m_index; }
    bool isLoaded() const { return m_loaded; }

    QString translate(const QString& key) const; // empty when the key is missing

    // Applies the component entries to root and its descendants.
    void translateComponents(QObject* root) const;

    // Parses one language file's content; exposed for tests and tools.
    static QHash<QString, QString> parse(const QByteArray& content);

private:
    QString m_files[2];
    int m_index = English;
    bool m_loaded = false;
    QHash<QString, QString> m_entries; // keys lower-cased
};
