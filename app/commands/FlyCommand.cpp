// `panorama --fly --track N [--autopilot] [--json]`: the flight game without a window. The plane
// flies a race over the loaded height field on a manual clock, steered by the autopilot through
// the controller inputs or left to fly straight; prints the orbs, the race time and the crashes.
// `--game quiz|free --lat --lon` flies the orb quiz or free flight over the panorama of that
// position instead (`--game track` is the race). With `--window` the game opens in a window and a
// person (or the demo pilot) flies it.
#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/Command.h"
#include "app/FlightGameLink.h"
#include "app/PanoramaSetup.h"
#include "engine/EngineViewController.h"
#include "engine/PanoramaWiring.h"
#include "flight/FlightGame.h"
#include "flight/FlightModel.h"
#include "flight/MeshLoader.h"
#include "flight/OpenALView.h"
#include "flight/PlaneTrack.h"
#include "flight/RaceRun.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/RunLoop.h"
#include "settings/Manager.h"
#include "terrain/HeightMap.h"
#include "terrain/TileGrid.h"

#ifdef PANORAMA_WITH_GUI
#include "app/window/FlightWindow.h"
#include "app/window/PanoramaSession.h"
#include "flight/PlaneCamera.h"
#include "render/PlanePass.h"
#include "render/Snapshot.h"
#endif

