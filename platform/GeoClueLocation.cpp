// The desktop location service through GeoClue2. The client is created asynchronously (GeoClue's
// simple client waits for a first fix before it completes, which may never come), and its GLib
// main context is iterated from a repeating timer of the main run loop, so the creation, the fixes
// and the headings all arrive on the main thread without ever blocking it.
#include <geoclue.h>

#include <memory>

#include "platform/Log.h"
#include "platform/Sensors.h"

namespace platform {

namespace {

class GeoClueLocationService : public LocationService {
 public:
  explicit GeoClueLocationService(RunLoop& loop) : loop_(loop), cancel_(g_cancellable_new()) {
    // The creation outlives this object when it is destroyed first: the callback then only frees
    // the link.
    link_ = new Link{this};
    gclue_simple_new("panorama", GCLUE_ACCURACY_LEVEL_EXACT, cancel_, &GeoClueLocationService::created, link_);
    pump_ = loop_.scheduleRepeating(0.1, [] {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
    });
  }
  ~GeoClueLocationService() override {
    stop();
    if (pump_) loop_.cancel(pump_);
    if (link_) link_->owner = nullptr;
    g_cancellable_cancel(cancel_);
    g_object_unref(cancel_);
    if (simple_) g_object_unref(simple_);
  }
  bool available() const override { return !failed_; }
  const char* name() const override { return "geoclue"; }

  void start(FixHandler onFix, HeadingHandler onHeading) override {
    stop();
    onFix_ = std::move(onFix);
    onHeading_ = std::move(onHeading);
    started_ = true;
    connect();
  }

  void stop() override {
    if (handler_ && simple_) g_signal_handler_disconnect(simple_, handler_);
    handler_ = 0;
    started_ = false;
  }

 private:
  struct Link {
    GeoClueLocationService* owner;
  };

  static void created(GObject*, GAsyncResult* result, gpointer data) {
    auto* link = static_cast<Link*>(data);
    GError* error = nullptr;
    GClueSimple* simple = gclue_simple_new_finish(result, &error);
    GeoClueLocationService* self = link->owner;
    delete link;
    if (!self) {
      if (simple) g_object_unref(simple);
      if (error) g_error_free(error);
      return;
    }
    self->link_ = nullptr;
    if (!simple) {
      self->failed_ = true;
      log("location service unavailable: %s", error ? error->message : "no client");
      if (error) g_error_free(error);
      return;
    }
    self->simple_ = simple;
    if (self->started_) self->connect();
  }

  void connect() {
    if (!simple_ || !started_ || handler_) return;
    handler_ = g_signal_connect(simple_, "notify::location", G_CALLBACK(&GeoClueLocationService::changed), this);
    deliver();
  }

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

  RunLoop& loop_;
  GCancellable* cancel_;
  Link* link_ = nullptr;
  GClueSimple* simple_ = nullptr;
  bool failed_ = false, started_ = false;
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
  return std::make_unique<GeoClueLocationService>(loop);
}

}  // namespace platform
