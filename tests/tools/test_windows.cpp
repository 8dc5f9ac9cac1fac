// Tiled rasters read by HTTP ranges from a loopback server: the part of a tile over the grid at
// the resolution the builder needs, the checks that refuse a tile of the wrong shape or values,
// and the fallback to the coarser model for a tile the finer one cannot give.
#include <gdal.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "fetch.h"
#include "sha256.h"
#include "source_fixture.h"
#include "source_list.h"
#include "tests/support/LoopbackFileServer.h"
#include "window_read.h"

using namespace pd;
using pd::testing::readAll;
using pd::testing::Scratch;
namespace fs = std::filesystem;

namespace {

RasterShape copernicus30() {
  RasterShape s;
  s.tileDegrees = 1;
  s.pixelsPerDegree = 3600;
  s.halfPixelOrigin = true;
  s.type = "Float32";
  s.min = -500;
  s.max = 9000;
  return s;
}

// A list of one elevation model (and its fallback) over the given tiles, read by windows.
SourceList elevationList(int south, int north, int west, int east, int perDegree, bool withFallback) {
  auto source = [&](const std::string& id, int ppd, const std::string& extra) {
    return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "licence": "L", "attribution": "A",
      "check": "raster", "window": true)" +
           extra + R"(,
      "raster": {"tileDegrees": 1, "pixelsPerDegree": )" +
           std::to_string(ppd) + R"(, "halfPixelOrigin": true, "type": "Float32", "min": -500, "max": 9000},
      "tiles": {"south": )" +
           std::to_string(south) + R"(, "north": )" + std::to_string(north) + R"(, "west": )" + std::to_string(west) +
           R"(, "east": )" + std::to_string(east) + R"(, "path": "dem/)" + id + R"(/{N}{E}.tif",
                "url": "https://origin.invalid/{N}{E}.tif"}})";
  };
  std::string json = R"({"sources": [)" + source("glo30", perDegree, "");
  if (withFallback) json += "," + source("glo90", perDegree / 3, R"(, "fallbackFor": "glo30")");
  return parseSourceList(json + "]}");
}

FetchReport quietFetch(const SourceList& list, const FetchOptions& opt, std::string* log = nullptr) {
  return fetchSources(list, opt, [&](const std::string& line) {
    if (log) *log += line + "\n";
  });
}

const FetchedFile& entry(const FetchReport& r, const std::string& path) {
  for (const auto& f : r.files)
    if (f.path == path) return f;
  throw std::runtime_error("no entry " + path);
}

double sampleAt(const std::string& file, double lat, double lon) {
  GDALDatasetH ds = GDALOpen(file.c_str(), GA_ReadOnly);
  EXPECT_NE(ds, nullptr) << file;
  if (!ds) return std::nan("");
  double gt[6];
  GDALGetGeoTransform(ds, gt);
  const int x = static_cast<int>(std::floor((lon - gt[0]) / gt[1])),
            y = static_cast<int>(std::floor((lat - gt[3]) / gt[5]));
  float v = std::nanf("");
  if (GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, x, y, 1, 1, &v, 1, 1, GDT_Float32, 0, 0) != CE_None)
    v = std::nanf("");
  GDALClose(ds);
  return v;
}

// A smooth field in metres, different at every pixel.
double field(double lat, double lon) { return 1500 + 700 * std::sin(lat * 40) * std::cos(lon * 30) + 10 * lon; }

}  // namespace

