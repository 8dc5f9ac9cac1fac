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

#include "fetch.h"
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

TEST(Fetch, UnpinnedFilesAreRefusedUnlessAcceptedThenHeldToTheRecordedHash) {
  Scratch s;
  Fixture fx(s);
  testsupport::LoopbackFileServer server;
  fx.serveMirror(server);
  FetchOptions opt;
  opt.cache = s / "cache";
  opt.mirror = server.baseUrl() + "/mirror";
  std::string log;
  FetchReport refused = quietFetch(fx.list("", false), opt, &log);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(entry(refused, "dem/N46E009.hgt").status, FetchStatus::kRefused);
  EXPECT_EQ(server.requests("/mirror/dem/N46E009.hgt"), 0);
  EXPECT_NE(log.find("no pinned SHA-256"), std::string::npos);
  EXPECT_FALSE(fs::exists(s / "cache/dem/N46E009.hgt"));

  opt.acceptUnpinned = true;
  FetchReport accepted = quietFetch(fx.list("", false), opt);
  EXPECT_TRUE(accepted.ok());
  EXPECT_EQ(entry(accepted, "dem/N46E009.hgt").status, FetchStatus::kDownloaded);
  EXPECT_EQ(readAll(s / "cache/pins.sha256"), sha256Text(fx.tile) + "  dem/N46E009.hgt\n");

  // The recorded hash now guards the cached copy: a damaged copy is fetched again.
  writeAll(s / "cache/dem/N46E009.hgt", "damaged");
  int before = server.requests("/mirror/dem/N46E009.hgt");
  FetchReport again = quietFetch(fx.list("", false), opt);
  EXPECT_EQ(entry(again, "dem/N46E009.hgt").status, FetchStatus::kDownloaded);
  EXPECT_EQ(server.requests("/mirror/dem/N46E009.hgt"), before + 1);
  EXPECT_EQ(readAll(s / "cache/dem/N46E009.hgt"), fx.tile);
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

TEST(SourceList, TheRepositoryListCoversEveryTileOfTheAreaWithItsLicence) {
  SourceList list = loadSourceList(std::string(PANORAMA_TEST_SOURCE_DIR) + "/tools/data-sources.json");
  for (int lat = 45; lat <= 47; ++lat)
    for (int lon = 5; lon <= 10; ++lon) {
      char name[32];
      std::snprintf(name, sizeof name, "dem/N%02dE%03d.hgt", lat, lon);
      const Source* s = list.sourceOf(name);
      ASSERT_NE(s, nullptr) << name;
      EXPECT_EQ(s->licence, "public domain");
    }
  for (const char* pinned : {"dem/N46E009.hgt", "dem/CHE_msk_alt.grd", "dem/CHE_msk_alt.gri", "places/CH.zip"})
    EXPECT_EQ(list.file(pinned)->sha256.size(), 64u) << pinned;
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
