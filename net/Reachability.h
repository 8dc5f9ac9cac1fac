#pragma once
#include <functional>
#include <optional>
#include <string>

namespace net {

// Whether the network is reachable, answered without opening a connection: there is a default
// route (IPv4 or IPv6) through an interface that is up and is not the loopback interface.
// Nothing when the routing tables cannot be read.
std::optional<bool> probeReachability();

// The same test on the texts of /proc/net/route and /proc/net/ipv6_route (either may be empty),
// asking `interfaceUsable` whether an interface is up and not loopback.
bool hasUsableDefaultRoute(const std::string& ipv4Routes, const std::string& ipv6Routes,
                           const std::function<bool(const std::string&)>& interfaceUsable);

// checkNetworkConnection of the request object: the probe, false when it cannot be made.
bool checkNetworkConnection();

}  // namespace net
