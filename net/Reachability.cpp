#include "net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <fstream>
#include <set>
#include <sstream>

namespace net {

namespace {

std::optional<std::string> readText(const char* path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Interfaces that are up, running and not loopback.
std::set<std::string> usableInterfaces() {
  std::set<std::string> names;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return names;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_name) continue;
    unsigned flags = a->ifa_flags;
    if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) names.insert(a->ifa_name);
  }
  freeifaddrs(list);
  return names;
}

}  // namespace

bool hasUsableDefaultRoute(const std::string& ipv4Routes, const std::string& ipv6Routes,
                           const std::function<bool(const std::string&)>& interfaceUsable) {
  constexpr unsigned kRouteUp = 0x1;  // RTF_UP
  // IPv4: "Iface Destination Gateway Flags RefCnt Use Metric Mask …", hexadecimal fields.
  std::istringstream v4(ipv4Routes);
  std::string line;
  std::getline(v4, line);  // header
  while (std::getline(v4, line)) {
    std::istringstream fields(line);
    std::string iface, destination, gateway, flags, refcnt, use, metric, mask;
    if (!(fields >> iface >> destination >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
    unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
    if (destination == "00000000" && mask == "00000000" && (f & kRouteUp) && interfaceUsable(iface)) return true;
  }
  // IPv6: "dest destlen src srclen nexthop metric refcnt use flags iface", no header.
  std::istringstream v6(ipv6Routes);
  while (std::getline(v6, line)) {
    std::istringstream fields(line);
    std::string destination, destLength, source, sourceLength, nextHop, metric, refcnt, use, flags, iface;
    if (!(fields >> destination >> destLength >> source >> sourceLength >> nextHop >> metric >> refcnt >> use >>
          flags >> iface))
      continue;
    unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
    if (destination == std::string(32, '0') && destLength == "00" && (f & kRouteUp) && iface != "lo" &&
        interfaceUsable(iface))
      return true;
  }
  return false;
}

std::optional<bool> probeReachability() {
  auto v4 = readText("/proc/net/route");
  auto v6 = readText("/proc/net/ipv6_route");
  if (!v4 && !v6) return std::nullopt;
  auto usable = usableInterfaces();
  return hasUsableDefaultRoute(v4.value_or(""), v6.value_or(""),
                               [&](const std::string& name) { return usable.count(name) > 0; });
}

bool checkNetworkConnection() { return probeReachability().value_or(false); }

}  // namespace net
