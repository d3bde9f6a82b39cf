#include "member/RememberedLogins.h"

#include "member/DES.h"
#include "member/PasswordKey.h"
#include "member/PasswordVerifier.h"
#include "platform/DataLocation.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
const QString KeyUserName = QStringLiteral("UN");
const QString KeyPassword = QStringLiteral("P");
const QString KeyVerifier = QStringLiteral("PV");
const QString KeyCompany = QStringLiteral("CID");
const QString KeyRemember = QStringLiteral("IsRemPws");

// The file holds enciphered passwords and verifiers: only its owner may read it.
constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

QString sectionOf(const IniFile& ini, const QString& userName)
{
    for (const QString& name : ini.sections()) {
        if (name.compare(userName.trimmed(), Qt::CaseInsensitive) == 0)
            return name;
    }
    return {};
}
} // namespace

RememberedLogins::RememberedLogins(QString fileName, QString keyText)
    : m_fileName(std::move(fileName)), m_keyText(std::move(keyText))
{
}

RememberedLogins RememberedLogins::programDefault()
{
    return RememberedLogins(DataLocation::writeFile(QStringLiteral("DUI")), PasswordKey::keyText());
}

bool RememberedLogins::exists() const
{
    return QFileInfo::exists(m_fileName);
}

void RememberedLogins::ensureExists() const
{
    if (exists())
        return;
    QFile file(m_fileName);
    // Created with the owner's permissions only, never readable by others for a moment.
    if (!file.open(QIODevice::WriteOnly, OwnerOnly))
        throw Exception(QStringLiteral("Cannot create the file %1: %2").arg(m_fileName, file.errorString()));
}

QStringList RememberedLogins::userNames() const
{
    return IniFile(m_fileName).sections();
}

bool RememberedLogins::rememberPassword(const QString& userName) const
{
    return IniFile(m_fileName).readString(userName, KeyRemember) == QLatin1String("1");
}

QString RememberedLogins::rememberedPassword(const QString& userName) const
{
    const QString hex = IniFile(m_fileName).readString(userName, KeyPassword);
    return hex.isEmpty() ? QString() : StrDecryptHex(hex, m_keyText);
}

bool RememberedLogins::offlineLogin(const QString& userName, const QString& password, QString* companyId) const
{
    const IniFile ini(m_fileName);
    const QString section = sectionOf(ini, userName);
    if (section.isEmpty())
        return false;
    bool matched = false;
    const QString verifier = ini.readString(section, KeyVerifier);
    if (!verifier.isEmpty()) {
        matched = PasswordVerifier::matches(verifier, password.trimmed());
    } else if (ini.keyExists(section, KeyPassword)) {
        try {
            matched = StrDecryptHex(ini.readString(section, KeyPassword), m_keyText) == password.trimmed();
        } catch (const Exception&) {
            matched = false; // a damaged entry is no match
        }
    }
    if (matched && companyId)
        *companyId = ini.readString(section, KeyCompany);
    return matched;
}

bool RememberedLogins::isStorableUserName(const QString& userName)
{
    if (userName.trimmed().isEmpty())
        return false;
    for (QChar c : userName) {
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('=') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

bool RememberedLogins::save(const QString& userName, const QString& password, const QString& companyId,
                            bool rememberPassword) const
{
    if (!exists() || !isStorableUserName(userName))
        return false;
    // The cipher keeps one byte of each character: a password with a character
    // beyond U+00FF would come back as another text, so only its verifier is
    // kept (the login window then leaves the password to be typed).
    const QString trimmed = password.trimmed();
    const bool cipherable = std::all_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    const bool keepPassword = rememberPassword && cipherable;
    // Enciphering first: a password that cannot be enciphered leaves the file as it was.
    const QString secret = keepPassword ? StrEncryptHex(trimmed, m_keyText) : PasswordVerifier::make(trimmed);
    // The company id comes from the portal: a line break in it must not start a line of its own.
    QString company = companyId;
    company.remove(QLatin1Char('\r'));
    company.remove(QLatin1Char('\n'));
#ifdef Q_OS_UNIX
    // A file written before (or by hand) may be readable by others; the temporary file
    // the ini file is written through takes over the permissions set here.
    if (!QFile::setPermissions(m_fileName, OwnerOnly))
        throw Exception(QStringLiteral("Cannot restrict the permissions of the file %1").arg(m_fileName));
#endif
    IniFile ini(m_fileName);
    // Every old section of the user goes: an edited file may hold it twice
    // (in different letter case), and one left behind would be found first.
    bool written = true;
    for (const QString& name : ini.sections()) {
        if (name.compare(userName.trimmed(), Qt::CaseInsensitive) == 0)
            written = written && ini.eraseSection(name);
    }
    written = written && ini.writeString(userName, KeyUserName, userName);
    written = written && ini.writeString(userName, keepPassword ? KeyPassword : KeyVerifier, secret);
    written = written && ini.writeString(userName, KeyCompany, company);
    written =
        written && ini.writeString(userName, KeyRemember, rememberPassword ? QStringLiteral("1") : QStringLiteral("0"));
    if (!written)
        throw Exception(QStringLiteral("Cannot write the file %1").arg(m_fileName));
    return true;
}
