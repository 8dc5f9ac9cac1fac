// `panorama --snapshot out.png`: loads the panorama headlessly, renders one frame on a surfaceless
// EGL context and writes it as a PNG.
#ifdef PANORAMA_WITH_GUI
#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/Command.h"
#include "app/PanoramaSetup.h"
#include "app/window/ArSnapshot.h"
#include "app/window/PanoramaSession.h"
#include "app/window/SnapshotLabels.h"
#include "app/window/WindowAr.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"
#include "render/Snapshot.h"
#include "settings/Manager.h"
#include "view/ViewControl.h"

namespace {

// Turns the command line into one rendered picture, with optional frame timings, a skyline file
// and an AR view on the way. Parsing fills g_snapshot, g_labels and g_ar; runSnapshot rejects bad
// values first, then sets up the settings manager, opens a session and runs the main loop until
// the panorama is ready. The order after that matters: descent, display mode, direction and AR are
// settled before the benchmark, which must put the direction back before the skyline and the
// picture are made. A failing step ends the command with its exit code.
struct SnapshotOptions {
  std::string path;
  int width = 1600, height = 900;
  std::optional<double> yaw, pitch;
  std::string mode;
  bool slope = false, daylight = false;
  std::string lod = "on";
  float lodPixels = 8.0f;
  float lodSkylinePixels = 1.0f;
  std::string occlusion = "on";
  int benchmark = 0;
  double benchmarkTurn = 0;
  std::string skylinePath;
  std::optional<int> descentStep;  // the view at this step of the descent (0: on the observer)
} g_snapshot;
app::SnapshotLabelOptions g_labels;
// A reference, not a copy: parsing and runSnapshot work on the same object that app::arOptions()
// hands out.
app::ArSnapshotOptions& g_ar = app::arOptions();

// Takes its own copy because sorting reorders the values. An odd count gives the middle one (3, 1,
// 2 gives 2), an even count the mean of the middle two (4, 1, 3, 2 gives 2.5), and an empty list
// 0.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// An azimuth in radians brought into [0, 2π).
float wrappedTurn(float azimuth) {
  const float wrapped = std::fmod(azimuth, math::kTwoPiF);
  return wrapped < 0 ? wrapped + math::kTwoPiF : wrapped;
}

// Renders `frames` frames of the prepared view, each waited for, and prints their median time,
// the terrain triangles of a frame, how many of the frames were drawn without the depth blur and how
// many at the reduced resolution (those drawn while turning, on a software renderer) and the median
// time of each pass as JSON; beside the
// elapsed times the processor times of the whole process (all renderer threads), steadier on a busy
// machine. `turn` is called before each frame with the frame's number.
void runBenchmark(render::OpenGLView& view, int frames, const std::function<void(int)>& turn) {
  auto cpuNow = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) * 1e-6;
  };
  std::vector<double> ms, cpu, background, terrain, final, backgroundCpu, terrainCpu, finalCpu;
  int withoutBlur = 0, reduced = 0;
  for (int i = 0; i < frames; ++i) {
    turn(i);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuNow();
    view.render();
    glFinish();
    withoutBlur += view.lastBlurWeight() == 0;
    reduced += view.lastFrameReduced();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    cpu.push_back(cpuNow() - cpuStart);
  }
  // Pass times come from separate frames: waiting after every pass slows the frame a little.
  view.timePasses = true;
  for (int i = 0; i < frames; ++i) {
    turn(frames + i);
    view.render();
    const auto& t = view.passTimes();
    background.push_back(t.background);
    terrain.push_back(t.terrain);
    final.push_back(t.final);
    backgroundCpu.push_back(t.backgroundCpu);
    terrainCpu.push_back(t.terrainCpu);
    finalCpu.push_back(t.finalCpu);
  }
  view.timePasses = false;
  nlohmann::ordered_json out{
      {"frames", frames},
      {"ms_per_frame", median(ms)},
      {"triangles_per_frame", view.trianglesDrawn()},
      {"terrain_draws_per_frame", view.terrainDraws()},
      {"frames_without_blur", withoutBlur},
      {"frames_reduced", reduced},
      {"passes_ms", {{"background", median(background)}, {"terrain", median(terrain)}, {"final", median(final)}}},
      {"cpu_ms_per_frame", median(cpu)},
      {"passes_cpu_ms",
       {{"background", median(backgroundCpu)}, {"terrain", median(terrainCpu)}, {"final", median(finalCpu)}}}};
  std::printf("%s\n", out.dump().c_str());
}

