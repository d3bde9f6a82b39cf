#include "platform/Browser.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
Browser::Opener& opener()
{
    static Browser::Opener o;
    return o;
}
} // namespace

namespace Browser {

bool openUrl(const QString& url)
{
    if (opener())
        return opener()(url);
    // False when the desktop has no program for the address (no browser
    // installed); a browser that starts and then fails is the desktop's concern.
    return QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

void setOpener(Opener o)
{
    opener() = std::move(o);
}

} // namespace Browser
