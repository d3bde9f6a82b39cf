#pragma once

#include <QString>

namespace RecycleBin {

// Moves a file or folder to the recycle bin (the desktop's trash); where the
// platform has none, removes it. True when it is gone from its place.
bool remove(const QString& path);

} // namespace RecycleBin
