#pragma once

#include "dovra/DovraExport.h"

#include <QString>

// The catalogue an installation with a read-only program folder ships, against
// the copy the user downloaded into the data folder.
//
// The user's copy is read in place of the shipped one (DataLocation::readFile).
// An upgrade through the package tool may ship a catalogue newer than that
// copy: so when a downloaded catalogue is installed into the user's data folder,
// the shipped catalogue's stamp (its size and modification time) is recorded
// beside it, and at the start a shipped catalogue whose stamp is no longer the
// recorded one came after the download and wins: the user's copy is set aside
// as "Data/StoneData.db.backup". Where the program folder is writable there is
// only one catalogue, and nothing here does anything.
namespace ShippedCatalogue {

// The shipped catalogue's stamp; empty when the program folder holds none.
DOVRA_EXPORT QString stamp();

// The recorded stamp's file in the user's data folder ("Data/StoneData.db.shipped").
DOVRA_EXPORT QString stampFile();

// A downloaded catalogue was installed into the user's data folder: records
// the shipped catalogue it replaces for the reader.
DOVRA_EXPORT void recordUserCopy();

// At the start, before the catalogue is opened: sets the user's copy aside
// when the installation has shipped a newer catalogue since it was
// downloaded. True when it did. A copy without a recorded stamp (downloaded
// by an earlier version) is older when the shipped file was modified after it;
// otherwise its stamp is recorded now.
DOVRA_EXPORT bool preferNewer();

} // namespace ShippedCatalogue
