// The whole chain on a user's machine: sources fetched from a mirror and checked, the resource
// set built from them, and the viewer's own readers taking what was built.
#include <gdal.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>

#include "build.h"
#include "fetch.h"
#include "grid.h"
#include "places/CatalogueRecord.h"
#include "platform/Paths.h"
#include "sha256.h"
#include "source_fixture.h"
#include "source_list.h"
#include "terrain/HeightMap.h"
#include "terrain/TileGrid.h"
#include "tests/support/LoopbackFileServer.h"

using namespace pd;
using pd::testing::readAll;
using pd::testing::Scratch;
namespace fs = std::filesystem;

namespace {

// A cone 3000 m high on a 500 m plain, its top on the post of 46.5 N 9.5 E, 0.25° in radius.
constexpr double kTopLat = 46.5, kTopLon = 9.5;
double coneMetres(double lat, double lon) {
  double d = std::hypot(lat - kTopLat, lon - kTopLon) / 0.25;
  return 500 + 3000 * std::max(0.0, 1 - d);
}
std::string coneTile() {
  return pd::testing::srtmTile(
      [](int r, int c) { return static_cast<int>(std::lround(coneMetres(47.0 - r / 1200.0, 9.0 + c / 1200.0))); });
}

// The catalogue has the summit a few hundred metres off the measured top, under a second name
// too (an entry without a surveyed height at the same point).
const char* kPeakRow =
    "9000001\tTesthorn\tTesthorn\t\t46.50300\t9.49700\tT\tPK\tCH\t\tGR\t\t\t\t0\t3500\t3480\tEurope/Zurich\t2024-01-"
    "01\n"
    "9000002\tCorno di Prova\tCorno di Prova\t\t46.50300\t9.49700\tT\tPK\tCH\t\tGR\t\t\t\t0\t\t3480\tEurope/"
    "Zurich\t2024-01-01\n";

SourceList chainList(const std::string& geonames, const std::string& tile) {
  std::string json = R"({"sources": [
    {"id": "geonames", "name": "GeoNames, Switzerland", "licence": "CC BY 4.0", "attribution": "GeoNames",
     "files": [{"path": "places/CH.zip", "url": "http://127.0.0.1:1/CH.zip", "sha256": ")" +
                     sha256Text(geonames) + R"("}]},
    {"id": "srtm3", "name": "SRTM tiles", "licence": "public domain", "attribution": "NASA/USGS",
     "files": [{"path": "dem/N46E009.hgt", "url": "http://127.0.0.1:1/N46E009.hgt.zip", "member": "N46E009.hgt",
                "sha256": ")" +
                     sha256Text(tile) + R"("}]}]})";
  return parseSourceList(json);
}

int heightTilesIn(const std::string& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (std::regex_match(e.path().filename().string(), std::regex("[0-9]+h\\.png"))) ++n;
  return n;
}

}  // namespace

