// panorama-data fetch against a local HTTP server: downloads, checks, unpacks, resumes, and
// leaves nothing behind when a download fails; the build then finds what it fetched.
#include <cpl_vsi.h>
#include <gdal.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "build.h"
#include "fetch.h"
#include "fetch_progress.h"
#include "grid.h"
#include "places.h"
#include "sha256.h"
#include "source_fixture.h"
#include "source_folders.h"
#include "source_list.h"
#include "sources.h"
#include "tests/support/LoopbackFileServer.h"

using namespace pd;
namespace fs = std::filesystem;
using Fault = testsupport::LoopbackFileServer::Fault;

namespace {

using pd::testing::filesUnder;
using pd::testing::readAll;
using pd::testing::Scratch;
using pd::testing::srtmTile;
using pd::testing::writeAll;
using pd::testing::zipOf;

// A tile whose post (row r from the north, column c) stands at 500 + 2r + c metres.
std::string rampTile() {
  return srtmTile([](int r, int c) { return 500 + 2 * r + c; });
}

const char* kGeoNamesRow =
    "2657928\tZermatt\tZermatt\t\t46.02126\t7.74912\tP\tPPL\tCH\t\tVS\t2300\t\t\t5643\t\t1608\tEurope/"
    "Zurich\t2024-01-01\n";

struct Fixture {
  std::string tile = rampTile();
  std::string grd = "NCOLS 3\nNROWS 2\n", gri = std::string(12, '\x01');
  std::string geonames;
  std::string tileZip, gridZip;
  explicit Fixture(const Scratch& s) {
    geonames = zipOf(s, {{"CH.txt", kGeoNamesRow}});
    tileZip = zipOf(s, {{"N46E009.hgt", tile}});
    gridZip = zipOf(s, {{"CHE_msk_alt.grd", grd}, {"CHE_msk_alt.gri", gri}});
  }
  // The list as the repository keeps it, with this fixture's hashes and the server's origins.
  SourceList list(const std::string& origin, bool pinTile = true) const {
    std::string json = R"({"sources": [
      {"id": "geonames", "name": "GeoNames, Switzerland", "licence": "CC BY 4.0", "attribution": "GeoNames",
       "files": [{"path": "places/CH.zip", "url": "ORIGIN/export/CH.zip", "sha256": "GEO"}]},
      {"id": "swiss-grid", "name": "Swiss grid", "licence": "free", "attribution": "DIVA-GIS",
       "files": [{"path": "dem/CHE_msk_alt.grd", "url": "ORIGIN/diva/CHE_msk_alt.zip", "member": "CHE_msk_alt.grd", "sha256": "GRD"},
                 {"path": "dem/CHE_msk_alt.gri", "url": "ORIGIN/diva/CHE_msk_alt.zip", "member": "CHE_msk_alt.gri", "sha256": "GRI"}]},
      {"id": "srtm3", "name": "SRTM tiles", "licence": "public domain", "attribution": "NASA/USGS",
       "files": [{"path": "dem/N46E009.hgt", "url": "ORIGIN/srtm/N46E009.hgt.zip", "member": "N46E009.hgt", "sha256": "TILE"}]}]})";
    auto put = [&](const std::string& key, const std::string& value) {
      for (size_t at; (at = json.find(key)) != std::string::npos;) json.replace(at, key.size(), value);
    };
    put("ORIGIN", origin);
    put("GEO", sha256Text(geonames));
    put("GRD", sha256Text(grd));
    put("GRI", sha256Text(gri));
    put("TILE", pinTile ? sha256Text(tile) : "");
    return parseSourceList(json);
  }
  void serveMirror(testsupport::LoopbackFileServer& server, Fault tileFault = Fault::kNone) const {
    server.put("/mirror/places/CH.zip", geonames);
    server.put("/mirror/dem/CHE_msk_alt.grd", grd);
    server.put("/mirror/dem/CHE_msk_alt.gri", gri);
    server.put("/mirror/dem/N46E009.hgt", tile, tileFault);
  }
};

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

}  // namespace

