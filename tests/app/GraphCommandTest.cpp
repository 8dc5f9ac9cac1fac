// The `--graph profile` and `--graph year` commands of the program, run on a generated terrain: flat
// ground at 500 m with a cone rising to 1500 m 5 km east of the observer, and one town.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/Image.h"
#include "tests/support/TileFixture.h"

namespace {

constexpr float kLatitude = 46.5f, kLongitude = 7.5f;
constexpr double kPixel = 37.7323;

double gridX(double longitude) { return (longitude - 5.9) * 9460.0 / 4.6; }
double gridY(double latitude) { return (47.85 - latitude) * 6048.0 / 2.05; }
// The summit: 5 km east of the observer, on the observer's grid row.
double summitLongitude() { return 5.9 + (gridX(kLongitude) + 5000 / kPixel) * 4.6 / 9460.0; }

struct Result {
  int status = -1;
  std::string out;
};

class GraphCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir();
    const auto& d = dir_->path();
    testsupport::writeTerrainAround(d, kLatitude, kLongitude, 9, [](double gx, double gy) {
      const double east = (gx - gridX(kLongitude)) * kPixel - 5000, north = (gridY(kLatitude) - gy) * kPixel;
      return std::max(500.0, 1500.0 - 0.5 * std::hypot(east, north));
    });
    std::ofstream(d / "cityCoord.txt") << "Town\t46.5300000\t7.5000000\t3\t412\n";
    for (const char* name : {"cityCoord_all.txt", "peakCoord.txt", "userCoord.txt", "passCoord.txt", "glacierCoord.txt",
                             "seeCoord.txt", "buildingCoord.txt", "starCoord.txt", "constellationCoord.txt",
                             "linkedStarMesh.txt", "constellationImage.txt"})
      std::ofstream(d / name).flush();
    platform::Resources::resetSearchPath();
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::filesystem::path out(const std::string& name) { return dir_->path() / name; }

  static Result run(const std::string& arguments) {
    const auto& d = dir_->path();
    std::string command = "LANGUAGE=en PANORAMA_RESOURCES='" + d.string() + ":" +
                          testsupport::repositoryResources().string() + "' XDG_DATA_HOME='" + (d / "data").string() +
                          "' XDG_CACHE_HOME='" + (d / "cache").string() + "' XDG_CONFIG_HOME='" +
                          (d / "config").string() + "' '" PANORAMA_PROGRAM "' " + arguments +
                          " --lat 46.5 --lon 7.5 --tiles 9 --date 2026-06-21T12:00 2>&1";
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
  static nlohmann::json json(const Result& r) {
    // The JSON document is the output's last block (the loader may log before it).
    const auto start = r.out.find("{\n");
    return nlohmann::json::parse(start == std::string::npos ? "" : r.out.substr(start), nullptr, false);
  }

  static testsupport::TempDir* dir_;
};
testsupport::TempDir* GraphCommand::dir_ = nullptr;

TEST_F(GraphCommand, ProfileToThePeakTopsOutAtItsSummit) {
  char args[200];
  std::snprintf(args, sizeof args, "--graph profile --to 46.5,%.6f --out '%s' --json", summitLongitude(),
                out("profile.png").c_str());
  const auto r = run(args);
  ASSERT_EQ(r.status, 0) << r.out;
  const auto j = json(r);
  ASSERT_TRUE(j.is_object()) << r.out;
  ASSERT_EQ(j["samples"].size(), 100u);
  EXPECT_NEAR(j["distance_m"].get<double>(), 5000, 2 * kPixel);
  EXPECT_NEAR(j["target"]["altitude_m"].get<double>(), 1500, 20);
  EXPECT_NEAR(j["target"]["lon"].get<double>(), summitLongitude(), 1e-4);
  EXPECT_NEAR(j["samples"][0]["altitude_m"].get<double>(), 500, 1);
  EXPECT_EQ(j["samples"][0]["distance_m"].get<double>(), 0);
  EXPECT_NEAR(j["samples"][99]["distance_m"].get<double>(), j["distance_m"].get<double>(), 0.01);
  EXPECT_NEAR(j["samples"][99]["altitude_m"].get<double>(), 1500, 20);
  // Halfway the ground is still the flat floor; the last tenth climbs the cone's 50 % face.
  EXPECT_NEAR(j["samples"][49]["altitude_m"].get<double>(), 500, 1);
  EXPECT_NEAR(j["samples"][89]["altitude_m"].get<double>(), 1250, 25);
  const auto image = platform::decodeImageFile(out("profile.png"));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 900);
  EXPECT_EQ(image->height, 500);
}