// --mode as the renderer's display mode in `displayMode` (left at -1 without --mode: the
// settings choose); a status when it is none of the three.
std::optional<int> readDisplayMode(int& displayMode) {
  if (g_snapshot.mode == "real")
    displayMode = 0;
  else if (g_snapshot.mode == "design")
    displayMode = 1;
  else if (g_snapshot.mode == "night")
    displayMode = 2;
  else if (!g_snapshot.mode.empty()) {
    std::fprintf(stderr, "error: --mode must be real, design or night\n");
    return app::kExitUsage;
  }
  return std::nullopt;
}

// The colouring, levels of detail, benchmark, size and descent step asked for; a status when one
// is wrong (the reason on stderr).
std::optional<int> checkPictureOptions() {
  if (g_snapshot.slope && g_snapshot.daylight) {
    std::fprintf(stderr, "error: --slope and --daylight cannot be combined\n");
    return app::kExitUsage;
  }
  if (g_snapshot.lod != "on" && g_snapshot.lod != "off") {
    std::fprintf(stderr, "error: --lod must be on or off\n");
    return app::kExitUsage;
  }
  if (g_snapshot.occlusion != "on" && g_snapshot.occlusion != "off") {
    std::fprintf(stderr, "error: --occlusion must be on or off\n");
    return app::kExitUsage;
  }
  if (!(g_snapshot.lodPixels > 0 && g_snapshot.lodPixels <= 64)) {
    std::fprintf(stderr, "error: --lod-pixels must lie above 0 and at most 64\n");
    return app::kExitUsage;
  }
  if (!(g_snapshot.lodSkylinePixels > 0 && g_snapshot.lodSkylinePixels <= 64)) {
    std::fprintf(stderr, "error: --lod-skyline-pixels must lie above 0 and at most 64\n");
    return app::kExitUsage;
  }
  if (g_snapshot.benchmark < 0 || g_snapshot.benchmark > 100000) {
    std::fprintf(stderr, "error: --benchmark must be a number of frames between 0 and 100000\n");
    return app::kExitUsage;
  }
  if (!(std::fabs(g_snapshot.benchmarkTurn) <= 360)) {
    std::fprintf(stderr, "error: --benchmark-turn must lie between -360 and 360 degrees\n");
    return app::kExitUsage;
  }
  if (g_snapshot.width < 16 || g_snapshot.height < 16 || g_snapshot.width > 8192 || g_snapshot.height > 8192) {
    std::fprintf(stderr, "error: --width and --height must lie between 16 and 8192\n");
    return app::kExitUsage;
  }
  if (g_snapshot.descentStep && *g_snapshot.descentStep < 0) {
    std::fprintf(stderr, "error: --descent-step must be 0 (on the observer) or more\n");
    return app::kExitUsage;
  }
  return std::nullopt;
}

// The files written and the labels' options: checked before the panorama loads, so that a wrong
// one costs nothing.
std::optional<int> checkOutputs(const app::CommonOptions& options) {
  if (auto status = app::checkOutputFile("--snapshot", g_snapshot.path)) return *status;
  if (auto status = app::checkOutputFile("--skyline", g_snapshot.skylinePath)) return *status;
  if (auto status = app::checkOutputFile("--labels-json", g_labels.jsonPath)) return *status;
  if (auto status = app::checkSnapshotLabelOptions(options, g_labels)) return *status;
  return std::nullopt;
}

// The settings of the picture: slope or day-light colours, the display mode when --mode does not
// give it, and AR's targets and programs in the renderer when a camera is there.
void applyPictureSettings(settings::Manager& m, bool withAr, int& displayMode) {
  if (g_snapshot.slope || g_snapshot.daylight) {
    m.setFastMode(false);
    m.setShowSlope(g_snapshot.slope);
    m.setShowDayLight(g_snapshot.daylight);
    m.checkVisibilityForPlaneGameModeAndDayLight();
  }
  if (displayMode < 0) displayMode = m.fastMode ? 1 : m.startingDisplayMode;
  if (withAr) m.canUseAR = true;
}

