// The desktop location service never holds up the program: not without a bus, not when the
// service is there but gives no answer or no fix.
#ifdef PANORAMA_TEST_GEOCLUE
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/RunLoop.h"
#include "platform/Sensors.h"

namespace {

// A private message bus (started and ended by the test) standing in for the system bus.
struct PrivateBus {
  std::string address;
  pid_t pid = 0;
  PrivateBus() {
    FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (!out) return;
    char line[512];
    if (std::fgets(line, sizeof line, out)) address = line;
    if (std::fgets(line, sizeof line, out)) pid = static_cast<pid_t>(std::atoi(line));
    pclose(out);
    while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) address.pop_back();
  }
  ~PrivateBus() {
    if (pid > 0) kill(pid, SIGTERM);
  }
};

}  // namespace

TEST(GeoClue, AServiceThatNeverAnswersDoesNotHoldUpTheProgram) {
  PrivateBus bus;
  if (bus.address.empty() || bus.pid <= 0) GTEST_SKIP() << "dbus-daemon is not installed";
  setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address.c_str(), 1);
  // Something owns the service's name and never answers a call, as a service without a fix.
  GError* error = nullptr;
  GDBusConnection* owner = g_dbus_connection_new_for_address_sync(
      bus.address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  ASSERT_NE(owner, nullptr) << (error ? error->message : "");
  GVariant* reply = g_dbus_connection_call_sync(
      owner, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", "org.freedesktop.GeoClue2", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  ASSERT_NE(reply, nullptr) << (error ? error->message : "");
  g_variant_unref(reply);
  // Its manager takes the client request and keeps it unanswered.
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
      "<node><interface name='org.freedesktop.GeoClue2.Manager'>"
      "<method name='GetClient'><arg type='o' direction='out'/></method>"
      "<method name='CreateClient'><arg type='o' direction='out'/></method>"
      "</interface></node>",
      nullptr);
  static int requests = 0;
  static std::vector<GDBusMethodInvocation*> held;
  GDBusInterfaceVTable vtable{};
  vtable.method_call = [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                          GDBusMethodInvocation* invocation, gpointer) {
    ++requests;
    held.push_back(invocation);  // never answered
  };
  ASSERT_GT(g_dbus_connection_register_object(owner, "/org/freedesktop/GeoClue2/Manager", node->interfaces[0], &vtable,
                                              nullptr, nullptr, &error),
            0u);

  platform::RunLoop loop;
  int fixes = 0;
  const auto before = std::chrono::steady_clock::now();
  auto service = platform::makeGeoClueLocationService(loop);
  ASSERT_NE(service, nullptr);
  service->start([&](const platform::LocationFix&, const std::optional<platform::LocationFix>&) { ++fixes; }, nullptr);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  // A call the service does not answer would wait for the bus's 25 s time-out.
  EXPECT_LT(seconds, 5.0);
  loop.runFor(2.0);
  EXPECT_EQ(fixes, 0);
  EXPECT_GE(requests, 1);             // the service was asked
  EXPECT_TRUE(service->available());  // and is still waited for, without blocking anything
  service.reset();                    // ends with the request still open
  loop.runFor(0.2);
  for (auto* invocation : held)
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "test over");
  held.clear();
  g_dbus_node_info_unref(node);
  g_object_unref(owner);
}

TEST(GeoClue, WithoutABusThereIsNoService) {
  // GLib keeps the first system bus it opened, so this runs in a fresh child process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        platform::RunLoop loop;
        std::exit(platform::makeGeoClueLocationService(loop) == nullptr ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif
