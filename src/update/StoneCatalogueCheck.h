#pragma once

#include <QString>

#include <atomic>

// Whether a file is a stone catalogue this program can open: an SQLite
// database that passes its integrity check and holds every table of the
// catalogue with every column the windows read. The file comes from the
// portal, so its schema must match the program's own: each catalogue table a
// real table, a view only where the program's schema has the same view, and
// no triggers at all.
namespace StoneCatalogueCheck {

// The number of stones in the catalogue file, or -1 with the reason in *why
// when the file is not such a catalogue. Opens the file read-only. When
// cancel is set, the check stops within a hundred SQLite steps and
// answers -1 with "the check was cancelled".
qint64 countStones(const QString& path, QString* why = nullptr, const std::atomic_bool* cancel = nullptr);

} // namespace StoneCatalogueCheck
