// `panorama --fly --track N [--autopilot] [--json]`: the flight game without a window. The plane
// flies a race over the loaded height field on a manual clock, steered by the autopilot through
// the controller inputs or left to fly straight; prints the orbs, the race time and the crashes.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/Command.h"
#include "app/PanoramaSetup.h"
#include "flight/FlightGame.h"
#include "flight/FlightModel.h"
#include "flight/MeshLoader.h"
#include "flight/OpenALView.h"
#include "flight/PlaneTrack.h"
#include "flight/RaceRun.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "settings/Manager.h"
#include "terrain/HeightMap.h"
#include "terrain/TileGrid.h"

namespace {

struct FlyOptions {
  bool fly = false;
  std::optional<int> track;
  bool autopilot = false;
  double seconds = 900;
};
FlyOptions g_fly;

int runFly(const app::CommonOptions& common) {
  if (!g_fly.track) {
    std::fprintf(stderr, "error: --fly needs --track N with N from 0 to %zu\n", flight::kTrackTable.size() - 1);
    return app::kExitUsage;
  }
  auto track = flight::trackWithID(*g_fly.track);
  if (!track) {
    std::fprintf(stderr, "error: unknown track %d; the tracks are numbered 0 to %zu\n", *g_fly.track,
                 flight::kTrackTable.size() - 1);
    return app::kExitUsage;
  }
  if (!(g_fly.seconds > 0)) {
    std::fprintf(stderr, "error: --seconds must be positive\n");
    return app::kExitUsage;
  }
  app::CommonOptions options = common;
  options.latitude = track->centerCoordinate.latitude;
  options.longitude = track->centerCoordinate.longitude;
  if (auto status = app::validatePosition(options)) return *status;
  if (options.json) platform::setLogEnabled(false);
  if (!app::setUpManager(options)) return app::kExitUsage;
  auto& manager = settings::Manager::sharedInstance();
  manager.planeGameMode = true;
  manager.planeGame = flight::kGameTrack;
  manager.planeTrack = track->ID;

  auto choice = flight::trackSelected(*track, manager.visibilityDistance);
  if (!choice.accepted) {
    std::fprintf(stderr, "error: %s\n", choice.alertMessage.c_str());
    return app::kExitUsage;
  }
  flight::Mesh mesh;
  std::string error;
  if (!flight::MeshLoader::loadObjMesh(mesh, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return app::kExitUsage;
  }

  auto unreadable = flight::unreadableSoundFiles();
  if (!unreadable.empty()) {
    for (const auto& file : unreadable) std::fprintf(stderr, "error: cannot read the sound file \"%s\"\n", file.c_str());
    return app::kExitUsage;
  }

  bool dateError = false;
  manager.checkDate(app::parseDateOption(options.date, dateError));
  const auto lat = static_cast<float>(*options.latitude), lon = static_cast<float>(*options.longitude);
  const int tiles = manager.neighboorsImagesNumber;
  terrain::HeightMapSettings heightSettings = terrain::HeightMapSettings::fromManager();
  heightSettings.progressSpin = 0;
  terrain::HeightMap map(tiles, heightSettings);
  map.computeHeightMap(lat, lon, terrain::neighbourTiles(terrain::lookForIndex(lat, lon), tiles));

  auto& loop = platform::RunLoop::main();
  loop.setManualClock(true);
  // The engine sound runs as in the game; without an audio device it is silent.
  flight::OpenALView sound;
  for (const char* key : {"gaz", "gazPostComb", "near", "far", "boost"}) sound.initSound(key);
  sound.playSound("start");
  flight::FlightModel plane(&sound);
  plane.seedStallNoise(static_cast<uint32_t>(track->ID + 1));
  flight::FlightGame game(plane, map, loop, flight::kGameTrack, track);
  flight::RaceRunOptions run;
  run.autopilot = g_fly.autopilot;
  run.maxSeconds = g_fly.seconds;
  const flight::RaceResult result = flight::runRace(plane, game, loop, map, run);
  const double raceTime = std::round(static_cast<double>(result.raceTime) * 10) / 10;

  if (options.json) {
    nlohmann::ordered_json out;
    out["orbs_total"] = result.orbsTotal;
    out["orbs_collected"] = result.orbsCollected;
    out["race_time_s"] = raceTime;
    out["crashes"] = result.crashes;
    std::printf("%s\n", out.dump(2).c_str());
  } else {
    std::printf("track %d \"%s\" (%d km, %d tiles)\n", track->ID, track->name.c_str(), track->distance, tiles);
    std::printf("orbs: %d of %d\nrace time: %.1f s%s\ncrashes: %d\n", result.orbsCollected, result.orbsTotal, raceTime,
                result.finished ? "" : " (not finished)", result.crashes);
  }
  return app::kExitOk;
}

app::Registrar registrar{app::Command{
    "fly",
    [](CLI::App& cli) {
      auto* flag = cli.add_flag("--fly", g_fly.fly,
                                "Fly a race of the flight game without a window on a manual clock and print the orbs "
                                "collected, the race time and the crashes");
      cli.add_option("--track", g_fly.track, "With --fly: the race track, 0 to 3");
      cli.add_flag("--autopilot", g_fly.autopilot, "With --fly: the demo pilot steers toward each orb");
      cli.add_option("--seconds", g_fly.seconds, "With --fly: longest flight in seconds (default 900)");
      return flag;
    },
    runFly, 12}};

}  // namespace