TEST(Fetch, MirrorDownloadsVerifiesAndTheBuildReadsTheCache) {
  GDALAllRegister();
  Scratch s;
  Fixture fx(s);
  testsupport::LoopbackFileServer server;
  fx.serveMirror(server);
  FetchOptions opt;
  opt.cache = s / "cache";
  opt.mirror = server.baseUrl() + "/mirror/";
  FetchReport first = quietFetch(fx.list("http://127.0.0.1:1"), opt);
  ASSERT_TRUE(first.ok()) << fetchReportJson(first);
  EXPECT_EQ(first.downloads, 4);
  for (const auto& f : first.files) EXPECT_EQ(f.status, FetchStatus::kDownloaded) << f.path;
  EXPECT_EQ(readAll(s / "cache/dem/N46E009.hgt"), fx.tile);
  EXPECT_EQ(readAll(s / "cache/places/CH.zip"), fx.geonames);
  EXPECT_EQ(filesUnder(s / "cache"), (std::vector<std::string>{"dem/CHE_msk_alt.grd", "dem/CHE_msk_alt.gri",
                                                               "dem/N46E009.hgt", "places/CH.zip"}));

  // Everything present and good: no request at all.
  int before = server.requests();
  FetchReport second = quietFetch(fx.list("http://127.0.0.1:1"), opt);
  EXPECT_TRUE(second.ok());
  EXPECT_EQ(second.downloads, 0);
  EXPECT_EQ(server.requests(), before);
  for (const auto& f : second.files) EXPECT_EQ(f.status, FetchStatus::kPresent) << f.path;

  // The build takes the fetched files from the cache and reads them.
  BuildOptions build;
  build.cache = opt.cache;
  Sources src = discoverSources(build);
  ASSERT_EQ(src.hgt.size(), 1u);
  EXPECT_EQ(src.hgt[0], s / "cache/dem/N46E009.hgt");
  EXPECT_EQ(src.swissGrid, s / "cache/dem/CHE_msk_alt.grd");
  ASSERT_EQ(src.geonames, s / "cache/places/CH.zip");
  VSILFILE* f = VSIFOpenL(src.geonamesText.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string text(1000, '\0');
  text.resize(VSIFReadL(text.data(), 1, text.size(), f));
  VSIFCloseL(f);
  auto rows = parseGeoNames(text);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "Zermatt");
  EXPECT_NE(usedSourcesText(src).find("SRTM N46E009 <- " + src.hgt[0] + " (cache)"), std::string::npos);
  EXPECT_NE(attributionText(src).find("SRTM3 tile N46E009."), std::string::npos);
  // The elevation reader takes the fetched tile for what it is: 46-47 N, 9-10 E, post (600, 600)
  // at 46.5 N 9.5 E.
  GDALDatasetH tile = GDALOpen(src.hgt[0].c_str(), GA_ReadOnly);
  ASSERT_NE(tile, nullptr);
  double frame[6];
  ASSERT_EQ(GDALGetGeoTransform(tile, frame), CE_None);
  EXPECT_NEAR(frame[0] + 0.5 * frame[1], 9.0, 1e-9);
  EXPECT_NEAR(frame[3] + 0.5 * frame[5], 47.0, 1e-9);
  std::int16_t post = 0;
  ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(tile, 1), GF_Read, 600, 600, 1, 1, &post, 1, 1, GDT_Int16, 0, 0), CE_None);
  EXPECT_EQ(post, 500 + 2 * 600 + 600);
  GDALClose(tile);
}

TEST(Fetch, OriginArchivesAreDownloadedOnceAndUnpacked) {
  Scratch s;
  Fixture fx(s);
  testsupport::LoopbackFileServer server;
  server.put("/export/CH.zip", fx.geonames);
  server.put("/diva/CHE_msk_alt.zip", fx.gridZip);
  server.put("/srtm/N46E009.hgt.zip", fx.tileZip);
  FetchOptions opt;
  opt.cache = s / "cache";
  FetchReport r = quietFetch(fx.list(server.baseUrl()), opt);
  ASSERT_TRUE(r.ok()) << fetchReportJson(r);
  EXPECT_EQ(server.requests("/diva/CHE_msk_alt.zip"), 1);  // one archive, two files
  EXPECT_EQ(r.downloads, 3);
  EXPECT_EQ(readAll(s / "cache/dem/CHE_msk_alt.grd"), fx.grd);
  EXPECT_EQ(readAll(s / "cache/dem/CHE_msk_alt.gri"), fx.gri);
  EXPECT_EQ(readAll(s / "cache/dem/N46E009.hgt"), fx.tile);
  EXPECT_EQ(readAll(s / "cache/places/CH.zip"), fx.geonames);  // the builder reads this one zipped
  EXPECT_EQ(filesUnder(s / "cache").size(), 4u);               // no archive left behind
}

