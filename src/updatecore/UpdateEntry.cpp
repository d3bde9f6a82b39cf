/*
 * Decides for each name of the update list whether it may be installed and where. refusalReason
 * checks a name on its own, clashReason checks it against the earlier names, and installTarget
 * maps it to a path below the program folder. The other functions derive the names the installer
 * uses for packages, downloads, staged copies, backups and the updater, several from the
 * platform's executable name, so refusals and targets follow the same names.
 */
#include "updatecore/UpdateEntry.h"

#include "platform/Processes.h"

#include <QRegularExpression>

namespace UpdateEntry {

namespace {
const QLatin1String PackageSuffix(".rar");
const QLatin1String DownloadingSuffix(".part");
const QLatin1String StagedSuffix(".new");
} // namespace

QString updaterName()
{
    return Processes::executableName(QStringLiteral("update"));
}

QString downloadFolderName()
{
    // Where the updater's executable is the bare "update", a download folder of that name would
    // collide with it.
    return updaterName() == QLatin1String("update") ? QStringLiteral("update.files") : QStringLiteral("update");
}

QString waitingUpdaterName()
{
    return Processes::executableName(QStringLiteral("update1"));
}

QString refusalReason(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("an empty name");
    // Windows drops trailing blanks and dots from a name, so "a.txt." would open "a.txt".
    if (name != name.trimmed() || name.endsWith(QLatin1Char('.')))
        return QStringLiteral("blanks or a dot at the end of the name");
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c == QChar(0x7f))
            return QStringLiteral("a control character in the name");
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return QStringLiteral("a folder in the name");
        if (c == QLatin1Char(':'))
            return QStringLiteral("a drive or stream in the name");
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<') ||
            c == QLatin1Char('>') || c == QLatin1Char('|'))
            return QStringLiteral("a character that file names may not hold");
    }
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("a folder in the name");
    // Device names are refused with any extension: for "nul.txt" the part before the first dot is
    // "nul".
    const QString base = name.section(QLatin1Char('.'), 0, 0);
    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (device.match(base).hasMatch())
        return QStringLiteral("a device name");
    if (name.compare(QLatin1String("DUI"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("version.txt"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Data"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("portal.ini"), Qt::CaseInsensitive) == 0 ||
        name.compare(downloadFolderName(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("a file that an update may not replace");
    // The installer would overwrite or remove such an entry with its own files.
    if (name.endsWith(StagedSuffix, Qt::CaseInsensitive) ||
        name.endsWith(QString(PackageSuffix) + DownloadingSuffix, Qt::CaseInsensitive) ||
        name.compare(backupFolderName(), Qt::CaseInsensitive) == 0 ||
        name.startsWith(QLatin1String("update-journal."), Qt::CaseInsensitive) ||
        name.startsWith(backupFolderName() + QLatin1String(".damaged"), Qt::CaseInsensitive))
        return QStringLiteral("a name the update uses for its temporary files");
    return {};
}

QString clashReason(const QString& name, const QStringList& earlier)
{
    const QString target = installTarget(name);
    for (const QString& other : earlier) {
        // An exact repeat is reported as such, before the case-insensitive test would name it as
        // the same file.
        if (other == name)
            return QStringLiteral("it is listed twice");
        // The download folder holds each entry under its own name; its place is the install target.
        if (other.compare(name, Qt::CaseInsensitive) == 0 ||
            installTarget(other).compare(target, Qt::CaseInsensitive) == 0)
            return QStringLiteral("the same file as \"%1\"").arg(other);
    }
    return {};
}

QString packageName(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes: "a.b.txt" becomes "a.b.rar"; a name without a dot, or whose
    // only dot is first (".cfg"), is kept whole.
    return (dot > 0 ? name.left(dot) : name) + PackageSuffix;
}

QString downloadingPackageName(const QString& name)
{
    return packageName(name) + DownloadingSuffix;
}

QString stagedPath(const QString& path)
{
    return path + StagedSuffix;
}

QString backupFolderName()
{
    return QStringLiteral("backup");
}

QString installTarget(const QString& name)
{
    QString target = name;
    // In any letter case: on a case-insensitive file system "Update.Exe" is the running updater itself.
    if (name.compare(QLatin1String("update.exe"), Qt::CaseInsensitive) == 0)
        target = QStringLiteral("update1.exe");
    else if (name.compare(updaterName(), Qt::CaseInsensitive) == 0)
        target = waitingUpdaterName();

    // Checked after the updater rename, so "update.exe" becomes "update1.exe" and stays in the
    // program folder.
    const int dot = target.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? target.mid(dot) : QString();
    if (extension == QLatin1String(".txt"))
        return (target.startsWith(QLatin1String("En")) ? QStringLiteral("Mui/1033/") : QStringLiteral("Mui/2052/")) +
               target;
    if (extension == QLatin1String(".png"))
        return QStringLiteral("Mui/2052/") + target;
    if (extension == QLatin1String(".gif") || extension == QLatin1String(".bmp"))
        return QStringLiteral("icon/") + target;
    return target;
}

bool isProgramFile(const QString& name)
{
    // A target below Mui/ or icon/ is a data file; everything placed directly in the program
    // folder counts as a program file.
    return !installTarget(name).contains(QLatin1Char('/'));
}

} // namespace UpdateEntry
