#include "platform/Connectivity.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QPointer>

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
    if (ConnectivityNotifier* notifier = ConnectivityNotifier::existing())
        notifier->check();
}

} // namespace Connectivity

namespace {
// How often the state is looked at besides the backend's signal: cheap, and a
// message waiting for the connection goes within seconds of its return.
constexpr int PollMs = 5000;

QPointer<ConnectivityNotifier>& notifierPointer()
{
    static QPointer<ConnectivityNotifier> pointer;
    return pointer;
}
} // namespace

ConnectivityNotifier& ConnectivityNotifier::instance()
{
    QPointer<ConnectivityNotifier>& pointer = notifierPointer();
    // Owned by the application object, so it goes with it (tests make several in turn).
    if (!pointer)
        pointer = new ConnectivityNotifier(QCoreApplication::instance());
    return *pointer;
}

ConnectivityNotifier* ConnectivityNotifier::existing()
{
    return notifierPointer().data();
}

ConnectivityNotifier::ConnectivityNotifier(QObject* parent) : QObject(parent)
{
    m_connected = Connectivity::isConnected();
    QNetworkInformation* info = QNetworkInformation::instance();
    if (info && info->supports(QNetworkInformation::Feature::Reachability))
        connect(info, &QNetworkInformation::reachabilityChanged, this, &ConnectivityNotifier::check);
    // Looked at on a timer as well: a backend that reports "unknown" leaves
    // the answer to the interfaces, whose changes it does not signal.
    connect(&m_poll, &QTimer::timeout, this, &ConnectivityNotifier::check);
    m_poll.start(PollMs);
}

void ConnectivityNotifier::check()
{
    const bool connected = Connectivity::isConnected();
    if (connected == m_connected)
        return;
    m_connected = connected;
    Q_EMIT changed(connected);
}
