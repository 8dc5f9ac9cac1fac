// The desktop location service through GeoClue2. Its GLib main context is iterated from a
// repeating timer of the main run loop, so fixes arrive on the main thread.
#include <geoclue.h>

#include <memory>

#include "platform/Log.h"
#include "platform/Sensors.h"

namespace platform {

namespace {

class GeoClueLocationService : public LocationService {
 public:
  GeoClueLocationService(GClueSimple* simple, RunLoop& loop) : simple_(simple), loop_(loop) {}
  ~GeoClueLocationService() override {
    stop();
    g_object_unref(simple_);
  }
  bool available() const override { return true; }
  const char* name() const override { return "geoclue"; }

  void start(FixHandler onFix, HeadingHandler onHeading) override {
    stop();
    onFix_ = std::move(onFix);
    onHeading_ = std::move(onHeading);
    handler_ = g_signal_connect(simple_, "notify::location", G_CALLBACK(&GeoClueLocationService::changed), this);
    deliver();
    pump_ = loop_.scheduleRepeating(0.1, [] {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
    });
  }

  void stop() override {
    if (handler_) g_signal_handler_disconnect(simple_, handler_);
    handler_ = 0;
    if (pump_) loop_.cancel(pump_);
    pump_ = 0;
  }

 private:
  static void changed(GObject*, GParamSpec*, gpointer self) { static_cast<GeoClueLocationService*>(self)->deliver(); }

  void deliver() {
    GClueLocation* location = gclue_simple_get_location(simple_);
    if (!location) return;
    LocationFix fix;
    fix.latitude = gclue_location_get_latitude(location);
    fix.longitude = gclue_location_get_longitude(location);
    fix.altitude = gclue_location_get_altitude(location);
    fix.horizontalAccuracy = gclue_location_get_accuracy(location);
    auto previous = previous_;
    previous_ = fix;
    if (onFix_) onFix_(fix, previous);
    double heading = gclue_location_get_heading(location);
    // GeoClue's heading is the direction of travel; it has no accuracy, so it is marked invalid
    // unless the device is moving (a known heading).
    if (onHeading_ && heading >= 0) onHeading_(Heading{heading, -1});
  }

  GClueSimple* simple_;
  RunLoop& loop_;
  FixHandler onFix_;
  HeadingHandler onHeading_;
  std::optional<LocationFix> previous_;
  gulong handler_ = 0;
  RunLoop::TimerId pump_ = 0;
};

}  // namespace

std::unique_ptr<LocationService> makeGeoClueLocationService(RunLoop& loop) {
  // Without a system bus there is no service to ask.
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  if (!bus) {
    if (error) g_error_free(error);
    return nullptr;
  }
  g_object_unref(bus);
  GCancellable* cancel = g_cancellable_new();
  GClueSimple* simple = gclue_simple_new_sync("panorama", GCLUE_ACCURACY_LEVEL_EXACT, cancel, &error);
  g_object_unref(cancel);
  if (!simple) {
    if (error) {
      log("location service unavailable: %s", error->message);
      g_error_free(error);
    }
    return nullptr;
  }
  return std::make_unique<GeoClueLocationService>(simple, loop);
}

}  // namespace platform