// Opens the panorama at the position with the levels of detail asked for and runs the loop until
// it has loaded; false (said on stderr) when it did not finish.
bool loadPanorama(app::PanoramaSession& session, platform::RunLoop& loop, const app::CommonOptions& options,
                  const std::optional<long long>& date) {
  session.levelsOfDetail = g_snapshot.lod == "on";
  session.levelOfDetailTolerance = g_snapshot.lodPixels;
  session.levelOfDetailSkylineTolerance = g_snapshot.lodSkylinePixels;
  session.occlusionCulling = g_snapshot.occlusion == "on";
  session.open(static_cast<float>(*options.latitude), static_cast<float>(*options.longitude), date);
  while (!session.ready() && !session.ended() && loop.pendingCount() > 0) loop.runFor(0.5);
  if (!session.ready() || !session.view()) {
    std::fprintf(stderr, "error: the panorama did not finish loading\n");
    return false;
  }
  return true;
}

// The view of the picture: at the descent's step, in the display mode, looking in the direction
// asked for (the opening direction by default).
void aimView(app::PanoramaSession& session, int displayMode) {
  // The controller's frame clock is not needed: one frame is drawn here.
  session.view()->stopRunLoop();
  session.landDescent(g_snapshot.descentStep.value_or(0));
  session.prepareView(displayMode);
  auto& s = session.scene().state();
  const float yaw = g_snapshot.yaw ? static_cast<float>(*g_snapshot.yaw * math::kPi / 180) : s.yaw;
  const float pitch = g_snapshot.pitch ? static_cast<float>(*g_snapshot.pitch * math::kPi / 180) : s.roll;
  session.look(wrappedTurn(yaw), pitch);
}

// --benchmark: the frames timed while turning as looking around does; then back to the asked
// direction for the picture.
void benchmarkView(app::PanoramaSession& session) {
  auto& s = session.scene().state();
  const float step = static_cast<float>(g_snapshot.benchmarkTurn) * math::kRadiansPerDegreeF;
  const float start = s.yaw, startPitch = s.roll;
  const auto turn = [&](int frame) {
    if (step == 0) return;
    session.scene().setYaw(wrappedTurn(start + step * static_cast<float>(frame)));
  };
  runBenchmark(*session.view(), g_snapshot.benchmark, turn);
  if (step != 0) session.look(start, startPitch);
}

// --skyline: a frame drawn and its skyline rows written as JSON; false (said on stderr) when the
// file cannot be written.
bool writeSkyline(app::PanoramaSession& session) {
  session.view()->render();
  const nlohmann::json rows = session.view()->skyline();
  if (!platform::writeFileAtomically(g_snapshot.skylinePath, rows.dump() + "\n")) {
    std::fprintf(stderr, "error: cannot write %s\n", g_snapshot.skylinePath.c_str());
    return false;
  }
  return true;
}

