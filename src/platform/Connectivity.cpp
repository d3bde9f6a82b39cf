#include "platform/Connectivity.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

namespace {
std::optional<bool>& overrideValue()
{
    static std::optional<bool> value;
    return value;
}

bool anyInterfaceUp()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const auto flags = iface.flags();
        if ((flags & QNetworkInterface::IsUp) && (flags & QNetworkInterface::IsRunning) &&
            !(flags & QNetworkInterface::IsLoopBack))
            return true;
    }
    return false;
}
} // namespace

namespace Connectivity {

bool isConnected()
{
    if (overrideValue())
        return *overrideValue();
    if (QNetworkInformation::loadDefaultBackend() || QNetworkInformation::instance()) {
        QNetworkInformation* info = QNetworkInformation::instance();
        if (info && info->supports(QNetworkInformation::Feature::Reachability) &&
            info->reachability() != QNetworkInformation::Reachability::Unknown)
            return info->reachability() != QNetworkInformation::Reachability::Disconnected;
    }
    return anyInterfaceUp();
}

void setOverride(std::optional<bool> connected)
{
    overrideValue() = connected;
}

} // namespace Connectivity
