#pragma once

#include <QString>

// The catalogue name that the dictionary's "View" searches for. A dictionary
// entry names a stone by its trade name, by one of its other names (which the
// catalogue lists in the stone's Synonyms, separated by commas) or by either
// followed by a surface finish ("Absolute Black Polished"); the catalogue's
// search compares the stones' own names only. Reads the catalogue
// (database 0); raises DovraError.
namespace DictionaryStoneName {

// englishName (trimmed) when the catalogue's search finds a stone by it;
// else the name of the newest stone that lists it among its other names
// (letter case ignored) and that the search shows; else the same for
// englishName without its finish; else englishName, which then finds nothing.
QString catalogueName(const QString& englishName);

// englishName without the surface finish at its end ("Absolute Black
// Polished" gives "Absolute Black"); empty when it ends with none.
QString withoutFinish(const QString& englishName);

} // namespace DictionaryStoneName