int runSnapshot(const app::CommonOptions& options) {
  if (auto status = app::validatePosition(options)) return *status;
  int displayMode = -1;
  if (auto status = readDisplayMode(displayMode)) return *status;
  if (auto status = checkPictureOptions()) return *status;
  if (auto status = app::checkViewAngles(g_snapshot.yaw, g_snapshot.pitch)) return *status;
  if (auto status = checkOutputs(options)) return *status;
  int arStatus = app::kExitOk;
  auto arSnapshot = app::ArSnapshot::open(g_ar, arStatus);
  if (arStatus != app::kExitOk) return arStatus;
  if (arSnapshot && arSnapshot->tableMode() && !g_labels.jsonPath.empty()) {
    std::fprintf(stderr, "error: --labels-json goes with the panorama's own view, not with --ar table\n");
    return app::kExitUsage;
  }
  bool dateError = false;
  auto date = app::parseDateOption(options.date, dateError);
  if (dateError) {
    std::fprintf(stderr, "error: --date must be YYYY-MM-DD or YYYY-MM-DDTHH:MM\n");
    return app::kExitUsage;
  }
  if (!app::setUpManager(options)) return app::kExitUsage;
  auto& m = settings::Manager::sharedInstance();
  applyPictureSettings(m, arSnapshot != nullptr, displayMode);

  auto surface = render::makeSurfacelessSurface();
  if (!surface) return app::kExitFailure;
  auto& loop = platform::RunLoop::main();
  loop.setManualClock(true);
  app::PanoramaSession session(surface, g_snapshot.width, g_snapshot.height, 1.0f);
  if (!loadPanorama(session, loop, options, date)) return app::kExitFailure;
  aimView(session, displayMode);
  if (arSnapshot) {
    if (!arSnapshot->enter(session)) return app::kExitFailure;
    // The table's miniature is seen from the tracked camera: the panorama's labels do not apply.
    if (arSnapshot->tableMode()) g_labels.noLabels = true;
  }
  if (g_snapshot.benchmark > 0) benchmarkView(session);
  if (!g_snapshot.skylinePath.empty() && !writeSkyline(session)) return app::kExitFailure;
  if (const int status =
          app::writeLabelledSnapshot(session, g_labels, g_snapshot.width, g_snapshot.height, g_snapshot.path);
      status != app::kExitOk)
    return status;
  if (arSnapshot) {
    std::printf("%s\n", arSnapshot->summary().dump().c_str());
    arSnapshot->leave();
  }
  const auto& s = session.scene().state();
  platform::log("snapshot %s: %dx%d, yaw %.1f°, elevation %.1f°, %02d:%02d", g_snapshot.path.c_str(), g_snapshot.width,
                g_snapshot.height, s.yaw * 180 / math::kPi, s.roll * 180 / math::kPi, m.myHour, m.myMinute);
  session.close();
  return app::kExitOk;
}

// Built during static initialization, which registers the command without a call from elsewhere.
// The option variables stand above it and outlive parsing, as the options hold references to them.
app::Registrar registrar{app::Command{
    "snapshot",
    [](CLI::App& cli) {
      // This option is the one returned to stand for the command; the others only fill in its
      // settings.
      auto* flag = cli.add_option("--snapshot", g_snapshot.path,
                                  "Render the panorama headlessly (EGL, no display) and write it to this PNG file");
      cli.add_option("--width", g_snapshot.width, "Snapshot width in pixels (default 1600)");
      cli.add_option("--height", g_snapshot.height, "Snapshot height in pixels (default 900)");
      // Bound to an optional, which stays empty when the option is absent; that is how runSnapshot
      // tells "not given" from an azimuth of 0.
      cli.add_option("--yaw", g_snapshot.yaw,
                     "Snapshot view azimuth in degrees clockwise from north (default: the opening direction)");
      cli.add_option("--pitch", g_snapshot.pitch, "Snapshot view elevation in degrees above the horizon");
      cli.add_option("--mode", g_snapshot.mode, "Snapshot render mode: real, design or night");
      cli.add_flag("--slope", g_snapshot.slope, "Colour the terrain by slope");
      cli.add_flag("--daylight", g_snapshot.daylight, "Colour the terrain by hours of direct sun");
      cli.add_option("--lod", g_snapshot.lod,
                     "Terrain levels of detail: on (default) or off (every block whole at full detail)");
      cli.add_option("--lod-pixels", g_snapshot.lodPixels,
                     "Height error in pixels that a coarser level of detail may make (default 8)");
      cli.add_option("--lod-skyline-pixels", g_snapshot.lodSkylinePixels,
                     "The same for the terrain that may reach the skyline (default 1)");
      cli.add_option("--occlusion", g_snapshot.occlusion,
                     "With levels of detail, leave out the terrain that nearer terrain hides: on (default) or off");
      cli.add_option("--skyline", g_snapshot.skylinePath,
                     "Write, per picture column, the first row from the top where terrain shows (JSON)");
      cli.add_option("--benchmark", g_snapshot.benchmark,
                     "Render this many frames of the view first and print the median frame time as JSON");
      cli.add_option("--benchmark-turn", g_snapshot.benchmarkTurn,
                     "Turn the view by this many degrees from one benchmark frame to the next (as looking around)");
      cli.add_option("--descent-step", g_snapshot.descentStep,
                     "Show the view at this step of the descent after loading (0, the default: on the observer; "
                     "larger: higher, the top beyond the last step)");
      app::addSnapshotLabelOptions(cli, g_labels);
      app::addArSnapshotOptions(cli, g_ar);
      return flag;
    },
    runSnapshot, 20}};

}  // namespace
#endif
