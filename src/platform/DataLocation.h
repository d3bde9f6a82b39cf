#pragma once

#include <QString>

// Where the program's files are read from and written to.
//
// A portable copy, the build folder, the demo run and the tests have a
// writable program folder: everything is read from and written to it, as
// always. An installed program's folder is read-only (for example below
// /opt): then every file the program writes goes to the user's data folder
// (the platform's application data location) with the same relative layout,
// the shipped files are still read from the program folder, and a file the
// user has in the data folder wins over the shipped one.
//
// The decision is taken once per process, by creating and removing a file in
// the program folder, so that it also holds where permissions alone do not
// tell (a read-only mount, access lists). VARNELLE_PROGRAM_READONLY=1 or
// setWritableOverride() force it (tests; the super-user writes anywhere).
namespace DataLocation {

// True when the program writes into its own folder.
bool isProgramFolderWritable();

// -1 = decide by trying (the default), 0 = read-only, 1 = writable.
void setWritableOverride(int writable);

// The user's data folder, absolute with a trailing '/'. Tests move it with
// setUserFolderOverride() (empty = back to the platform's location).
QString userFolder();
void setUserFolderOverride(const QString& folder);

// The folder files are written below: the program folder or the user's data
// folder, absolute with a trailing '/'.
QString writeRoot();

// Where the file with this relative path is written. In the user's data
// folder its parent folder is created; in the program folder nothing changes.
QString writeFile(const QString& relative);

// A folder written into (relative, e.g. "XML/"), with a trailing '/'; created
// in the user's data folder, as it stands in the program folder.
QString writeFolder(const QString& relative);

// Where the file with this relative path is read: the user's copy when the
// program folder is read-only and the user has one, otherwise the program's.
QString readFile(const QString& relative);

// A cache folder that is read and written (picture/, country/), with a
// trailing '/'. In the user's data folder it is first given a link to each
// shipped file it lacks, so that shipped files are found where downloads
// land, and a download replaces the link, never the shipped file.
QString cacheFolder(const QString& relative);

// The folder the picture caches (picture/, country/) lie below, with a
// trailing '/': writeRoot(), with both caches prepared as cacheFolder() does.
QString pictureCacheRoot();

} // namespace DataLocation
