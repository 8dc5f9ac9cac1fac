#include <gtest/gtest.h>

#include "net/Reachability.h"

namespace {

const char* kHeader = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

struct Case {
  const char* what;
  std::string v4;
  std::string v6;
  bool reachable;
};

TEST(Reachability, DefaultRouteThroughAnInterfaceThatIsUp) {
  auto up = [](const std::string& name) { return name == "eth0" || name == "wlan0"; };
  std::string v6Default =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fe800000000000000000000000000001 "
      "00000400 00000001 00000000 00000003     wlan0\n";
  const Case cases[] = {
      {"IPv4 default route", std::string(kHeader) + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", "",
       true},
      {"only a local network", std::string(kHeader) + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
       "", false},
      {"default route on an interface that is down",
       std::string(kHeader) + "eth1\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", "", false},
      {"default route not up", std::string(kHeader) + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n",
       "", false},
      {"IPv6 default route", kHeader, v6Default, true},
      {"nothing readable", "", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(net::hasUsableDefaultRoute(c.v4, c.v6, up), c.reachable) << c.what;
}

}  // namespace
