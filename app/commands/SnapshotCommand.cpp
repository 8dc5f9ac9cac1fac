// `panorama --snapshot out.png`: loads the panorama headlessly, renders one frame on a surfaceless
// EGL context and writes it as a PNG.
#ifdef PANORAMA_WITH_GUI
#include <cmath>
#include <cstdio>
#include <string>

#include "app/Command.h"
#include "app/PanoramaSetup.h"
#include "app/window/PanoramaSession.h"
#include "app/window/SnapshotLabels.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "render/Snapshot.h"
#include "settings/Manager.h"

namespace {

struct SnapshotOptions {
  std::string path;
  int width = 1600, height = 900;
  std::optional<double> yaw, pitch;
  std::string mode;
  bool slope = false, daylight = false;
} g_snapshot;
app::SnapshotLabelOptions g_labels;

int runSnapshot(const app::CommonOptions& options) {
  if (auto status = app::validatePosition(options)) return *status;
  int displayMode = -1;
  if (g_snapshot.mode == "real") displayMode = 0;
  else if (g_snapshot.mode == "design") displayMode = 1;
  else if (g_snapshot.mode == "night") displayMode = 2;
  else if (!g_snapshot.mode.empty()) {
    std::fprintf(stderr, "error: --mode must be real, design or night\n");
    return app::kExitUsage;
  }
  if (g_snapshot.slope && g_snapshot.daylight) {
    std::fprintf(stderr, "error: --slope and --daylight cannot be combined\n");
    return app::kExitUsage;
  }
  if (g_snapshot.width < 16 || g_snapshot.height < 16 || g_snapshot.width > 8192 || g_snapshot.height > 8192) {
    std::fprintf(stderr, "error: --width and --height must lie between 16 and 8192\n");
    return app::kExitUsage;
  }
  if (g_snapshot.pitch && std::fabs(*g_snapshot.pitch) > 90) {
    std::fprintf(stderr, "error: --pitch must lie between -90 and 90 degrees\n");
    return app::kExitUsage;
  }
  if (auto status = app::checkSnapshotLabelOptions(options, g_labels)) return *status;
  bool dateError = false;
  auto date = app::parseDateOption(options.date, dateError);
  if (dateError) {
    std::fprintf(stderr, "error: --date must be YYYY-MM-DD or YYYY-MM-DDTHH:MM\n");
    return app::kExitUsage;
  }
  if (!app::setUpManager(options)) return app::kExitUsage;
  auto& m = settings::Manager::sharedInstance();
  if (g_snapshot.slope || g_snapshot.daylight) {
    m.setFastMode(false);
    m.setShowSlope(g_snapshot.slope);
    m.setShowDayLight(g_snapshot.daylight);
    m.checkVisibilityForPlaneGameModeAndDayLight();
  }
  if (displayMode < 0) displayMode = m.fastMode ? 1 : m.startingDisplayMode;

  auto surface = render::makeSurfacelessSurface();
  if (!surface) return app::kExitFailure;
  auto& loop = platform::RunLoop::main();
  loop.setManualClock(true);
  app::PanoramaSession session(surface, g_snapshot.width, g_snapshot.height, 1.0f);
  session.open(static_cast<float>(*options.latitude), static_cast<float>(*options.longitude), date);
  while (!session.ready() && !session.ended() && loop.pendingCount() > 0) loop.runFor(0.5);
  if (!session.ready() || !session.view()) {
    std::fprintf(stderr, "error: the panorama did not finish loading\n");
    return app::kExitFailure;
  }
  // The controller's frame clock is not needed: one frame is drawn here.
  session.view()->stopRunLoop();
  session.prepareView(displayMode);
  auto& s = session.view()->state();
  const float yaw = g_snapshot.yaw ? static_cast<float>(*g_snapshot.yaw * M_PI / 180) : s.yaw;
  const float pitch = g_snapshot.pitch ? static_cast<float>(*g_snapshot.pitch * M_PI / 180) : s.roll;
  session.look(std::fmod(yaw + 2 * static_cast<float>(M_PI), 2 * static_cast<float>(M_PI)), pitch);
  if (const int status = app::writeLabelledSnapshot(session, g_labels, g_snapshot.width, g_snapshot.height,
                                                     g_snapshot.path);
      status != app::kExitOk)
    return status;
  platform::log("snapshot %s: %dx%d, yaw %.1f°, elevation %.1f°, %02d:%02d", g_snapshot.path.c_str(),
                g_snapshot.width, g_snapshot.height, s.yaw * 180 / M_PI, s.roll * 180 / M_PI, m.myHour, m.myMinute);
  session.close();
  return app::kExitOk;
}

app::Registrar registrar{app::Command{
    "snapshot",
    [](CLI::App& cli) {
      auto* flag = cli.add_option("--snapshot", g_snapshot.path,
                                  "Render the panorama headlessly (EGL, no display) and write it to this PNG file");
      cli.add_option("--width", g_snapshot.width, "Snapshot width in pixels (default 1600)");
      cli.add_option("--height", g_snapshot.height, "Snapshot height in pixels (default 900)");
      cli.add_option("--yaw", g_snapshot.yaw,
                     "Snapshot view azimuth in degrees clockwise from north (default: the opening direction)");
      cli.add_option("--pitch", g_snapshot.pitch, "Snapshot view elevation in degrees above the horizon");
      cli.add_option("--mode", g_snapshot.mode, "Snapshot render mode: real, design or night");
      cli.add_flag("--slope", g_snapshot.slope, "Colour the terrain by slope");
      cli.add_flag("--daylight", g_snapshot.daylight, "Colour the terrain by hours of direct sun");
      app::addSnapshotLabelOptions(cli, g_labels);
      return flag;
    },
    runSnapshot, 20}};

}  // namespace
#endif
