// The `--sun` and `--planets` commands of the program, run on a generated terrain: a valley floor
// north of a high east–west ridge and the ridge's crest.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/TileFixture.h"

#ifdef PANORAMA_PROGRAM

namespace {

struct Result {
  int status = -1;
  std::string out;
};

class SunCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir();
    // Valley floor at 500 m; a ridge of 3000 m along grid row 4012 (46.49° N), 30 pixels south of
    // the valley point at 46.5° N.
    testsupport::writeTerrainAround(dir_->path(), 46.5f, 7.5f, 9, [](double, double gy) {
      double d = (gy - 4012.0) / 12.0;
      return 500.0 + 2500.0 * std::exp(-d * d);
    });
    platform::Resources::resetSearchPath();
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static Result run(const std::string& arguments) {
    const auto& d = dir_->path();
    std::string command = "PANORAMA_RESOURCES='" + d.string() + ":" + testsupport::repositoryResources().string() +
                          "' XDG_DATA_HOME='" + (d / "data").string() + "' XDG_CACHE_HOME='" + (d / "cache").string() +
                          "' XDG_CONFIG_HOME='" + (d / "config").string() + "' '" PANORAMA_PROGRAM "' " + arguments +
                          " 2>&1";
    Result r;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
      int status = ::pclose(pipe);
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
  }

  static nlohmann::json sunAt(float latitude) {
    char args[160];
    std::snprintf(args, sizeof args, "--sun --json --tiles 9 --lat %.5f --lon 7.5 --date 2026-12-13T12:00", latitude);
    auto r = run(args);
    EXPECT_EQ(r.status, 0) << r.out;
    return nlohmann::json::parse(r.out, nullptr, false);
  }

  static testsupport::TempDir* dir_;
};

testsupport::TempDir* SunCommand::dir_ = nullptr;

int minutesOf(const std::string& text) {
  int h = 0, m = 0;
  return std::sscanf(text.c_str(), "%d:%d", &h, &m) == 2 ? 60 * h + m : -1;
}

TEST_F(SunCommand, ValleyAndSummitDifferAsTheReliefSays) {
  auto valley = sunAt(46.5f);
  auto summit = sunAt(46.49f);
  ASSERT_FALSE(valley.is_discarded());
  ASSERT_FALSE(summit.is_discarded());
  for (const auto& j : {valley, summit}) {
    EXPECT_TRUE(j["sun"].contains("elevation_deg"));
    EXPECT_TRUE(j["sun"].contains("azimuth_deg"));
    for (const char* key : {"elevation_deg", "azimuth_deg", "age_days", "distance_factor", "phase"})
      EXPECT_TRUE(j["moon"].contains(key)) << key;
    ASSERT_EQ(j["year"].size(), 13u);
  }
  // December noon: the sun is about 20° up in the south, behind the ridge for the valley.
  EXPECT_NEAR(valley["sun"]["elevation_deg"].get<double>(), 20.0, 2.0);
  EXPECT_EQ(valley["day"]["up"], "-");
  EXPECT_EQ(valley["day"]["down"], "-");
  EXPECT_EQ(valley["day"]["total"], "0:00");
  // The crest sees the whole short day.
  EXPECT_GE(minutesOf(summit["day"]["total"]), 8 * 60);
  EXPECT_LE(minutesOf(summit["day"]["up"]), 8 * 60 + 30);
  EXPECT_GE(minutesOf(summit["day"]["down"]), 16 * 60);
  // Over the year the crest gets more sun than the valley in every month.
  for (int m = 0; m < 13; ++m) EXPECT_GT(summit["year"][m].get<double>(), valley["year"][m].get<double>()) << m;
}

TEST_F(SunCommand, PlanetRecordsAndErrors) {
  auto planets = run("--planets --json --date 2026-12-13T20:00");
  ASSERT_EQ(planets.status, 0) << planets.out;
  auto list = nlohmann::json::parse(planets.out, nullptr, false);
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list[0].get<std::string>().rfind("MERCURY\t", 0), 0u);
  EXPECT_EQ(list[7].get<std::string>().rfind("PLUTO\t", 0), 0u);

  EXPECT_EQ(run("--sun --lat 46.5 --lon 7.5 --date 2026-02-30").status, 2);
  EXPECT_EQ(run("--sun --lat 44.0 --lon 7.5").status, 2);
  EXPECT_EQ(run("--planets --date yesterday").status, 2);
}

}  // namespace

#endif
