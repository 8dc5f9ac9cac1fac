#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "flight/RaceRun.h"
#include "tests/support/TileFixture.h"

namespace {

constexpr int kTiles = 25;

// Rolling hills round the lake track: 300 m up and down every few kilometres over 900 m ground.
double hills(double gx, double gy) { return 900 + 300 * std::sin(gx / 45.0) * std::cos(gy / 55.0); }

// The lake track (3) over those hills: its height field loaded and a race session on a manual clock.
struct RaceRun : ::testing::Test {
  RaceRun() {
    const auto lat = static_cast<float>(track.centerCoordinate.latitude);
    const auto lon = static_cast<float>(track.centerCoordinate.longitude);
    testsupport::writeTerrainAround(dir.path(), lat, lon, kTiles, hills);
    testsupport::installTestManager(dir.path(), kTiles);
    terrain::HeightMapSettings settings = terrain::HeightMapSettings::from(settings::Manager::sharedInstance());
    map = std::make_unique<terrain::HeightMap>(kTiles, settings);
    map->computeHeightMap(lat, lon, terrain::neighbourTiles(terrain::lookForIndex(lat, lon), kTiles));
    loop.setManualClock(true);
    session = std::make_unique<flight::FlightSession>(*map, loop, flight::kGameTrack, track);
  }

  testsupport::TempDir dir;
  const flight::PlaneTrack track = *flight::trackWithID(3);
  std::unique_ptr<terrain::HeightMap> map;
  platform::RunLoop loop;
  std::unique_ptr<flight::FlightSession> session;
};

TEST_F(RaceRun, TheAutopilotFliesAWholeTrackOverHillsWithoutACrash) {
  flight::RaceRunOptions options;
  options.maxSeconds = 1200;
  const auto result = flight::runRace(*session, loop, options);
  EXPECT_TRUE(result.finished);
  EXPECT_EQ(result.orbsTotal, 13);
  EXPECT_EQ(result.orbsCollected, 13);
  EXPECT_EQ(result.crashes, 0);
  // 36 km of track at about 111 m/s: the clock shows the flight, without gaps or double counting.
  EXPECT_GT(result.raceTime, 36000 / 115.0);
  EXPECT_NEAR(result.raceTime, result.flownSeconds, 0.2);
}

TEST_F(RaceRun, WithoutThePilotOrbsAreMissedAndEachCrashHoldsTheClockOnlyForItsSequence) {
  flight::RaceRunOptions options;
  options.autopilot = false;
  options.maxSeconds = 400;  // long enough to hit a hill or leave the height field
  const auto result = flight::runRace(*session, loop, options);
  EXPECT_FALSE(result.finished);
  EXPECT_LT(result.orbsCollected, 13);
  ASSERT_GT(result.crashes, 0);  // flying straight at the hills
  // Each crash holds the clock for its 1.2 s sequence only.
  EXPECT_NEAR(result.raceTime, 400 - 1.2 * result.crashes, 0.3);
}

}  // namespace
