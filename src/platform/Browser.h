#pragma once

#include <QString>

#include <functional>

// Opens web addresses in the user's default browser. Tests replace the opener
// to see which address would have been opened.
namespace Browser {

using Opener = std::function<void(const QString& url)>;

void openUrl(const QString& url);
void setOpener(Opener opener); // empty = the desktop's default browser

} // namespace Browser