namespace {

// Filled by the parser through the references bound in addOptions. A default looks the same as a
// typed value here, so code that must know whether --seconds was given asks the parser through
// sharedOption.
struct FlyOptions {
  bool fly = false;
  std::optional<int> track;
  bool autopilot = false;
  double seconds = 900;
  std::string view = "behind";
  bool window = false;
  std::string game;  // quiz, free or track; empty: the race of --track
};
FlyOptions g_fly;
// Set while the options are registered and read when the command runs, so the parser must still
// exist then. Lookup by name at run time also makes the order in which commands register
// irrelevant.
CLI::App* g_cli = nullptr;

// An option another command registered (--snapshot, --width, --height), when given.
template <typename T>
std::optional<T> sharedOption(const char* name) {
  if (!g_cli) return std::nullopt;
  try {
    auto* option = g_cli->get_option(name);
    if (option->count() == 0) return std::nullopt;
    return option->as<T>();
  } catch (const CLI::Error&) {
    return std::nullopt;
  }
}

// The plane's mesh; false (the reason on stderr) when it cannot be loaded.
bool loadPlaneMesh(flight::Mesh& mesh) {
  std::string error;
  if (!flight::MeshLoader::loadObjMesh(mesh, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return false;
  }
  return true;
}

// The engine sound runs as in the game; without an audio device it is silent.
void startEngineSound(flight::OpenALView& sound) {
  for (const char* key : {"gaz", "gazPostComb", "near", "far", "boost"}) sound.initSound(key);
  sound.playSound("start");
}

#ifdef PANORAMA_WITH_GUI
// Opens the panorama at the race's centre and runs the loop until it has loaded with its height
// field; false (said on stderr) when it did not finish.
bool loadRacePanorama(app::PanoramaSession& session, platform::RunLoop& loop, const app::CommonOptions& options,
                      const std::optional<long long>& date) {
  session.open(static_cast<float>(*options.latitude), static_cast<float>(*options.longitude), date);
  while (!session.ready() && !session.ended() && loop.pendingCount() > 0) loop.runFor(0.5);
  if (!session.ready() || !session.view() || !session.controller().heightMap()) {
    std::fprintf(stderr, "error: the panorama did not finish loading\n");
    return false;
  }
  return true;
}

// The camera of the chosen view on the flown plane: the scene's altitudes, the camera's pose (the
// orbital view a little to the side) and its field of view.
void aimPlaneCamera(render::OpenGLView& gl, scene::FrameState& s, const flight::FlightModel& plane,
                    const flight::FlightGame& game, int view, int width, int height) {
  s.altitude = game.my_altitude;
  s.planeAltitude = plane.planeAltitude;
  flight::OrbitAngles orbit;
  orbit.reset(plane.startRoll);
  orbit.moveAlpha = orbit.alpha = 0.6f;  // a little to the side
  const flight::CameraPose pose = flight::planeCameraPose(plane, view, 1, orbit, s.zFar);
  gl.setPlaneCamera(render::OpenGLView::LookAt{{pose.eye.x, pose.eye.y, pose.eye.z},
                                               {pose.target.x, pose.target.y, pose.target.z},
                                               {pose.up.x, pose.up.y, pose.up.z}});
  if (view == flight::kViewCockpit) {
    const auto fov = flight::cockpitFieldOfView(static_cast<float>(width), static_cast<float>(height));
    s.fovx = fov.fovx;
    s.fovy = fov.fovy;
  } else {
    s.fovx *= pose.fovScale;
    s.fovy *= pose.fovScale;
  }
}

// The plane's pose and lights as the plane pass draws them.
render::PlanePass::PlaneFrame planeFrame(const flight::FlightModel& plane) {
  render::PlanePass::PlaneFrame frame;
  frame.R = plane.planeRotationAxisGL;
  frame.T = plane.planeTranslationAxisGL;
  frame.S = plane.planeScaleAxisGL;
  frame.beaconLightLuminosity = plane.secCount;
  frame.burnLightFactor = 10 * std::ceil(plane.boostValue) + 1.5f * plane.joystickThrottle + 0.5f;
  frame.altitude = plane.planeAltitude;
  return frame;
}

// One frame with the plane (or the cockpit over the view), the orb when it shows and the plane's
// shadow, written as a PNG at `path`; false when it cannot be written.
bool writePlaneSnapshot(render::OpenGLView& gl, const render::PlanePass& pass,
                        const render::PlanePass::PlaneFrame& frame, const flight::FlightModel& plane,
                        const flight::FlightGame& game, int view, const std::string& path) {
  const glm::vec3 orb(game.orbPositionX, game.orbPositionY, game.orbPositionZ);
  gl.setScenePass([&] {
    if (view != flight::kViewCockpit) pass.drawPlane(gl, frame);
    if (plane.drawOrb)
      pass.drawOrb(gl, orb, 400 * gl.settings().resolution, glm::length(orb - plane.planePosition),
                   plane.visibilityOrbDistance);
  });
  if (view == flight::kViewCockpit) gl.setOverlayPass([&] { pass.drawCockpit(gl, frame, plane.cockpitTextureBound); });
  gl.setShadowFocus(plane.planePosition, pass.radius());
  gl.setShadowCaster([&] { pass.drawShadow(gl, frame); });
  const bool written = render::writeSnapshot(gl, path);
  gl.setScenePass(nullptr);
  gl.setOverlayPass(nullptr);
  gl.setShadowCaster(nullptr);
  return written;
}

// --snapshot with --fly: the race flown for --seconds (default 15) on the real panorama, then one
// frame of the chosen camera view with the plane (or the cockpit) drawn, written as a PNG.
int runFlySnapshot(const flight::PlaneTrack& track, const app::CommonOptions& options, const flight::Mesh& mesh,
                   int view, const std::string& path) {
  const int width = sharedOption<int>("--width").value_or(1280), height = sharedOption<int>("--height").value_or(720);
  if (width < 16 || height < 16 || width > 8192 || height > 8192) {
    std::fprintf(stderr, "error: --width and --height must lie between 16 and 8192\n");
    return app::kExitUsage;
  }
  bool dateError = false;
  auto date = app::parseDateOption(options.date, dateError);
  auto surface = render::makeSurfacelessSurface();
  if (!surface) return app::kExitFailure;
  auto& loop = platform::RunLoop::main();
  loop.setManualClock(true);
  app::PanoramaSession session(surface, width, height, 1.0f);
  if (!loadRacePanorama(session, loop, options, date)) return app::kExitFailure;
  render::OpenGLView& gl = *session.view();
  gl.stopRunLoop();
  session.landDescent();  // the view on the observer, as after the click
  session.prepareView(0);

  flight::FlightSession flying(*session.controller().heightMap(), loop, flight::kGameTrack, track);
  flight::FlightModel& plane = flying.plane;
  flight::FlightGame& game = flying.game;
  plane.seedStallNoise(static_cast<uint32_t>(track.ID + 1));
  game.altitudeChanged = [&](float altitude) { session.scene().setAltitude(altitude); };
  flight::RaceRunOptions run;
  run.autopilot = g_fly.autopilot;
  run.maxSeconds = sharedOption<double>("--seconds").value_or(15);
  run.view = view;
  const auto result = flight::runRace(flying, loop, run);

  aimPlaneCamera(gl, session.scene().state(), plane, game, view, width, height);
  surface->makeCurrent();
  render::PlanePass pass(mesh.positions, mesh.normals, mesh.textureCoords, mesh.vertexCount);
  if (pass.error()) app::endForMissingResource(pass.error()->message);
  const render::PlanePass::PlaneFrame frame = planeFrame(plane);
  plane.setCockpitTextureBound(static_cast<float>(width) / 4096.0f * 50.0f);
  if (!writePlaneSnapshot(gl, pass, frame, plane, game, view, path)) {
    std::fprintf(stderr, "error: cannot write %s\n", path.c_str());
    return app::kExitFailure;
  }
  std::printf("snapshot %s: %s view after %.1f s, %d of %d orbs, %d crashes, %.0f m above the ground\n", path.c_str(),
              g_fly.view.c_str(), result.flownSeconds, result.orbsCollected, result.orbsTotal, result.crashes,
              game.planeAltitude);
  session.close();
  return app::kExitOk;
}
#endif

// --seconds: a flight of at most an hour on the manual clock (a race takes a few minutes).
constexpr double kMaxFlightSeconds = 3600;
std::optional<int> checkFlightSeconds() {
  if (g_fly.seconds > 0 && g_fly.seconds <= kMaxFlightSeconds) return std::nullopt;
  std::fprintf(stderr, "error: --seconds must be positive and at most %.0f (an hour)\n", kMaxFlightSeconds);
  return app::kExitUsage;
}

// The game's sound files are all readable; else each unreadable one is named on stderr.
bool soundFilesReadable() {
  auto unreadable = flight::unreadableSoundFiles();
  for (const auto& file : unreadable) std::fprintf(stderr, "error: cannot read the sound file \"%s\"\n", file.c_str());
  return unreadable.empty();
}

// The options of the orb quiz or free flight (`name`) checked; a status when one is wrong.
std::optional<int> checkOpenGameOptions(const char* name, const app::CommonOptions& options) {
  if (g_fly.track) {
    std::fprintf(stderr, "error: --track goes with the race (--game track), not with --game %s\n", name);
    return app::kExitUsage;
  }
  if (!options.latitude || !options.longitude) {
    std::fprintf(stderr, "error: --fly --game %s needs --lat and --lon\n", name);
    return app::kExitUsage;
  }
  if (sharedOption<std::string>("--snapshot")) {
    std::fprintf(stderr, "error: --snapshot with --fly shows a race only (--game track --track N)\n");
    return app::kExitUsage;
  }
  if (auto status = checkFlightSeconds()) return *status;
  if (auto status = app::validatePosition(options)) return *status;
  return std::nullopt;
}

#ifdef PANORAMA_WITH_GUI
// The orb quiz or free flight in a window, over the panorama at --lat/--lon.
int runOpenGameWindow(int game, const app::CommonOptions& options, const std::optional<long long>& date) {
  app::FlightWindowSetup setup;
  if (!loadPlaneMesh(setup.mesh)) return app::kExitUsage;
  setup.date = date;
  setup.script = sharedOption<std::string>("--script").value_or("");
  setup.autopilot = g_fly.autopilot;
  setup.planeGame = game;
  setup.latitude = *options.latitude;
  setup.longitude = *options.longitude;
  return app::runFlightWindow(setup);
}
#endif

// Loads the panorama as in plane game mode and lands the view on the observer as after the
// click; false (said on stderr) when it did not finish loading.
bool loadGamePanorama(engine::EngineViewController& controller, platform::RunLoop& loop) {
  controller.setFatalErrorHandler([](const std::string& message) { app::endForMissingResource(message); });
  engine::wirePanoramaStages(controller);
  while (!controller.ready && !controller.ended() && loop.pendingCount() > 0) loop.runFor(0.5);
  if (!controller.ready || !controller.heightMap()) {
    std::fprintf(stderr, "error: the panorama did not finish loading\n");
    return false;
  }
  // The view lands on the observer as after the click; the flight starts there.
  controller.startAfterLoading();
  while (controller.animations().descending() && loop.pendingCount() > 0) loop.runFor(0.1);
  return true;
}

// What the orb quiz or free flight came to, as JSON: the boost earned (free flight) or the orbs
// placed and collected (quiz), the time flown and the crashes.
void printOpenGameJson(int game, const char* name, double heading, const flight::FlightGame& g, double seconds,
                       int crashes) {
  nlohmann::ordered_json out;
  out["game"] = name;
  out["start_heading_deg"] = heading;
  if (game == flight::kGameFree) {
    out["boost"] = std::round(static_cast<double>(g.boostNumber) * 1000) / 1000;
  } else {
    out["places"] = g.gameTotalRun;
    out["orbs_placed"] = g.gamePositionRun;
    out["orbs_collected"] = g.orbsCollected;
    out["orb"] = g.orbReady ? nlohmann::json(g.detail_name) : nlohmann::json(nullptr);
  }
  out["flown_s"] = seconds;
  out["crashes"] = crashes;
  std::printf("%s\n", out.dump(2).c_str());
}

// The same as text, with the position flown over.
void printOpenGameText(int game, float lat, float lon, double heading, const flight::FlightGame& g, double seconds,
                       int crashes) {
  std::printf("%s flight at %.5f, %.5f, setting off at %.1f°\n", game == flight::kGameFree ? "free" : "orb quiz", lat,
              lon, heading);
  if (game == flight::kGameFree)
    std::printf("boost earned: %.3f\n", g.boostNumber);
  else if (g.orbReady)
    std::printf("orbs: %d placed, %d collected; now: %s\n", g.gamePositionRun, g.orbsCollected, g.detail_name.c_str());
  else
    std::printf("orbs: none, %s\n", platform::tr("game not possible").c_str());
  std::printf("flown: %.1f s\ncrashes: %d\n", seconds, crashes);
}

// The orb quiz or free flight flown for --seconds over the loaded panorama, the plane setting off
// along the opening view direction; prints what it came to.
void flyOpenGame(int game, const char* name, engine::EngineViewController& controller, platform::RunLoop& loop,
                 flight::OpenALView& sound, bool json, float lat, float lon) {
  flight::FlightSession flying(*controller.heightMap(), loop, game, std::nullopt, &sound);
  flying.plane.seedStallNoise(1);
  app::connectGameToPanorama(flying, controller);
  flight::RaceRunOptions run;
  run.autopilot = g_fly.autopilot;
  run.maxSeconds = g_fly.seconds;
  const flight::RaceResult flown = flight::runRace(flying, loop, run);
  const auto& g = flying.game;
  const double seconds = std::round(flown.flownSeconds * 10) / 10;
  const double heading = std::round(static_cast<double>(flying.plane.startYaw) * 180 / math::kPi * 10) / 10;
  if (json)
    printOpenGameJson(game, name, heading, g, seconds, flown.crashes);
  else
    printOpenGameText(game, lat, lon, heading, g, seconds, flown.crashes);
}

// The orb quiz or free flight over the panorama at --lat/--lon: the panorama loads as in plane
// game mode and the view lands on the observer; the plane then sets off along the opening view
// direction. Prints the boost earned (free flight) or the orbs placed and collected (quiz), the
// time flown and the crashes.
int runOpenGame(int game, const app::CommonOptions& options) {
  const char* name = game == flight::kGameQuiz ? "quiz" : "free";
  if (auto status = checkOpenGameOptions(name, options)) return *status;
  if (options.json) platform::setLogEnabled(false);
  if (!app::setUpManager(options)) return app::kExitUsage;
  auto& manager = settings::Manager::sharedInstance();
  manager.planeGameMode = true;
  manager.planeGame = game;
  bool dateError = false;
  const auto date = app::parseDateOption(options.date, dateError);
  if (g_fly.window) {
#ifdef PANORAMA_WITH_GUI
    return runOpenGameWindow(game, options, date);
#else
    std::fprintf(stderr, "error: this build has no window\n");
    return app::kExitUsage;
#endif
  }
  if (!soundFilesReadable()) return app::kExitUsage;

  auto& loop = platform::RunLoop::main();
  loop.setManualClock(true);
  const auto lat = static_cast<float>(*options.latitude), lon = static_cast<float>(*options.longitude);
  engine::EngineViewController controller(lat, lon, date, false, false);
  if (!loadGamePanorama(controller, loop)) return app::kExitFailure;
  flight::OpenALView sound;
  startEngineSound(sound);
  flyOpenGame(game, name, controller, loop, sound, options.json, lat, lon);
  controller.removeAll();
  return app::kExitOk;
}

// --game as the game to play in `game`: the race (track, the default), the orb quiz or free
// flight; a status when it is none of them.
std::optional<int> readGame(int& game) {
  if (g_fly.game == "quiz") {
    game = flight::kGameQuiz;
  } else if (g_fly.game == "free") {
    game = flight::kGameFree;
  } else if (!g_fly.game.empty() && g_fly.game != "track") {
    std::fprintf(stderr, "error: --game must be quiz, free or track\n");
    return app::kExitUsage;
  }
  return std::nullopt;
}

// The race track of --track; nothing (said on stderr) without --track or for an unknown one.
std::optional<flight::PlaneTrack> chosenTrack() {
  if (!g_fly.track) {
    std::fprintf(stderr, "error: --fly needs --track N with N from 0 to %zu\n", flight::kTrackTable.size() - 1);
    return std::nullopt;
  }
  auto track = flight::trackWithID(*g_fly.track);
  if (!track) {
    std::fprintf(stderr, "error: unknown track %d; the tracks are numbered 0 to %zu\n", *g_fly.track,
                 flight::kTrackTable.size() - 1);
  }
  return track;
}

// The settings of a race on `track`, which the visibility of the settings must allow; a status
// (the reason on stderr) when it does not.
std::optional<int> setUpRace(const flight::PlaneTrack& track) {
  auto& manager = settings::Manager::sharedInstance();
  manager.planeGameMode = true;
  manager.planeGame = flight::kGameTrack;
  manager.planeTrack = track.ID;

  auto choice = flight::trackSelected(track, manager.visibilityDistance);
  if (!choice.accepted) {
    std::fprintf(stderr, "error: %s\n", choice.alertMessage.c_str());
    return app::kExitUsage;
  }
  return std::nullopt;
}

// --view as the race's camera view; 0 when it is none of the four.
int viewFromOption() {
  int view = 0;
  for (int v = flight::kViewAirshow; v <= flight::kViewCockpit; ++v) {
    static const char* const names[] = {"", "airshow", "orbital", "behind", "cockpit"};
    if (g_fly.view == names[v]) view = v;
  }
  return view;
}

void printRaceResult(const flight::PlaneTrack& track, int tiles, const flight::RaceResult& result, double raceTime,
                     bool json) {
  if (json) {
    nlohmann::ordered_json out;
    out["orbs_total"] = result.orbsTotal;
    out["orbs_collected"] = result.orbsCollected;
    out["race_time_s"] = raceTime;
    out["crashes"] = result.crashes;
    std::printf("%s\n", out.dump(2).c_str());
  } else {
    std::printf("track %d \"%s\" (%d km, %d tiles)\n", track.ID, track.name.c_str(), track.distance, tiles);
    std::printf("orbs: %d of %d\nrace time: %.1f s%s\ncrashes: %d\n", result.orbsCollected, result.orbsTotal, raceTime,
                result.finished ? "" : " (not finished)", result.crashes);
  }
}

// The race flown without a window on the manual clock over the height field around the track's
// centre, with the engine's sounds; prints the orbs, the race time and the crashes.
int flyRace(const flight::PlaneTrack& track, const app::CommonOptions& options) {
  auto& manager = settings::Manager::sharedInstance();
  bool dateError = false;
  manager.checkDate(app::parseDateOption(options.date, dateError));
  const auto lat = static_cast<float>(*options.latitude), lon = static_cast<float>(*options.longitude);
  const int tiles = manager.neighboorsImagesNumber;
  terrain::HeightMapSettings heightSettings = terrain::HeightMapSettings::from(settings::Manager::sharedInstance());
  terrain::HeightMap map(tiles, heightSettings);
  if (map.error()) app::endForMissingResource(map.error()->message);
  map.computeHeightMap(lat, lon, terrain::neighbourTiles(terrain::lookForIndex(lat, lon), tiles));

  auto& loop = platform::RunLoop::main();
  loop.setManualClock(true);
  flight::OpenALView sound;
  startEngineSound(sound);
  flight::FlightSession flying(map, loop, flight::kGameTrack, track, &sound);
  flying.plane.seedStallNoise(static_cast<uint32_t>(track.ID + 1));
  flight::RaceRunOptions run;
  run.autopilot = g_fly.autopilot;
  run.maxSeconds = g_fly.seconds;
  const flight::RaceResult result = flight::runRace(flying, loop, run);
  const double raceTime = std::round(static_cast<double>(result.raceTime) * 10) / 10;
  printRaceResult(track, tiles, result, raceTime, options.json);
  return app::kExitOk;
}

int runFly(const app::CommonOptions& common) {
  int game = flight::kGameTrack;
  if (auto status = readGame(game)) return *status;
  if (game != flight::kGameTrack) return runOpenGame(game, common);
  const auto track = chosenTrack();
  if (!track) return app::kExitUsage;
  if (auto status = checkFlightSeconds()) return *status;
  if (auto status = app::checkOutputFile("--snapshot", sharedOption<std::string>("--snapshot").value_or("")))
    return *status;
  app::CommonOptions options = common;
  options.latitude = track->centerCoordinate.latitude;
  options.longitude = track->centerCoordinate.longitude;
  if (auto status = app::validatePosition(options)) return *status;
  if (options.json) platform::setLogEnabled(false);
  if (!app::setUpManager(options)) return app::kExitUsage;
  if (auto status = setUpRace(*track)) return *status;
  flight::Mesh mesh;
  if (!loadPlaneMesh(mesh)) return app::kExitUsage;

  const int view = viewFromOption();
  if (view == 0) {
    std::fprintf(stderr, "error: --view must be airshow, orbital, behind or cockpit\n");
    return app::kExitUsage;
  }
  if (auto snapshot = sharedOption<std::string>("--snapshot")) {
#ifdef PANORAMA_WITH_GUI
    return runFlySnapshot(*track, options, mesh, view, *snapshot);
#else
    std::fprintf(stderr, "error: this build has no renderer for --snapshot\n");
    return app::kExitUsage;
#endif
  }

  if (!soundFilesReadable()) return app::kExitUsage;

  if (g_fly.window) {
#ifdef PANORAMA_WITH_GUI
    bool dateError = false;
    app::FlightWindowSetup setup{*track, std::move(mesh), app::parseDateOption(options.date, dateError),
                                 sharedOption<std::string>("--script").value_or(""), g_fly.autopilot};
    return app::runFlightWindow(setup);
#else
    std::fprintf(stderr, "error: this build has no window\n");
    return app::kExitUsage;
#endif
  }
  return flyRace(*track, options);
}

// Registers the command during static initialisation. Its priority of 12 puts it ahead of commands
// that keep the default of 100 when several are selected.
app::Registrar registrar{app::Command{
    "fly",
    [](CLI::App& cli) {
      auto* flag = cli.add_flag("--fly", g_fly.fly,
                                "Fly a race of the flight game without a window on a manual clock and print the orbs "
                                "collected, the race time and the crashes");
      // Stays empty unless typed, which lets the race insist on it and the open games refuse it.
      // Track 0 is a valid choice, so zero could not serve as the unset value.
      cli.add_option("--track", g_fly.track, "With --fly: the race track, 0 to 3");
      cli.add_option("--game", g_fly.game,
                     "With --fly: quiz (orbs over named places) or free (flying low earns boost), over the panorama "
                     "at --lat/--lon; track (the default) is the race of --track");
      cli.add_flag("--autopilot", g_fly.autopilot, "With --fly: the demo pilot steers toward each orb");
      cli.add_option("--seconds", g_fly.seconds,
                     "With --fly: longest flight in seconds (default 900; 15 before a --snapshot)");
      cli.add_option("--view", g_fly.view, "With --fly --snapshot: airshow, orbital, behind (default) or cockpit");
      cli.add_flag("--window", g_fly.window,
                   "With --fly: play the game in a window (mouse drag or arrows: stick, a/d: rudder, +/-: throttle, "
                   "b: boost, v: view, g or a controller's Y: tilt steering, kept for the next game, h or Back: help, "
                   "p: pause, a game controller at any time); --autopilot flies the demo; "
                   "--script plays timed inputs");

      g_cli = &cli;
      // Only --fly selects the command; --track, --game and the rest do nothing by themselves.
      return flag;
    },
    runFly, 12}};

}  // namespace
