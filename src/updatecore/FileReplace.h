#pragma once

#include <QString>

#include <functional>

class QFile;

// Moving a file over another in one step: the target is either the old file
// or the new one, never missing and never half-written (rename within one
// folder tree; MoveFileEx with replace on Windows, rename(2) elsewhere).
namespace FileReplace {

// Renames from over to, replacing an existing to. False, with a reason in
// *error, when the rename failed; both files are then as they were.
bool replace(const QString& from, const QString& to, QString* error = nullptr);

// Copies source to a temporary file beside target, flushes it to disk and
// renames it over target. The copy gets the permissions of permissionsFrom
// when that file exists (an executable stays executable), else the source's.
// False, with a reason, when it failed; target is then unchanged and no
// temporary file is left.
bool copyOver(const QString& source, const QString& target, QString* error = nullptr,
              const QString& permissionsFrom = {});

// Flushes an open file's buffers and then the system's to the disk (fsync), so
// that a rename that depends on its content never lands before it.
bool flushToDisk(QFile& file);

// flushToDisk for a closed file, by its path.
bool syncFile(const QString& path);

// Flushes a folder's own entries to the disk (fsync on the folder), so that
// the renames and removals made in it survive a power cut: a renamed file's
// content may be on the disk while its new name is not. True where the system
// keeps folder entries durable by itself (Windows).
bool syncFolder(const QString& folder);

// Called with each folder syncFolder has flushed (a clean path), on the
// flushing thread (tests). Empty = none.
void setFolderSyncObserver(std::function<void(const QString& folder)> observer);

} // namespace FileReplace
