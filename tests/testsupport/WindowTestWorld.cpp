#include "WindowTestWorld.h"

#include "platform/Browser.h"
#include "platform/Connectivity.h"
#include "platform/MailAttachment.h"
#include "platform/Processes.h"
#include "ui/CommonMethod.h"
#include "ui/FileDialogs.h"
#include "ui/SetViewPage.h"
#include "ui/SharedState.h"
#include "ui/WindowLinks.h"

namespace {
void resetHooks()
{
    Browser::setOpener({});
    Connectivity::setOverride(std::nullopt);
    SetViewPage::setPictureSetter({});
    FileDialogs::setSavePictureChooser({});
    FileDialogs::setSaveCalendarChooser({});
    FileDialogs::setSavePdfChooser({});
    FileDialogs::setListFileChooser({});
    CommonMethod::setClock({});
    Processes::setStartHandler({});
    Processes::setKillHandler({});
    MailAttachment::setStarter({});
    WindowLinks::instance().clear();
    resetSharedState();
}
} // namespace

WindowTestWorld::WindowTestWorld()
{
    resetHooks();
    Browser::setOpener([this](const QString& url) {
        m_opened << url;
        return !m_browserMissing;
    });
}

WindowTestWorld::~WindowTestWorld()
{
    resetHooks();
}

void WindowTestWorld::setConnected(bool connected)
{
    Connectivity::setOverride(connected);
}

void WindowTestWorld::settlePicturesAtOnce()
{
    SetViewPage::setPictureSetter([](ClientDataSet*, const QString&, QProgressBar*, bool, bool* settled) {
        if (settled)
            *settled = true;
    });
}