TEST(WholeChain, MirrorFetchBuildAndTheViewerReadsTheTerrainAndPlaces) {
  GDALAllRegister();
  Scratch s;
  const std::string tile = coneTile();
  const std::string geonames = pd::testing::zipOf(s, {{"CH.txt", kPeakRow}});
  testsupport::LoopbackFileServer server;
  server.put("/mirror/places/CH.zip", geonames);
  server.put("/mirror/dem/N46E009.hgt", tile);

  FetchOptions fetch;
  fetch.cache = s / "cache";
  fetch.mirror = server.baseUrl() + "/mirror/";
  FetchReport fetched = fetchSources(chainList(geonames, tile), fetch, [](const std::string&) {});
  ASSERT_TRUE(fetched.ok()) << fetchReportJson(fetched);
  EXPECT_EQ(fetched.downloads, 2);

  // Only the 3 × 3 tiles around the summit, from the cache alone.
  BuildOptions build;
  build.out = s / "out";
  build.cache = fetch.cache;
  build.npm = s / "no-npm";
  build.marble = s / "no-marble";
  build.threads = 2;
  build.aroundLat = kTopLat;
  build.aroundLon = kTopLon;
  build.aroundTiles = 3;
  ASSERT_EQ(runBuild(build), 0);
  EXPECT_EQ(heightTilesIn(build.out), 9 + 1);  // the window and the tile outside the grid
  EXPECT_TRUE(fs::exists(build.out + "/swiss_map.png"));
  std::string attribution = readAll(build.out + "/ATTRIBUTION");
  EXPECT_NE(attribution.find("SRTM3 tile N46E009"), std::string::npos) << attribution;
  EXPECT_NE(attribution.find("GeoNames"), std::string::npos) << attribution;

  // The viewer's height field over the built tiles has the measured cone.
  platform::Resources::setSearchPath({build.out});
  terrain::HeightMapSettings settings;
  settings.neighboorsImagesNumber = 9;
  terrain::HeightMap map(9, settings);
  map.computeHeightMap(kTopLat, kTopLon, terrain::neighbourTiles(terrain::lookForIndex(kTopLat, kTopLon), 9));
  struct Probe {
    double lat, lon;
  } probes[] = {
      {kTopLat, kTopLon}, {kTopLat, kTopLon + 0.1}, {kTopLat - 0.06, kTopLon}, {kTopLat + 0.05, kTopLon - 0.05}};
  for (auto p : probes)
    EXPECT_NEAR(map.returnElevation(p.lat, p.lon), coneMetres(p.lat, p.lon), 25.0) << p.lat << " " << p.lon;
  platform::Resources::resetSearchPath();

  // The summit's catalogue line, moved onto the measured top; the second entry at that point is
  // one of its names; its prominence is the cone's 3000 m over the plain that reaches the edge.
  std::istringstream peaks(readAll(build.out + "/peakCoord.txt"));
  std::string line;
  int found = 0;
  while (std::getline(peaks, line)) {
    ++found;
    places::PlaceRecord r = places::parsePlaceRecord(line);
    EXPECT_EQ(r.name, "Testhorn");
    EXPECT_NEAR(r.latitude, kTopLat, 0.0005);
    EXPECT_NEAR(r.longitude, kTopLon, 0.0005);
    EXPECT_NEAR(r.prominence, 3000, 30);
    EXPECT_EQ(places::recordAlternateNames(line), std::vector<std::string>{"Corno di Prova"});
  }
  EXPECT_EQ(found, 1) << readAll(build.out + "/peakCoord.txt");

  // A second build with the same sources writes nothing again.
  const std::string summitTile = build.out + "/" + std::to_string(tileNumber(kTopLat, kTopLon)) + "h.png";
  auto stamp = fs::last_write_time(summitTile);
  ASSERT_EQ(runBuild(build), 0);
  EXPECT_EQ(fs::last_write_time(summitTile), stamp);

  // The dump damaged afterwards stops every build, not only the first, and the good build's
  // catalogues and stamp stay; with the dump mended the build has nothing to do again.
  const std::string dump = fetch.cache + "/places/CH.zip";
  const std::string peaksBefore = readAll(build.out + "/peakCoord.txt"),
                    stampBefore = readAll(build.out + "/.stamps/terrain");
  pd::testing::writeAll(dump, geonames.substr(0, geonames.size() / 2));
  for (int run = 1; run <= 2; ++run) {
    ::testing::internal::CaptureStderr();
    int status = runBuild(build);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1) << "run " << run << ": " << said;
    EXPECT_NE(said.find("error: " + dump + ": is not a zip archive, or it is truncated"), std::string::npos) << said;
  }
  EXPECT_EQ(readAll(build.out + "/peakCoord.txt"), peaksBefore);
  EXPECT_EQ(readAll(build.out + "/.stamps/terrain"), stampBefore);
  pd::testing::writeAll(dump, geonames);
  ASSERT_EQ(runBuild(build), 0);
  EXPECT_EQ(fs::last_write_time(summitTile), stamp);
}

TEST(WholeChain, ATileWindowOutsideTheGridOrOfEvenSideIsRefused) {
  struct Case {
    double lat, lon;
    int tiles;
  } cases[] = {{46.5, 9.5, 2}, {46.5, 9.5, -3}, {44.0, 9.5, 3}, {46.5, 11.0, 1}};
  Scratch s;
  for (auto c : cases) {
    BuildOptions build;
    build.out = s / "out";
    build.aroundLat = c.lat;
    build.aroundLon = c.lon;
    build.aroundTiles = c.tiles;
    EXPECT_FALSE(checkTileWindow(build).empty()) << c.lat << " " << c.lon << " " << c.tiles;
    EXPECT_EQ(runBuild(build), 2);
    EXPECT_FALSE(fs::exists(s / "out/ATTRIBUTION"));
  }
  BuildOptions whole;
  EXPECT_EQ(gridTilesToWrite(whole).size(), static_cast<size_t>(kCols * kRows));
  BuildOptions corner;
  corner.aroundLat = 45.81;
  corner.aroundLon = 5.91;
  corner.aroundTiles = 3;
  EXPECT_EQ(gridTilesToWrite(corner), (std::vector<int>{1, 2, 45, 46}));  // clipped at the grid's south-west
}
