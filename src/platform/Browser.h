#pragma once

#include <QString>

#include <functional>

// Opens web addresses in the user's default browser. Tests replace the opener
// to see which address would have been opened, and whether it opens.
namespace Browser {

// True when the opener reports success; false when no browser (or no program
// for a file) could be started: the caller then tells the user.
using Opener = std::function<bool(const QString& url)>;

bool openUrl(const QString& url);
void setOpener(Opener opener); // empty = the desktop's default browser

} // namespace Browser