TEST_F(GraphCommand, ProfileAlongAViewDirectionEndsOnTheTerrainMet) {
  // Looking east 5° up from 5 m above the floor meets the cone's face, short of the summit.
  const auto r = run("--graph profile --yaw 90 --pitch 5 --out '" + out("ray.png").string() + "' --json");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto j = json(r);
  const double distance = j["distance_m"].get<double>();
  EXPECT_GT(distance, 3000);
  EXPECT_LT(distance, 5000);
  // The ray rises tan 5° per metre: the terrain it meets lies on that line.
  EXPECT_NEAR(j["target"]["altitude_m"].get<double>(), 505 + distance * std::tan(5 * M_PI / 180), 30);
  EXPECT_TRUE(std::filesystem::exists(out("ray.png")));
}

TEST_F(GraphCommand, YearGraphGivesMoreJuneSunAndTheExportNamesTheNearestTown) {
  const auto r = run("--graph year --out '" + out("year.png").string() + "' --json");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto j = json(r);
  ASSERT_EQ(j["months"].size(), 12u);
  EXPECT_EQ(j["months"][5]["month"], 6);
  const double june = j["months"][5]["sun_hours"].get<double>(), december = j["months"][11]["sun_hours"].get<double>();
  EXPECT_GT(june, december + 4);
  double sum = 0;
  for (const auto& m : j["months"]) sum += m["sun_hours"].get<double>();
  EXPECT_NEAR(j["average_hours"].get<double>(), sum / 12, 0.01);
  const std::string text = j["export"];
  // The town lies 0.03° (3.3 km) north of the observer.
  EXPECT_EQ(text.rfind("Hours of direct sun per day over the year (computed with the relief)\n\n3.3 km from Town "
                       "(46.500 - 7.500)\n\nJanuary: ",
                       0),
            0u)
      << text;
  char june_line[40];
  std::snprintf(june_line, sizeof june_line, "\nJune: %.1f\n", june);
  EXPECT_NE(text.find(june_line), std::string::npos) << text;
  EXPECT_NE(text.find("\n\nAverage: "), std::string::npos) << text;
  EXPECT_TRUE(platform::decodeImageFile(out("year.png")).has_value());
}

TEST_F(GraphCommand, BadInputIsRefusedWithAClearMessageAndNothingWritten) {
  const std::string png = out("rejected.png").string();
  struct Case {
    std::string arguments, message;
  } cases[] = {
      {"--graph profile --to 48.5,7.5 --out '" + png + "'", "outside the covered area"},
      {"--graph profile --to 46.5,7.5 --out '" + png + "'", "observer's own position"},
      {"--graph profile --to 46.5 --out '" + png + "'", "--to takes LAT,LON"},
      {"--graph profile --out '" + png + "'", "either --to LAT,LON or --yaw"},
      {"--graph profile --to 46.5,7.6 --yaw 10 --out '" + png + "'", "either --to LAT,LON or --yaw"},
      {"--graph profile --yaw 270 --pitch 0 --out '" + png + "'", "no terrain in the direction"},
      {"--graph profile --to 46.5,7.6 --out '" + out("missing").string() + "/graph.png'", "cannot write --out"},
      {"--graph year --out '" + dir_->path().string() + "'", "cannot write --out"},
      {"--graph year", "needs --out"},
      {"--graph sky --out '" + png + "'", "--graph takes profile or year"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(png);
    const auto r = run(c.arguments);
    EXPECT_EQ(r.status, 2) << c.arguments << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.arguments << "\n" << r.out;
    EXPECT_FALSE(std::filesystem::exists(png)) << c.arguments;
  }
}

}  // namespace
