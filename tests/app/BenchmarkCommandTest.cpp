// `panorama --snapshot … --benchmark N [--benchmark-turn DEGREES]` on a small generated terrain:
// the frame figures as one JSON line, and the picture afterwards as if no frame had been drawn
// before it, however far the view turned (with its whole depth blur).
#ifdef PANORAMA_PROGRAM
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "terrain/TileGrid.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TileFixture.h"

namespace {

namespace fs = std::filesystem;

std::string fileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BenchmarkCommand, PrintsTheFrameFiguresAndLeavesThePictureAsAskedAfterTurning) {
  testsupport::TempDir dir;
  const fs::path resources = dir.path() / "resources";
  fs::create_directories(resources);
  // A peak of 2200 m 3.9 km north of the observer (46.5° N 7.5° E) on 700 m ground, and the
  // observer on a 30 m knoll.
  const double gridX = (7.5 - terrain::kMinLongitude) / terrain::kMapWidth * terrain::kColumns * terrain::kTileWidth;
  const auto gridY = [](double latitude) {
    return (terrain::kMaxLatitude - latitude) / terrain::kMapHeight * terrain::kRows * terrain::kTileHeight;
  };
  const double peakY = gridY(46.535), observerY = gridY(46.5);
  testsupport::writeTerrainAround(resources, 46.5f, 7.5f, 9, [=](double x, double y) {
    const double d = std::hypot(x - gridX, y - peakY);
    const double o2 = (x - gridX) * (x - gridX) + (y - observerY) * (y - observerY);
    return 700 + std::max(0.0, 1500 - 37 * d) + 30 * std::exp(-o2 / (2 * 10.0 * 10.0));
  });
  rendertest::writeWindowResources(resources);
  const auto run = [&](const std::string& arguments) {
    return testsupport::runShell(testsupport::programEnvironment(dir.path(), resources) +
                                 "'" PANORAMA_PROGRAM
                                 "' --lat 46.5 --lon 7.5 --tiles 9 --date 2026-07-01T12:00 --mode real --width 320 "
                                 "--height 180 --no-labels --yaw 0 --pitch 12 " +
                                 arguments);
  };
  // The first start chooses the graphics for the machine; the later ones keep the effects on.
  ASSERT_EQ(run("--snapshot " + (dir.path() / "first.png").string()).status, 0);
  // The same number of frames before the picture, without turning: the picture is the same
  // whether the benchmark turned or not.
  const fs::path stillPicture = dir.path() / "still.png";
  const auto still = run("--snapshot " + stillPicture.string() + " --benchmark 5");
  ASSERT_EQ(still.status, 0) << still.out;
  // The later starts have the depth blur on; on the software renderer the frames drawn while
  // turning (all but the first, which looks where the view already does) go without it, and with
  // the scene at the reduced resolution.
  struct Case {
    const char* what;
    std::string arguments;
    int withoutBlur, reduced;
  };
  const Case cases[] = {
      {"still", "", 0, 0},
      {"turning 75° a frame", "--benchmark-turn 75", 4, 4},
      {"turning back 130° a frame", "--benchmark-turn -130", 4, 4},
  };
  for (const Case& c : cases) {
    const fs::path picture = dir.path() / "benchmark.png";
    fs::remove(picture);
    const auto r = run("--snapshot " + picture.string() + " --benchmark 5 " + c.arguments);
    ASSERT_EQ(r.status, 0) << c.what << "\n" << r.out;
    ASSERT_EQ(r.jsonLines.size(), 1u) << c.what << "\n" << r.out;
    const nlohmann::json& figures = r.jsonLines[0];
    EXPECT_EQ(figures["frames"], 5) << c.what;
    EXPECT_GT(figures["ms_per_frame"].get<double>(), 0) << c.what;
    EXPECT_GT(figures["triangles_per_frame"].get<long>(), 0) << c.what;
    EXPECT_GT(figures["terrain_draws_per_frame"].get<long>(), 0) << c.what;
    EXPECT_EQ(figures["frames_without_blur"], c.withoutBlur) << c.what;
    EXPECT_EQ(figures["frames_reduced"], c.reduced) << c.what;
    for (const char* pass : {"background", "terrain", "final"})
      EXPECT_GT(figures["passes_ms"][pass].get<double>(), 0) << c.what << ": " << pass;
    EXPECT_TRUE(fileBytes(picture) == fileBytes(stillPicture)) << c.what << ": the picture changed";
  }
}

}  // namespace
#endif
