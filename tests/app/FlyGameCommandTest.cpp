// `panorama --fly --game quiz|free --lat --lon`: the orb quiz and free flight without a window, on
// generated terrain: the plane sets off toward the farthest terrain in sight, the quiz's orb marks
// the one place within reach, and wrong combinations of options are refused.
#if defined(PANORAMA_PROGRAM) && defined(PANORAMA_FLIGHT_ASSETS)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/render/RenderFixture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TileFixture.h"

namespace {

constexpr float kLatitude = 46.5f, kLongitude = 7.5f;
constexpr double kPixel = 37.7323;

double observerX() { return (kLongitude - 5.9) * 9460.0 / 4.6; }
double observerY() { return (47.85 - kLatitude) * 6048.0 / 2.05; }

// A plain at 1200 m with two walls 800 m high: one 3 km out between azimuths 30° and 60°, one
// 6 km out between 197.5° and 222.5°, the farthest terrain in sight. Before the far wall the
// ground rises 50 m from 2 km on, where a plane flying on level comes within 200 m of it.
double twoWalls(double gx, double gy) {
  const double east = (gx - observerX()) * kPixel, north = (observerY() - gy) * kPixel;
  const double distance = std::hypot(east, north);
  double azimuth = std::atan2(east, north) * 180 / M_PI;
  if (azimuth < 0) azimuth += 360;
  if (distance > 3000 && azimuth > 30 && azimuth < 60) return 2000;
  if (distance > 6000 && azimuth > 197.5 && azimuth < 222.5) return 2000;
  if (distance > 2000 && azimuth > 197.5 && azimuth < 222.5) return 1200 + 50 * (distance - 2000) / 4000;
  return 1200;
}

class FlyGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir();
    const auto folder = dir_->path() / "resources";
    std::filesystem::create_directories(folder);
    testsupport::writeTerrainAround(folder, kLatitude, kLongitude, 9, twoWalls);
    // Cities: one 2 km north-east, two sharing a name, one 20 km away.
    std::ofstream(folder / "cityCoord.txt") << "Nearby\t46.5130000\t7.5170000\t3\t412\n"
                                               "Twin\t46.4900000\t7.4900000\t3\t412\n"
                                               "Twin\t46.5050000\t7.4850000\t3\t412\n"
                                               "Faraway\t46.6800000\t7.5000000\t3\t412\n";
    rendertest::writeWindowResources(folder);
    const std::string assets =
        std::string("'") + PANORAMA_FLIGHT_ASSETS + "' --out '" + folder.string() + "' >/dev/null";
    ASSERT_EQ(std::system(assets.c_str()), 0);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static testsupport::ProgramOutput run(const std::string& options) {
    const auto& d = dir_->path();
    return testsupport::runShell(testsupport::programEnvironment(d, d / "resources") +
                                 "'" PANORAMA_PROGRAM "' --fly --tiles 9 --date 2026-06-21T12:00 " + options);
  }
  // The JSON object the run printed (over several lines).
  static nlohmann::json json(const testsupport::ProgramOutput& r) {
    const auto at = r.out.find('{');
    if (at == std::string::npos) return nullptr;
    auto j = nlohmann::json::parse(r.out.substr(at), nullptr, false);
    return j.is_discarded() ? nlohmann::json(nullptr) : j;
  }

  static testsupport::TempDir* dir_;
};
testsupport::TempDir* FlyGame::dir_ = nullptr;

}  // namespace

TEST_F(FlyGame, FreeFlightSetsOffTowardTheFarthestTerrainInSightAndEarnsBoostFlyingLow) {
  const auto r = run("--game free --lat 46.5 --lon 7.5 --seconds 60 --json");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto j = json(r);
  ASSERT_TRUE(j.is_object()) << r.out;
  EXPECT_EQ(j["game"], "free");
  // The far wall, met by the search's 5° steps from 200° to 220°.
  EXPECT_GE(j["start_heading_deg"].get<double>(), 199.9) << r.out;
  EXPECT_LE(j["start_heading_deg"].get<double>(), 220.1) << r.out;
  EXPECT_GT(j["boost"].get<double>(), 0) << "over the rising ground\n" << r.out;
  EXPECT_NEAR(j["flown_s"].get<double>(), 60, 0.1);
  EXPECT_TRUE(j["crashes"].is_number());
  EXPECT_FALSE(j.contains("orbs_placed")) << "free flight has no orbs";
}

TEST_F(FlyGame, TheQuizPutsItsOrbOverThePlaceWithinReachThatHasAUniqueName) {
  const auto r = run("--game quiz --lat 46.5 --lon 7.5 --seconds 5 --json");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto j = json(r);
  ASSERT_TRUE(j.is_object()) << r.out;
  EXPECT_EQ(j["game"], "quiz");
  EXPECT_EQ(j["places"], 1) << "the twins and the far place are left out";
  EXPECT_EQ(j["orb"], "Nearby");
  EXPECT_EQ(j["orbs_placed"], 1);
  EXPECT_EQ(j["orbs_collected"], 0);
}

TEST_F(FlyGame, WrongCombinationsAreRefusedWithTheirReason) {
  struct Case {
    const char* options;
    const char* message;
  } cases[] = {
      {"--game orbit --lat 46.5 --lon 7.5", "--game must be quiz, free or track"},
      {"--game free", "needs --lat and --lon"},
      {"--game quiz --track 2 --lat 46.5 --lon 7.5", "--track goes with the race"},
      {"--game track --lat 46.5 --lon 7.5", "--fly needs --track"},
      {"--game free --lat 46.5 --lon 7.5 --snapshot /tmp/never.png", "shows a race only"},
      {"--game free --lat 46.5 --lon 7.5 --seconds 0", "--seconds must be positive"},
  };
  for (const auto& c : cases) {
    const auto r = run(c.options);
    EXPECT_EQ(r.status, 2) << c.options << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.options << "\n" << r.out;
  }
}

#endif
