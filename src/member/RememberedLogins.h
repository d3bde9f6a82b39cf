#pragma once

#include <QString>
#include <QStringList>

// The remembered-logins file "DUI" in the program folder: an ini file with
// one section per user name, in the order of their last successful login.
//   UN        the user name as typed
//   P         the password, StrEncryptHex with the key text (only when the
//             member asked to have it remembered)
//   PV        otherwise a PasswordVerifier of it, for the offline check; also
//             for a password the cipher cannot keep (a character beyond
//             U+00FF), which is then typed again even when remembered
//   CID       the member's company id as the portal returned it
//   IsRemPws  "1" when the password is to be filled in, else "0"
// Files written before PV existed hold P for every user; they keep working.
// Section names match without regard to letter case. Every call reads the
// file anew. On Unix only its owner may read or write the file: it is created
// so, and an older file is narrowed to that before it is written again.
class RememberedLogins
{
public:
    RememberedLogins(QString fileName, QString keyText);

    // "DUI" in the program folder, with the key text of the settings.
    static RememberedLogins programDefault();

    const QString& fileName() const { return m_fileName; }
    bool exists() const;
    // Creates the file empty when it is missing; Exception when it cannot.
    void ensureExists() const;

    QStringList userNames() const;                        // file order
    bool rememberPassword(const QString& userName) const; // IsRemPws is "1"
    // The deciphered P of that user, empty when there is none; Exception
    // ("Error: not a Hex String") when P is damaged.
    QString rememberedPassword(const QString& userName) const;

    // The check made when the portal cannot be asked: true, with the stored
    // company id, when the user is remembered and the password matches.
    // Never throws: a damaged entry is simply no match.
    bool offlineLogin(const QString& userName, const QString& password, QString* companyId) const;

    // A user name that can name a section without corrupting the file.
    static bool isStorableUserName(const QString& userName);

    // Records a successful login at the end of the file (the user's old
    // section goes). Only when the file exists, and only for a storable user
    // name; returns whether it was recorded. Exception when writing fails.
    bool save(const QString& userName, const QString& password, const QString& companyId, bool rememberPassword) const;

private:
    QString m_fileName;
    QString m_keyText;
};