TEST(WindowPlan, ThePartOverTheGridAtTheCoarsestLevelFineEnough) {
  const RasterShape glo30 = copernicus30();
  RasterShape fine = glo30;
  fine.pixelsPerDegree = 7200;
  RasterShape classes;
  classes.tileDegrees = 3;
  classes.pixelsPerDegree = 12000;
  classes.type = "Byte";
  classes.values = {0, 10};
  classes.colourResolution = true;
  struct Case {
    const char* name;
    const RasterShape* shape;
    int south, west;
    std::vector<int> widths;
    WindowPlan want;
  };
  // The grid is 45.8-47.85 N, 5.9-10.5 E; the window reaches 0.005 degree beyond it (8 pixels of
  // the level when that is more). Its pixels are 2.05 / 6048 = 0.000339 degree high, 4.6 / 9460 =
  // 0.000486 degree wide: the level must resolve 0.000339 degree (a third of it for colours).
  const Case cases[] = {
      // Inside the grid: the whole tile at 1/3600 = 0.000278 (1/1800 = 0.000556 is too coarse).
      {"inside", &glo30, 46, 9, {3600, 1800, 900}, {true, 0, 0, 0, 3600, 3600, 1.0 / 3600, 0}},
      // South-west corner: lon 5.895 to the tile's east edge 5.99986, from pixel
      // floor((5.895 - 4.99986) * 3600) = 3222 to 3600; lat from the tile's top 46.00014 down to
      // 45.795, rows 0 to ceil((46.00014 - 45.795) * 3600) = 739.
      {"corner", &glo30, 45, 5, {3600, 1800, 900}, {true, 0, 3222, 0, 378, 739, 1.0 / 3600, 0}},
      // 1/7200 is finer than needed and 1/3600 still fine enough: the first overview, whole.
      {"overview", &fine, 46, 9, {7200, 3600, 1800}, {true, 1, 0, 0, 3600, 3600, 1.0 / 3600, 0}},
      // Colours need 0.000113 degree: 1/12000 = 0.0000833 at full resolution, not 1/6000.
      // Tile 45-48 N, 9-12 E: columns from 9 to 10.505 (18060), rows from 47.855 (1740) to 45.795
      // (ceil(2.205 * 12000) = 26460).
      {"classes", &classes, 45, 9, {36000, 18000}, {true, 0, 0, 1740, 18060, 24720, 1.0 / 12000, 0}},
      {"outside", &glo30, 48, 9, {3600, 1800}, {false, 0, 0, 0, 0, 0, 1.0 / 3600, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowPlan p = planWindow(*c.shape, c.south, c.west, c.widths);
    EXPECT_EQ(p.touches, c.want.touches);
    EXPECT_EQ(p.level, c.want.level);
    EXPECT_DOUBLE_EQ(p.cellDegrees, c.want.cellDegrees);
    if (!c.want.touches) continue;
    EXPECT_EQ(p.x0, c.want.x0);
    EXPECT_EQ(p.y0, c.want.y0);
    EXPECT_EQ(p.width, c.want.width);
    EXPECT_EQ(p.height, c.want.height);
  }
}

TEST(WindowFetch, OnlyThePartOverTheGridIsReadAndKept) {
  Scratch s;
  // N47E010: the grid covers 47-47.85 N and 10-10.5 E of it, 0.85 x 0.5 of the tile.
  const std::string tile = pd::testing::copernicusTile(s, 47, 10, 3600, field);
  testsupport::LoopbackFileServer server;
  server.put("/mirror/dem/glo30/N47E010.tif", tile);
  FetchOptions opt;
  opt.cache = s / "cache";
  opt.mirror = server.baseUrl() + "/mirror";
  std::vector<std::string> progress;
  opt.progressLine = [&](const std::string& line) { progress.push_back(line); };
  FetchReport r = quietFetch(elevationList(47, 47, 10, 10, 3600, false), opt);
  ASSERT_TRUE(r.ok()) << fetchReportJson(r);
  const FetchedFile& f = entry(r, "dem/glo30/N47E010.tif");
  EXPECT_EQ(f.status, FetchStatus::kDownloaded);
  EXPECT_EQ(f.trust, "first use");
  // The window is what the list's tile holds at those points, and nothing beyond 0.005° of the grid.
  const std::string kept = s / "cache/dem/glo30/N47E010.tif";
  for (auto [lat, lon] : {std::pair{47.5, 10.2}, {47.84, 10.01}, {47.001, 10.49}})
    EXPECT_NEAR(sampleAt(kept, lat, lon), field(std::round(lat * 3600) / 3600, std::round(lon * 3600) / 3600), 1e-3)
        << lat << " " << lon;
  GDALDatasetH ds = GDALOpen(kept.c_str(), GA_ReadOnly);
  ASSERT_NE(ds, nullptr);
  double gt[6];
  GDALGetGeoTransform(ds, gt);
  EXPECT_NEAR(gt[0] + GDALGetRasterXSize(ds) * gt[1], 10.505, 1.0 / 3600);
  EXPECT_NEAR(gt[3] + GDALGetRasterYSize(ds) * gt[5], 47.0 + 0.5 / 3600, 1e-9);  // the tile's own south edge
  EXPECT_NEAR(gt[3], 47.855, 1.0 / 3600);
  GDALClose(ds);
  // Less than half the file went over the wire: the blocks of the window (0.86 x 0.51 of the tile).
  EXPECT_LT(server.bytesSent("/mirror/dem/glo30/N47E010.tif"), static_cast<long long>(tile.size()) * 6 / 10);
  EXPECT_GT(f.bytes, 0);
  EXPECT_LE(f.bytes, server.bytesSent("/mirror/dem/glo30/N47E010.tif"));
  ASSERT_FALSE(progress.empty());
  EXPECT_NE(progress.back().find("1 of 1 files"), std::string::npos) << progress.back();
  EXPECT_EQ(readAll(s / "cache/pins.sha256"), sha256File(kept) + "  dem/glo30/N47E010.tif\n");
}

TEST(WindowFetch, AnOverviewServesWhenTheTileIsFinerThanTheGrid) {
  Scratch s;
  // A model of 6000 pixels a degree: its first overview (3000, 0.000333 degree) resolves the grid already.
  const std::string tile =
      pd::testing::copernicusTile(s, 46, 9, 6000, [](double lat, double lon) { return 1000 + 100 * (lat - lon); });
  testsupport::LoopbackFileServer server;
  server.put("/mirror/dem/glo30/N46E009.tif", tile);
  FetchOptions opt;
  opt.cache = s / "cache";
  opt.mirror = server.baseUrl() + "/mirror";
  FetchReport r = quietFetch(elevationList(46, 46, 9, 9, 6000, false), opt);
  ASSERT_TRUE(r.ok()) << fetchReportJson(r);
  GDALDatasetH ds = GDALOpen((s / "cache/dem/glo30/N46E009.tif").c_str(), GA_ReadOnly);
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(GDALGetRasterXSize(ds), 3000);
  GDALClose(ds);
  // The overview is a quarter of the full resolution's pixels: well under half of the file.
  EXPECT_LT(server.bytesSent("/mirror/dem/glo30/N46E009.tif"), static_cast<long long>(tile.size()) / 2);
}

TEST(WindowFetch, ATileOfAnotherShapeOrImplausibleValuesIsRefused) {
  struct Case {
    const char* name;
    int perDegree;  // of the tile served; the list expects 1200
    double shiftDegrees;
    double spike;  // a height put at one pixel
    const char* reason;
  };
  const Case cases[] = {
      {"another size", 1201, 0, 1000, "1201 x 1201 pixels, not 1200 x 1200"},
      {"shifted", 1200, 0.01, 1000, "georeference is not that of the tile N46E009"},
      {"a height of 12 km", 1200, 0, 12000, "holds the value 12000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    const double cell = 1.0 / c.perDegree;
    const double gt[6] = {9 - cell / 2 + c.shiftDegrees, cell, 0, 47 + cell / 2, 0, -cell};
    const std::string served = pd::testing::cogOf(s, c.perDegree, c.perDegree, gt, GDT_Float32, [&](int x, int y) {
      return x == c.perDegree / 2 && y == c.perDegree / 2 ? c.spike : 1000.0;
    });
    testsupport::LoopbackFileServer server;
    server.put("/mirror/dem/glo30/N46E009.tif", served);
    FetchOptions opt;
    opt.cache = s / "cache";
    opt.mirror = server.baseUrl() + "/mirror";
    std::string log;
    FetchReport r = quietFetch(elevationList(46, 46, 9, 9, 1200, false), opt, &log);
    EXPECT_FALSE(r.ok());
    const FetchedFile& f = entry(r, "dem/glo30/N46E009.tif");
    EXPECT_EQ(f.status, FetchStatus::kRefused);
    EXPECT_NE(f.message.find(c.reason), std::string::npos) << f.message;
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    EXPECT_TRUE(pd::testing::filesUnder(s / "cache").empty()) << pd::testing::filesUnder(s / "cache")[0];
  }
}

TEST(WindowFetch, ATileTheFinerModelCannotGiveComesFromTheFallback) {
  Scratch s;
  testsupport::LoopbackFileServer server;
  // GLO-30 has N46E009 but not N46E008; GLO-90 has both.
  server.put("/mirror/dem/glo30/N46E009.tif", pd::testing::copernicusTile(s, 46, 9, 1200, field));
  server.put("/mirror/dem/glo90/N46E008.tif", pd::testing::copernicusTile(s, 46, 8, 400, field));
  server.put("/mirror/dem/glo90/N46E009.tif", pd::testing::copernicusTile(s, 46, 9, 400, field));
  FetchOptions opt;
  opt.cache = s / "cache";
  opt.mirror = server.baseUrl() + "/mirror";
  std::string log;
  FetchReport r = quietFetch(elevationList(46, 46, 8, 9, 1200, true), opt, &log);
  EXPECT_TRUE(r.ok()) << fetchReportJson(r);
  EXPECT_EQ(entry(r, "dem/glo30/N46E008.tif").status, FetchStatus::kFailed);
  EXPECT_EQ(entry(r, "dem/glo30/N46E008.tif").replacedBy, "dem/glo90/N46E008.tif");
  EXPECT_EQ(entry(r, "dem/glo90/N46E008.tif").status, FetchStatus::kDownloaded);
  EXPECT_EQ(server.requests("/mirror/dem/glo90/N46E009.tif"), 0);  // not needed
  EXPECT_EQ(pd::testing::filesUnder(s / "cache"),
            (std::vector<std::string>{"dem/glo30/N46E009.tif", "dem/glo90/N46E008.tif", "pins.sha256"}));
  EXPECT_EQ(log.find("fetch: missing"), std::string::npos) << log;
}
