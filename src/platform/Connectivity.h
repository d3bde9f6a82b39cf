#pragma once

#include <QObject>
#include <QTimer>

#include <optional>

// Whether the system reports an Internet connection: the network-information
// backend's reachability where one is available, otherwise any network
// interface that is up, running and not a loopback.
namespace Connectivity {

bool isConnected();
void setOverride(std::optional<bool> connected); // tests; nullopt = ask the system

} // namespace Connectivity

// Tells the main thread when the connection comes or goes, as isConnected()
// sees it: on the backend's reachability signal where it has one, and by a
// look every few seconds. Connectivity::setOverride() is seen at
// once. One per application, made on first use (main thread).
class ConnectivityNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConnectivityNotifier)

public:
    static ConnectivityNotifier& instance();
    // Exists already: setOverride() only tells a notifier that was made.
    static ConnectivityNotifier* existing();

    bool isConnected() const { return m_connected; } // as last seen
    // Looks again now; emits changed() when the state is not the last one seen.
    void check();

Q_SIGNALS:
    void changed(bool connected);

private:
    explicit ConnectivityNotifier(QObject* parent);

    bool m_connected = false;
    QTimer m_poll;
};
