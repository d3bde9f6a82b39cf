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

void openUrl(const QString& url)
{
    if (opener()) {
        opener()(url);
        return;
    }
    // The result is not examined: a browser that fails to start is the desktop's concern.
    QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

void setOpener(Opener o)
{
    opener() = std::move(o);
}

} // namespace Browser