TEST(Fetch, FailedDownloadsLeaveNoFileAndSayWhatToDo) {
  struct Case {
    const char* name;
    std::function<void(const Fixture&, testsupport::LoopbackFileServer&)> serve;
    const char* reason;
  };
  const Case cases[] = {
      {"corrupt", [](const Fixture& fx, auto& sv) { sv.put("/mirror/dem/N46E009.hgt", fx.tile.substr(0, 1000) + "x"); },
       "checksum mismatch"},
      {"missing", [](const Fixture&, auto&) {}, "HTTP 404"},
      {"stops mid-file",
       [](const Fixture& fx, auto& sv) { sv.put("/mirror/dem/N46E009.hgt", fx.tile, Fault::kStopMidFile); }, "bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    Fixture fx(s);
    testsupport::LoopbackFileServer server;
    c.serve(fx, server);
    FetchOptions opt;
    opt.cache = s / "cache";
    opt.mirror = server.baseUrl() + "/mirror";
    SourceList list = fx.list("http://127.0.0.1:1");
    list.sources.erase(list.sources.begin(), list.sources.begin() + 2);  // the tile alone
    std::string log;
    FetchReport r = quietFetch(list, opt, &log);
    EXPECT_FALSE(r.ok());
    const FetchedFile& f = entry(r, "dem/N46E009.hgt");
    EXPECT_EQ(f.status, FetchStatus::kFailed);
    std::string address = server.baseUrl() + "/mirror/dem/N46E009.hgt";
    for (const std::string& part : {std::string("SRTM tiles"), address, std::string(c.reason),
                                    std::string("No file was kept"), std::string("--sources DIR")}) {
      EXPECT_NE(f.message.find(part), std::string::npos) << part << " in: " << f.message;
      EXPECT_NE(log.find(part), std::string::npos) << part << " in the log";
    }
    EXPECT_TRUE(filesUnder(s / "cache").empty()) << filesUnder(s / "cache")[0];
  }
}

TEST(Fetch, AReasonManyFilesShareIsSaidOnceThenWhatIsMissingInOneLine) {
  Scratch s;
  Fixture fx(s);
  testsupport::LoopbackFileServer server;  // serves nothing: every file answers 404
  FetchOptions opt;
  opt.cache = s / "cache";
  opt.mirror = server.baseUrl() + "/mirror";
  std::string log;
  FetchReport r = quietFetch(fx.list(""), opt, &log);
  EXPECT_FALSE(r.ok());
  const std::string host = server.baseUrl().substr(7);
  EXPECT_NE(log.find("fetch: 4 files could not be had: HTTP 404 (" + host + ")\n"), std::string::npos) << log;
  EXPECT_NE(log.find("fetch: missing: GeoNames, Switzerland; Swiss grid (2 files); SRTM tiles. The build goes on "
                     "without them. Give them with --sources DIR (a folder holding places/CH.zip"),
            std::string::npos)
      << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;  // no summary: nothing came
}

TEST(Fetch, ADroppedConnectionIsResumedWhereItStopped) {
  Scratch s;
  Fixture fx(s);
  testsupport::LoopbackFileServer server;
  fx.serveMirror(server, Fault::kStopMidFileOnce);
  FetchOptions opt;
  opt.cache = s / "cache";
  opt.mirror = server.baseUrl() + "/mirror";
  FetchReport r = quietFetch(fx.list("http://127.0.0.1:1"), opt);
  ASSERT_TRUE(r.ok()) << fetchReportJson(r);
  EXPECT_EQ(readAll(s / "cache/dem/N46E009.hgt"), fx.tile);
  EXPECT_EQ(server.ranges("/mirror/dem/N46E009.hgt"),
            (std::vector<std::string>{"", std::to_string(fx.tile.size() / 2) + "-"}));
}

TEST(Fetch, APartLeftByAnInterruptedRunIsContinued) {
  struct Case {
    const char* name;
    bool goodStart;                   // the .part holds the file's first bytes, or other bytes
    std::vector<std::string> ranges;  // the requests the server sees
  };
  const Case cases[] = {
      {"first half of the file", true, {"1442401-"}},
      {"bytes of something else", false, {"1000-", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    Fixture fx(s);
    testsupport::LoopbackFileServer server;
    fx.serveMirror(server);
    writeAll(s / "cache/dem/N46E009.hgt.part", c.goodStart ? fx.tile.substr(0, 1442401) : std::string(1000, 'x'));
    FetchOptions opt;
    opt.cache = s / "cache";
    opt.mirror = server.baseUrl() + "/mirror";
    FetchReport r = quietFetch(fx.list(""), opt);
    ASSERT_TRUE(r.ok()) << fetchReportJson(r);
    EXPECT_EQ(readAll(s / "cache/dem/N46E009.hgt"), fx.tile);
    EXPECT_FALSE(fs::exists(s / "cache/dem/N46E009.hgt.part"));
    EXPECT_EQ(server.ranges("/mirror/dem/N46E009.hgt"), c.ranges);
  }
}

TEST(Trust, AFileWithoutAPinIsTakenOnlyOverHttpsOrFromThisMachine) {
  struct Case {
    const char* url;
    bool requirePinned;
    const char* refusal;  // part of the reason, "" when taken
  };
  const Case cases[] = {
      {"https://download.geonames.org/export/dump/FR.zip", false, ""},
      {"http://127.0.0.1:8080/mirror/places/FR.zip", false, ""},
      {"http://localhost/places/FR.zip", false, ""},
      {"http://[::1]:81/places/FR.zip", false, ""},
      {"http://download.geonames.org/export/dump/FR.zip", false, "only over HTTPS"},
      {"http://127.0.0.1.example.org/places/FR.zip", false, "only over HTTPS"},
      {"http://127.example.org/places/FR.zip", false, "only over HTTPS"},
      {"ftp://127.0.0.1/places/FR.zip", false, "only over HTTPS"},
      {"https://download.geonames.org/export/dump/FR.zip", true, "--require-pinned"},
  };
  for (const auto& c : cases) {
    std::string why = firstUseRefusal(c.url, c.requirePinned);
    if (*c.refusal == 0)
      EXPECT_EQ(why, "") << c.url;
    else
      EXPECT_NE(why.find(c.refusal), std::string::npos) << c.url << ": " << why;
  }
}

TEST(Fetch, AnUnpinnedFileIsTakenOnFirstUseThenHeldToTheHashRecorded) {
  Scratch s;
  Fixture fx(s);
  testsupport::LoopbackFileServer server;
  fx.serveMirror(server);
  FetchOptions opt;
  opt.cache = s / "cache";
  opt.mirror = server.baseUrl() + "/mirror";
  const SourceList list = fx.list("", false);
  FetchReport first = quietFetch(list, opt);
  ASSERT_TRUE(first.ok()) << fetchReportJson(first);
  EXPECT_EQ(entry(first, "dem/N46E009.hgt").status, FetchStatus::kDownloaded);
  EXPECT_EQ(entry(first, "dem/N46E009.hgt").trust, "first use");
  EXPECT_EQ(entry(first, "places/CH.zip").trust, "pinned");
  EXPECT_EQ(readAll(s / "cache/pins.sha256"), sha256Text(fx.tile) + "  dem/N46E009.hgt\n");

  // Later runs hold the cached copy to the record: as it was, it is kept without a request; a
  // damaged copy is fetched again and must come back as it was first.
  int before = server.requests("/mirror/dem/N46E009.hgt");
  EXPECT_EQ(entry(quietFetch(list, opt), "dem/N46E009.hgt").trust, "recorded");
  EXPECT_EQ(server.requests("/mirror/dem/N46E009.hgt"), before);
  writeAll(s / "cache/dem/N46E009.hgt", "damaged");
  FetchReport mended = quietFetch(list, opt);
  EXPECT_EQ(entry(mended, "dem/N46E009.hgt").status, FetchStatus::kDownloaded);
  EXPECT_EQ(readAll(s / "cache/dem/N46E009.hgt"), fx.tile);

  // The origin now serves another file under the name: refused, nothing kept, the record stays.
  std::string changed = fx.tile;
  changed[1000] ^= 1;
  server.put("/mirror/dem/N46E009.hgt", changed);
  fs::remove(s / "cache/dem/N46E009.hgt");
  std::string log;
  FetchReport refused = quietFetch(list, opt, &log);
  EXPECT_FALSE(refused.ok());
  const FetchedFile& f = entry(refused, "dem/N46E009.hgt");
  EXPECT_EQ(f.status, FetchStatus::kRefused);
  for (const std::string& part : {std::string("differs from the copy first used"), sha256Text(changed),
                                  sha256Text(fx.tile), std::string("pins.sha256"), std::string("No file was kept")})
    EXPECT_NE(f.message.find(part), std::string::npos) << part << " in: " << f.message;
  EXPECT_FALSE(fs::exists(s / "cache/dem/N46E009.hgt"));
  EXPECT_FALSE(fs::exists(s / "cache/dem/N46E009.hgt.part"));
  EXPECT_EQ(readAll(s / "cache/pins.sha256"), sha256Text(fx.tile) + "  dem/N46E009.hgt\n");
}

TEST(Fetch, ACachedFileChangedAfterItsFirstUseStopsTheBuild) {
  Scratch s;
  Fixture fx(s);
  testsupport::LoopbackFileServer server;
  fx.serveMirror(server);
  FetchOptions opt;
  opt.cache = s / "cache";
  opt.mirror = server.baseUrl() + "/mirror";
  SourceList list = fx.list("", false);
  list.sources.erase(list.sources.begin(), list.sources.begin() + 2);  // the tile alone
  ASSERT_TRUE(quietFetch(list, opt).ok());
  // Still a sound tile, one post a metre higher: only its recorded hash tells.
  std::string tile = readAll(s / "cache/dem/N46E009.hgt");
  tile[2 * 1201 * 600 + 1] = static_cast<char>(tile[2 * 1201 * 600 + 1] + 1);
  writeAll(s / "cache/dem/N46E009.hgt", tile);
  BuildOptions build;
  build.out = s / "out";
  build.cache = opt.cache;
  build.npm = s / "no-npm";
  build.marble = s / "no-marble";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(runBuild(build), 1);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("error: " + s / "cache/dem/N46E009.hgt" + ": differs from its SHA-256 recorded on its first use"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find(sha256Text(fx.tile)), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(s / "out/.stamps/terrain"));
}

TEST(Fetch, RequirePinnedRefusesEveryFileWithoutAPinBeforeAnyRequest) {
  Scratch s;
  Fixture fx(s);
  testsupport::LoopbackFileServer server;
  fx.serveMirror(server);
  FetchOptions opt;
  opt.cache = s / "cache";
  opt.mirror = server.baseUrl() + "/mirror";
  opt.requirePinned = true;
  std::string log;
  FetchReport r = quietFetch(fx.list("", false), opt, &log);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(entry(r, "dem/N46E009.hgt").status, FetchStatus::kRefused);
  EXPECT_EQ(entry(r, "places/CH.zip").status, FetchStatus::kDownloaded);  // pinned: taken
  EXPECT_EQ(server.requests("/mirror/dem/N46E009.hgt"), 0);
  EXPECT_NE(log.find("--require-pinned"), std::string::npos) << log;
  EXPECT_NE(log.find("fetch: missing: SRTM tiles."), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(s / "cache/dem/N46E009.hgt"));
  EXPECT_FALSE(fs::exists(s / "cache/pins.sha256"));
}

TEST(Fetch, FilesTheUserOrTheTeamHasAreNotFetched) {
  Scratch s;
  Fixture fx(s);
  testsupport::LoopbackFileServer server;
  fx.serveMirror(server);
  writeAll(s / "mine/dem/N46E009.hgt", "the user's own tile");
  writeAll(s / "team/places/CH.zip", "the team's copy");
  FetchOptions opt;
  opt.cache = s / "cache";
  opt.userSources = s / "mine";
  opt.shared = s / "team";
  opt.mirror = server.baseUrl() + "/mirror";
  FetchReport r = quietFetch(fx.list(""), opt);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(entry(r, "dem/N46E009.hgt").from, "--sources");
  EXPECT_EQ(entry(r, "places/CH.zip").from, "../shared/data");
  EXPECT_EQ(server.requests("/mirror/dem/N46E009.hgt") + server.requests("/mirror/places/CH.zip"), 0);
  EXPECT_EQ(r.downloads, 2);  // the Swiss grid only
}

TEST(SourceOrder, TheUserWinsOverTheTeamCopyWhichWinsOverTheCache) {
  struct Case {
    std::vector<std::string> holders;  // folders holding dem/N46E009.hgt and places/CH.zip
    std::string winner;
  };
  const Case cases[] = {
      {{"mine", "team", "cache"}, "mine"},
      {{"team", "cache"}, "team"},
      {{"cache"}, "cache"},
  };
  for (const auto& c : cases) {
    Scratch s;
    for (const auto& h : c.holders) {
      writeAll(s / (h + "/dem/N46E009.hgt"), h);
      writeAll(s / (h + "/places/CH.zip"), h);
    }
    writeAll(s / "cache/dem/N47E010.hgt", "only in the cache");
    BuildOptions opt;
    opt.sources = s / "mine";
    opt.shared = s / "team";
    opt.cache = s / "cache";
    Sources src = discoverSources(opt);
    EXPECT_EQ(src.geonames, s / (c.winner + "/places/CH.zip"));
    EXPECT_EQ(src.hgt, (std::vector<std::string>{s / (c.winner + "/dem/N46E009.hgt"), s / "cache/dem/N47E010.hgt"}));
    EXPECT_NE(attributionText(src).find("the SRTM3 tiles N46E009, N47E010.\n"), std::string::npos);
  }
}

TEST(Attribution, NamesTheSourcesTheBuiltSetUsesWithTheirLicences) {
  // The 18 one-degree tiles the grid touches (45-47 N, 5-10 E), all but the last, or none.
  auto copernicus = [](int tiles) {
    std::vector<std::string> files;
    for (int lat = 45; lat <= 47; ++lat)
      for (int lon = 5; lon <= 10; ++lon)
        if (static_cast<int>(files.size()) < tiles) files.push_back("/c/dem/glo30/" + cellName(lat, lon) + ".tif");
    return files;
  };
  struct Case {
    const char* what;
    int glo30;
    std::vector<std::string> neighbours;
    std::vector<std::string> present, absent;
  };
  const Case cases[] = {
      {"Copernicus everywhere, every country's dump",
       18,
       {"FR", "IT", "DE", "AT", "LI"},
       {"Copernicus DEM GLO-30 (18 tiles)", "WorldDEM-30", "(c) DLR e.V. 2010-2014", "ESA WorldCover project 2021",
        "CC BY 4.0", "the dumps of Switzerland, France, Italy, Germany, Austria, Liechtenstein."},
       {"SRTM", "DIVA-GIS", "Marble", "cities1000"}},
      {"one Copernicus tile missing, Italy's dump only",
       17,
       {"IT"},
       {"Copernicus DEM GLO-30 (17 tiles)", "SRTM3 tile N46E009", "DIVA-GIS", "Marble", "Switzerland, Italy.",
        "cities1000"},
       {"France"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sources src;
    src.glo30 = copernicus(c.glo30);
    src.landcover = {"/c/landcover/N45E006.tif"};
    src.geonames = "/c/places/CH.zip";
    for (const auto& country : c.neighbours) src.neighbours.push_back({country, "/c/places/" + country + ".zip"});
    src.hgt = {"/c/dem/N46E009.hgt"};
    src.swissGrid = "/c/dem/CHE_msk_alt.grd";
    src.reliefDir = "/c/marble";
    src.cities = "/c/cities1000.txt";
    const std::string text = attributionText(src);
    for (const auto& p : c.present) EXPECT_NE(text.find(p), std::string::npos) << p << " in:\n" << text;
    for (const auto& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << a << " in:\n" << text;
  }
}

TEST(SourceList, RejectsUnsafeOrIncompleteEntries) {
  struct Case {
    const char* file;
    const char* fault;
  };
  const Case cases[] = {
      {R"({"path": "../outside.hgt", "url": "https://x/a"})", "unsafe path"},
      {R"({"path": "/etc/passwd", "url": "https://x/a"})", "unsafe path"},
      {R"({"path": "dem/./a.hgt", "url": "https://x/a"})", "unsafe path"},
      {R"({"path": "dem/a.hgt"})", "missing \"url\""},
      {R"({"path": "dem/a.hgt", "url": "https://x/a", "sha256": "ABC"})", "64 lowercase hex"},
  };
  for (const auto& c : cases) {
    std::string json =
        std::string(R"({"sources": [{"id": "s", "name": "S", "licence": "L", "attribution": "A", "files": [)") +
        c.file + "]}]}";
    try {
      parseSourceList(json);
      ADD_FAILURE() << c.file << " accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
  }
}

TEST(SourceList, RejectsSourcesItCannotCheckOrExpand) {
  struct Case {
    const char* source;
    const char* fault;
  };
  const Case cases[] = {
      {R"("check": "md5", "files": [{"path": "a", "url": "https://x/a"}])", "unknown check"},
      {R"("window": true, "files": [{"path": "a", "url": "https://x/a"}])", "needs the raster check"},
      {R"("check": "raster", "files": [{"path": "a", "url": "https://x/a"}])", "needs \"raster\""},
      {R"("check": "geonames", "files": [{"path": "a", "url": "https://x/a"}])", "missing \"country\""},
      {R"("tiles": {"south": 45, "north": 47, "west": 5, "east": 10, "path": "dem/N.tif", "url": "https://x/{N}{E}"})",
       "does not name the tile"},
      {R"("tiles": {"south": 47, "north": 45, "west": 5, "east": 10, "path": "{N}{E}", "url": "https://x/{N}{E}"})",
       "not a sound range"},
      {R"("fallbackFor": "nobody", "files": [{"path": "a", "url": "https://x/a"}])", "which is not listed"},
      {R"("check": "raster", "window": true, "raster": {"tileDegrees": 1, "pixelsPerDegree": 0, "type": "Byte",
         "values": [1]}, "files": [{"path": "a", "url": "https://x/a"}])",
       "not a sound shape"},
  };
  for (const auto& c : cases) {
    std::string json =
        std::string(R"({"sources": [{"id": "s", "name": "S", "licence": "L", "attribution": "A", )") + c.source + "}]}";
    try {
      parseSourceList(json);
      ADD_FAILURE() << c.source << " accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
  }
}

TEST(SourceList, TheRepositoryListCoversTheGridWithCopernicusWorldCoverAndSixCountries) {
  SourceList list = loadSourceList(std::string(PANORAMA_TEST_SOURCE_DIR) + "/tools/data-sources.json");
  // Every 1-degree tile touching the grid (45.8-47.85 N, 5.9-10.5 E), in both models, GLO-90 as
  // the fallback of GLO-30.
  for (int lat = 45; lat <= 47; ++lat)
    for (int lon = 5; lon <= 10; ++lon) {
      char glo30[40], glo90[40];
      std::snprintf(glo30, sizeof glo30, "dem/glo30/N%02dE%03d.tif", lat, lon);
      std::snprintf(glo90, sizeof glo90, "dem/glo90/N%02dE%03d.tif", lat, lon);
      ASSERT_NE(list.sourceOf(glo30), nullptr) << glo30;
      ASSERT_NE(list.sourceOf(glo90), nullptr) << glo90;
      EXPECT_EQ(list.sourceOf(glo90)->fallbackFor, list.sourceOf(glo30)->id);
      EXPECT_TRUE(list.sourceOf(glo30)->window);
    }
  EXPECT_EQ(list.file("dem/glo30/N46E009.tif")->url,
            "https://copernicus-dem-30m.s3.amazonaws.com/Copernicus_DSM_COG_10_N46_00_E009_00_DEM/"
            "Copernicus_DSM_COG_10_N46_00_E009_00_DEM.tif");
  EXPECT_EQ(list.file("dem/glo90/N45E010.tif")->url,
            "https://copernicus-dem-90m.s3.amazonaws.com/Copernicus_DSM_COG_30_N45_00_E010_00_DEM/"
            "Copernicus_DSM_COG_30_N45_00_E010_00_DEM.tif");
  // The three 3-degree WorldCover tiles over the grid.
  for (const char* tile : {"N45E003", "N45E006", "N45E009"}) {
    const SourceFile* f = list.file(std::string("landcover/") + tile + ".tif");
    ASSERT_NE(f, nullptr) << tile;
    EXPECT_EQ(f->url, std::string("https://esa-worldcover.s3.eu-central-1.amazonaws.com/v200/2021/map/"
                                  "ESA_WorldCover_10m_2021_v200_") +
                          tile + "_Map.tif");
    EXPECT_EQ(list.sourceOf(f->path)->licence, "CC BY 4.0");
  }
  // The six GeoNames dumps, unpinned (they change every day), checked as dumps of their country.
  for (const char* country : {"CH", "FR", "IT", "DE", "AT", "LI"}) {
    const std::string path = std::string("places/") + country + ".zip";
    const Source* s = list.sourceOf(path);
    ASSERT_NE(s, nullptr) << path;
    EXPECT_EQ(s->check, "geonames");
    EXPECT_EQ(s->country, country);
    EXPECT_EQ(list.file(path)->url, std::string("https://download.geonames.org/export/dump/") + country + ".zip");
    EXPECT_TRUE(list.file(path)->sha256.empty());
  }
  // Every origin is HTTPS; the sources taken on first use say where their origin and licence are stated.
  for (const auto& s : list.sources) {
    for (const auto& f : s.files) {
      EXPECT_EQ(f.url.rfind("https://", 0), 0u) << f.url;
      if (f.sha256.empty()) {
        EXPECT_FALSE(s.documentation.empty()) << s.id;
      }
    }
  }
}

TEST(SourceList, TilePatternsExpandToOneFilePerTile) {
  SourceList list = parseSourceList(R"({"sources": [{"id": "w", "name": "W", "licence": "L", "attribution": "A",
      "check": "raster", "window": true,
      "raster": {"tileDegrees": 3, "pixelsPerDegree": 10, "type": "Byte", "values": [0, 10]},
      "tiles": {"south": -3, "north": 0, "west": -3, "east": 3, "step": 3,
                "path": "w/{N}{E}.tif", "url": "https://x/{N}/{E}/t_{N}{E}.tif"}}]})");
  std::vector<std::string> paths, urls;
  for (const auto& f : list.sources[0].files) {
    paths.push_back(f.path);
    urls.push_back(f.url);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"w/S03W003.tif", "w/S03E000.tif", "w/S03E003.tif", "w/N00W003.tif",
                                             "w/N00E000.tif", "w/N00E003.tif"}));
  EXPECT_EQ(urls[0], "https://x/S03/W003/t_S03W003.tif");
  EXPECT_EQ(list.file("w/N00E003.tif")->cell, "N00E003");
  EXPECT_EQ(list.file("w/N00E003.tif")->south, 0);
  EXPECT_EQ(list.file("w/N00E003.tif")->west, 3);
}

TEST(Fetch, ALinkPlantedAtADownloadsPartialNameIsNotWrittenThrough) {
  Scratch s;
  Fixture fx(s);
  testsupport::LoopbackFileServer server;
  fx.serveMirror(server);
  FetchOptions opt;
  opt.cache = s / "cache";
  opt.mirror = server.baseUrl() + "/mirror/";
  fs::create_directories(s / "cache/places");
  writeAll(s / "victim", "precious");
  ASSERT_EQ(::symlink((s / "victim").c_str(), (s / "cache/places/CH.zip.part").c_str()), 0);
  std::string log;
  FetchReport r = quietFetch(fx.list("http://127.0.0.1:1"), opt, &log);
  EXPECT_EQ(readAll(s / "victim"), "precious");
  EXPECT_EQ(entry(r, "places/CH.zip").status, FetchStatus::kFailed);
  EXPECT_NE(log.find("CH.zip.part: exists and is a symbolic link"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(s / "cache/places/CH.zip"));
  EXPECT_EQ(entry(r, "dem/N46E009.hgt").status, FetchStatus::kDownloaded);  // the others still come
}

TEST(FetchProgress, OneLineWithTheMegabytesTheFilesAndTheTimeLeft) {
  struct Case {
    std::int64_t done, total;
    int filesDone, files;
    double seconds;
    const char* line;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, "[fetch] 0.0 of 0.0 MB, 0 of 0 files"},
      // 33.3 MB to go at 12.3 MB per 30 s: 81 s.
      {12300000, 45600000, 3, 29, 30, "[fetch] 12.3 of 45.6 MB, 3 of 29 files, about 1 min 21 s left"},
      // 999 MB to go at 1 MB a minute: 59940 s.
      {1000000, 1000000000, 0, 10, 60, "[fetch] 1.0 of 1000.0 MB, 0 of 10 files, about 16 h 39 min left"},
      {5000000, 10000000, 1, 2, 0.5, "[fetch] 5.0 of 10.0 MB, 1 of 2 files"},  // no rate yet
      {10000000, 10000000, 2, 2, 9, "[fetch] 10.0 of 10.0 MB, 2 of 2 files"},
      {12000000, 10000000, 2, 2, 9, "[fetch] 12.0 of 12.0 MB, 2 of 2 files"},  // more came than announced
  };
  for (const auto& c : cases) EXPECT_EQ(FetchProgress::line(c.done, c.total, c.filesDone, c.files, c.seconds), c.line);
}

TEST(Fetch, SeveralFilesAtOnceEndWithTheTotalAndASummaryOfWhereTheyCameFrom) {
  Scratch s;
  Fixture fx(s);
  testsupport::LoopbackFileServer server;
  fx.serveMirror(server);
  FetchOptions opt;
  opt.cache = s / "cache";
  opt.mirror = server.baseUrl() + "/mirror";
  opt.parallel = 3;
  std::vector<std::string> lines;
  opt.progressLine = [&](const std::string& line) { lines.push_back(line); };
  std::string log;
  FetchReport r = quietFetch(fx.list(""), opt, &log);
  ASSERT_TRUE(r.ok()) << fetchReportJson(r);
  const std::int64_t total =
      static_cast<std::int64_t>(fx.tile.size() + fx.geonames.size() + fx.grd.size() + fx.gri.size());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), FetchProgress::line(total, total, 4, 4, 0)) << lines.back();
  for (const std::string& part :
       {std::string("fetch: what came from where:"), "SRTM tiles: 1 file; 1 fetched (2.9 MB) from " + server.baseUrl(),
        "Swiss grid: 2 files; 2 fetched (0.0 MB) from " + server.baseUrl()})
    EXPECT_NE(log.find(part), std::string::npos) << part << " in:\n" << log;
  EXPECT_EQ(log.find("missing"), std::string::npos) << log;
}
