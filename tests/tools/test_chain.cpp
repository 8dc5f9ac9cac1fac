// The whole chain on a user's machine: sources fetched from a mirror and checked, the resource
// set built from them, and the viewer's own readers taking what was built.
#include <gdal.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

#include "build.h"
#include "fetch.h"
#include "grid.h"
#include "places/CatalogueRecord.h"
#include "platform/Paths.h"
#include "sha256.h"
#include "source_fixture.h"
#include "source_folders.h"
#include "source_list.h"
#include "terrain/ColorMap.h"
#include "terrain/HeightMap.h"
#include "terrain/TileGrid.h"
#include "tests/support/LoopbackFileServer.h"
#include "tests/support/ProgramRun.h"

using namespace pd;
using pd::testing::readAll;
using pd::testing::Scratch;
using pd::testing::writeAll;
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

namespace {

// The team's measured SRTM tile N46E009 when its copy is beside the repository (or named by
// PANORAMA_SHARED_DATA), else a tile of generated relief written to `scratch`.
std::string measuredTile(const Scratch& scratch) {
  const char* named = std::getenv("PANORAMA_SHARED_DATA");
  const std::string shared =
      named && *named ? named : pd::defaultSharedDir(std::string(PANORAMA_TEST_SOURCE_DIR) + "/tools");
  if (!shared.empty() && fs::exists(shared + "/dem/N46E009.hgt")) return shared + "/dem/N46E009.hgt";
  const std::string file = scratch / "N46E009.hgt";
  pd::testing::writeAll(file, pd::testing::srtmTile([](int r, int c) {
                          return static_cast<int>(std::lround(1800 + 900 * std::sin(r / 37.0) * std::cos(c / 53.0) +
                                                              150 * std::sin(r / 6.0 + c / 9.0)));
                        }));
  return file;
}

// The measured land cover of the fixture around 46.5 N 9.5 E, in bands and halves far wider than
// a colour pixel: snow and ice to the north, water to the south, and between them forest to the
// west, grass in the middle, buildings to the east.
int fixtureClass(double lat, double lon) {
  if (lat > 46.56) return 70;
  if (lat < 46.44) return 80;
  if (lon < 9.44) return 10;
  if (lon > 9.56) return 50;
  return 30;
}

// The sources of a user's first fetch, served by a mirror: a Copernicus tile, a WorldCover tile
// and the dumps of Switzerland and Italy (each taken on first use).
SourceList copernicusChainList() {
  return parseSourceList(R"({"sources": [
    {"id": "glo30", "name": "Copernicus DEM GLO-30", "licence": "L", "attribution": "A", "check": "raster",
     "window": true, "raster": {"tileDegrees": 1, "pixelsPerDegree": 3600, "halfPixelOrigin": true,
                                "type": "Float32", "min": -500, "max": 9000},
     "tiles": {"south": 46, "north": 46, "west": 9, "east": 9, "path": "dem/glo30/{N}{E}.tif",
               "url": "https://origin.invalid/{N}{E}.tif"}},
    {"id": "worldcover", "name": "ESA WorldCover 2021", "licence": "CC BY 4.0", "attribution": "A", "check": "raster",
     "window": true, "raster": {"tileDegrees": 3, "pixelsPerDegree": 1200, "type": "Byte",
                                "values": [0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 100], "sampling": "colour"},
     "tiles": {"south": 45, "north": 45, "west": 9, "east": 9, "step": 3, "path": "landcover/{N}{E}.tif",
               "url": "https://origin.invalid/{N}{E}.tif"}},
    {"id": "geonames-ch", "name": "GeoNames, Switzerland", "licence": "CC BY 4.0", "attribution": "G",
     "check": "geonames", "country": "CH", "minRows": 1,
     "files": [{"path": "places/CH.zip", "url": "https://origin.invalid/CH.zip"}]},
    {"id": "geonames-it", "name": "GeoNames, Italy", "licence": "CC BY 4.0", "attribution": "G",
     "check": "geonames", "country": "IT", "minRows": 1,
     "files": [{"path": "places/IT.zip", "url": "https://origin.invalid/IT.zip"}]}]})");
}

