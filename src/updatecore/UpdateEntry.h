#pragma once

#include <QString>
#include <QStringList>

// One file of an update, named by an entry of the update description.
namespace UpdateEntry {

// Why a name from the portal may not be installed, or empty when it may.
// Only plain file names are accepted: no folder separator, no "." or "..",
// no drive or absolute path, no control characters, no device names; and
// never the remembered-logins file "DUI", "version.txt" (written by the
// updater itself) or the data folder "Data"; nor, in any letter case, a name
// the installer gives its own files while it works (see stagedPath,
// downloadingPackageName and backupFolderName) or to an install journal and
// its backups set aside (see InstallJournal).
QString refusalReason(const QString& name);

// Why a name may not be installed after the earlier names of the same list,
// or empty when it may. Each entry must be a file of its own, in the download
// folder and where it is installed, compared without regard to letter case
// as a case-insensitive file system compares them: "EnDup.txt" and
// "endup.txt" are one file, and so are "update.exe" and "update1.exe".
QString clashReason(const QString& name, const QStringList& earlier);

// The address of the entry's package below "Varnelle/Software/": the name
// without its extension followed by ".rar" ("update.exe" -> "update.rar").
QString packageName(const QString& name);

// The package while it downloads into the download folder: packageName + ".part".
QString downloadingPackageName(const QString& name);

// The copy staged beside a file before it is renamed into place: path + ".new".
QString stagedPath(const QString& path);

// The folder below the download folder where replaced files wait until the update is complete.
QString backupFolderName();

// Where the entry is installed, relative to the program folder ('/'
// separators), by its extension, compared with letter case:
//   ".txt" starting with "En" -> Mui/1033/, other ".txt" and ".png" -> Mui/2052/,
//   ".gif" and ".bmp" -> icon/, anything else -> the program folder.
// The updater itself cannot be replaced while it runs, so a new updater
// ("update.exe", or the updater's executable name on this platform, in any
// letter case) is installed as "update1" with the same extension; the main
// program swaps it in at its next start.
QString installTarget(const QString& name);

// Whether the entry is part of the program itself: installed into the program
// folder (see installTarget), as the main program, its libraries and the
// updater are. Language files and pictures are data files.
bool isProgramFile(const QString& name);

// The updater's download folder below the program folder: "update" where
// programs carry an extension; elsewhere the updater itself is the file
// "update", so its downloads go to "update.files".
QString downloadFolderName();

// The waiting replacement and the updater, as executable names of this platform.
QString waitingUpdaterName();
QString updaterName();

} // namespace UpdateEntry
