#pragma once

#include <optional>

// Whether the system reports an Internet connection: the network-information
// backend's reachability where one is available, otherwise any network
// interface that is up, running and not a loopback.
namespace Connectivity {

bool isConnected();
void setOverride(std::optional<bool> connected); // tests; nullopt = ask the system

} // namespace Connectivity