// The colour of a point in the viewer's colour texture of the 3 x 3 tiles of `map` around the
// summit (one texture a tile), as the loading pipeline assembles it.
std::array<int, 3> viewerColour(terrain::HeightMap& map, double lat, double lon) {
  terrain::ColorMap colours(map);
  const terrain::TileIndex centre = terrain::lookForIndex(static_cast<float>(kTopLat), static_cast<float>(kTopLon));
  const int tx = tileColumn(lon), ty = tileRow(lat);
  // Texture k covers the tile in the (k / 3)-th row from the north and the (k % 3)-th column from the west.
  const int k = (centre.y + 1 - ty) * 3 + (tx - (centre.x - 1));
  for (int i = 0; i <= k; ++i) colours.computeColorMap(i, terrain::ColorSwitches{});
  const int x = static_cast<int>((gridX(lon) - tileLeft(tx)) * 3), y = static_cast<int>((gridY(lat) - tileTop(ty)) * 3);
  const uint8_t* p = &colours.cpixels[(static_cast<size_t>(y) * colours.widthC + x) * 4];
  return {p[0], p[1], p[2]};
}

}  // namespace

TEST(WholeChain, CopernicusWorldCoverAndTheNeighboursDumpsFromAMirrorToTheViewer) {
  GDALAllRegister();
  Scratch s;
  // A Copernicus-shaped tile made from a measured SRTM tile, bilinear between its posts.
  const pd::testing::SrtmPosts posts(measuredTile(s), 46, 9);
  testsupport::LoopbackFileServer server;
  server.put("/mirror/dem/glo30/N46E009.tif", pd::testing::copernicusTile(s, 46, 9, 3600, [&](double lat, double lon) {
               const double h = posts.at(std::min(lat, 46.99999), std::max(lon, 9.0));
               return std::isnan(h) ? 0.0 : h;
             }));
  const double cell = 1.0 / 1200;
  const double frame[6] = {9, cell, 0, 48, 0, -cell};
  server.put("/mirror/landcover/N45E009.tif", pd::testing::cogOf(s, 3600, 3600, frame, GDT_Byte, [&](int c, int r) {
               return fixtureClass(48 - (r + 0.5) * cell, 9 + (c + 0.5) * cell);
             }));
  server.put("/mirror/places/CH.zip", pd::testing::zipOf(s, {{"CH.txt", kPeakRow}}));
  server.put("/mirror/places/IT.zip",
             pd::testing::zipOf(s, {{"IT.txt", pd::testing::geoNamesRow(9000002, "Cima di Prova", "Pizzo di Prova",
                                                                        46.42, 9.62, "T", "PK", "IT", 3100)}}));
  FetchOptions fetch;
  fetch.cache = s / "cache";
  fetch.mirror = server.baseUrl() + "/mirror";
  FetchReport fetched = fetchSources(copernicusChainList(), fetch, [](const std::string&) {});
  ASSERT_TRUE(fetched.ok()) << fetchReportJson(fetched);
  for (const auto& f : fetched.files) EXPECT_EQ(f.trust, "first use") << f.path;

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
  const std::string attribution = readAll(build.out + "/ATTRIBUTION");
  for (const char* notice : {"Copernicus DEM GLO-30 (1 tile)", "WorldDEM-30", "ESA WorldCover project 2021",
                             "the dumps of Switzerland, Italy"})
    EXPECT_NE(attribution.find(notice), std::string::npos) << notice << " in:\n" << attribution;

  // The viewer's height field over the built tiles against the team's posts it came from: every
  // post of the block 0.03 degree inside the tile's edges.
  platform::Resources::setSearchPath({build.out});
  terrain::HeightMapSettings settings;
  settings.neighboorsImagesNumber = 9;
  terrain::HeightMap map(9, settings);
  map.computeHeightMap(kTopLat, kTopLon, terrain::neighbourTiles(terrain::lookForIndex(kTopLat, kTopLon), 9));
  std::vector<double> differences;
  for (int r = 0; r <= 1200; r += 2)
    for (int c = 0; c <= 1200; c += 2) {
      const double lat = 47 - r * cell, lon = 9 + c * cell;
      if (std::fabs(lat - kTopLat) > 0.1 || std::fabs(lon - kTopLon) > 0.15) continue;  // inside the 3 x 3 tiles
      differences.push_back(
          std::fabs(map.returnElevation(static_cast<float>(lat), static_cast<float>(lon)) - posts.post(r, c)));
    }
  ASSERT_GT(differences.size(), 10000u);
  std::nth_element(differences.begin(), differences.begin() + differences.size() / 2, differences.end());
  EXPECT_LT(differences[differences.size() / 2], 1.0) << differences.size() << " posts";

  // The colours by measured class, in the texture the viewer assembles.
  struct Probe {
    double lat, lon;
    const char* what;
    std::function<bool(int r, int g, int b)> looks;
  } probes[] = {
      {46.60, 9.50, "snow and ice: bright, bluish white",
       [](int r, int g, int b) {
         return std::min({r, g, b}) > 140 && b >= r;
       }},
      {46.40, 9.50, "water: blue over red and green", [](int r, int g, int b) { return b > r + 20 && b > g; }},
      {46.50, 9.40, "forest: dark green", [](int r, int g, int b) { return g > r && g > b && r + g + b < 330; }},
      {46.50, 9.60, "buildings: grey to red-brown, not green", [](int r, int g, int b) { return r >= g && r > b; }},
  };
  for (const auto& p : probes) {
    auto [r, g, b] = viewerColour(map, p.lat, p.lon);
    EXPECT_TRUE(p.looks(r, g, b)) << p.what << ": " << r << "," << g << "," << b;
  }
  platform::Resources::resetSearchPath();

  // The Italian peak beside the Swiss one, in the viewer's catalogue reader.
  std::istringstream peaks(readAll(build.out + "/peakCoord.txt"));
  std::vector<std::string> names;
  for (std::string line; std::getline(peaks, line);) names.push_back(places::parsePlaceRecord(line).name);
  EXPECT_NE(std::find(names.begin(), names.end(), "Cima di Prova"), names.end())
      << readAll(build.out + "/peakCoord.txt");
  EXPECT_NE(std::find(names.begin(), names.end(), "Testhorn"), names.end());

#ifdef PANORAMA_PROGRAM
  // The program's search over the built set finds the Italian peak by the other name its dump
  // gives it, in another case, and says which name matched. (The set was built without the sky's
  // sources; the search reads the sky catalogues too, so empty ones stand beside it.)
  for (const char* sky : {"starCoord.txt", "constellationCoord.txt"}) pd::testing::writeAll(s / "sky/" + sky, "");
  const testsupport::ProgramOutput searched =
      testsupport::runShell(testsupport::programEnvironment(s / "home", build.out + ":" + s / "sky") +
                            "'" PANORAMA_PROGRAM "' --search 'PIZZO DI PROVA' --json");
  ASSERT_EQ(searched.status, 0) << searched.out;
  const auto results =
      nlohmann::json::parse(searched.out.substr(std::min(searched.out.find('{'), searched.out.size())), nullptr, false);
  ASSERT_TRUE(results.is_object()) << searched.out;
  bool byAlternate = false;
  for (const auto& r : results["results"])
    byAlternate |= r.value("name", "") == "Cima di Prova" && r.value("alternate_name", "") == "Pizzo di Prova" &&
                   r.value("kind", "") == "peak";
  EXPECT_TRUE(byAlternate) << searched.out;
#endif
}
