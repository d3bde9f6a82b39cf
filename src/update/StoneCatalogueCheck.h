#pragma once

#include <QString>

// Whether a file is a stone catalogue this program can open: an SQLite
// database that passes its integrity check and holds every table of the
// catalogue with every column the windows read.
namespace StoneCatalogueCheck {

// The number of stones in the catalogue file, or -1 with the reason in *why
// when the file is not such a catalogue. Opens the file read-only.
qint64 countStones(const QString& path, QString* why = nullptr);

} // namespace StoneCatalogueCheck
