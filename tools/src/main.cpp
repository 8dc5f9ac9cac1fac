// panorama-data: builds the viewer's resource set from real data.
#include <gdal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "build.h"
#include "fetch.h"
#include "source_folders.h"
#include "source_list.h"

#ifndef PANORAMA_TOOLS_DIR
#define PANORAMA_TOOLS_DIR "."
#endif

namespace fs = std::filesystem;

// The one progress line on standard error: rewritten in place on a terminal, else a line every
// ten seconds (a log keeps a few of them).
static std::function<void(const std::string&)> progressLineOnStderr() {
  if (::isatty(STDERR_FILENO))
    return [](const std::string& line) {
      std::fprintf(stderr, "\r%s\033[K", line.c_str());
      std::fflush(stderr);
    };
  auto last = std::make_shared<std::chrono::steady_clock::time_point>();
  return [last](const std::string& line) {
    auto now = std::chrono::steady_clock::now();
    if (now - *last < std::chrono::seconds(10)) return;
    *last = now;
    std::fprintf(stderr, "%s\n", line.c_str());
  };
}

// `panorama-data fetch`: exit 0 when every source is at hand, 1 when some could not be
// fetched, 2 on bad input.
static int runFetchCommand(pd::FetchOptions opt, const std::string& listFile, bool noShared) {
  if (!opt.mirror.empty() && opt.mirror.rfind("http://", 0) != 0 && opt.mirror.rfind("https://", 0) != 0) {
    std::fprintf(stderr, "fetch: --mirror takes an http:// or https:// address, not \"%s\"\n", opt.mirror.c_str());
    return 2;
  }
  if (noShared) opt.shared.clear();
  pd::SourceList list;
  try {
    list = pd::loadSourceList(listFile);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fetch: %s\n", e.what());
    return 2;
  }
  if (opt.parallel < 1) {
    std::fprintf(stderr, "fetch: --parallel takes a number of transfers of 1 or more, not %d\n", opt.parallel);
    return 2;
  }
  GDALAllRegister();
  const bool terminal = ::isatty(STDERR_FILENO);
  opt.progressLine = progressLineOnStderr();
  pd::FetchReport report = pd::fetchSources(list, opt, [terminal](const std::string& line) {
    std::fprintf(stderr, terminal ? "\r\033[K%s\n" : "%s\n", line.c_str());
  });
  if (terminal) std::fprintf(stderr, "\n");
  std::printf("%s\n", pd::fetchReportJson(report).c_str());
  return report.ok() ? 0 : 1;
}

static int runCommand(int argc, char** argv) {
  CLI::App app{"Builds the panorama viewer's terrain tiles, place catalogues, sky files and pictures."};
  app.require_subcommand(1);

  pd::BuildOptions opt;
  opt.shared = pd::defaultSharedDir(PANORAMA_TOOLS_DIR);
  opt.cache = pd::defaultCacheDir();
  opt.npm = std::string(PANORAMA_TOOLS_DIR) + "/node_modules";
  opt.marble = opt.cache + "/marble-qt-data";
  opt.sourceList = std::string(PANORAMA_TOOLS_DIR) + "/data-sources.json";
  unsigned hw = std::thread::hardware_concurrency();
  opt.threads = hw ? static_cast<int>(hw) : 2;
  auto* build = app.add_subcommand("build", "build the resource set (only what is out of date)");
  build->add_option("--out", opt.out, "output folder; every file is written flat into it")->required();
  bool buildNoShared = false;
  build->add_option("--sources", opt.sources,
                    "your folder of source data (dem/, places/); wins over ../shared/data and the cache");
  build->add_option("--cache", opt.cache, "the folder panorama-data fetch fills")->capture_default_str();
  build->add_flag("--no-shared", buildNoShared, "ignore the team's copy in ../shared/data");
  build->add_option("--dem", opt.dems, "folder or file of extra elevation data (SRTM .hgt, GeoTIFF, ...); repeatable");
  build->add_option("--npm", opt.npm, "node_modules folder of the data packages")->capture_default_str();
  build->add_option("--marble", opt.marble, "unpacked marble-qt-data folder (tools/fetch-sources)")
      ->capture_default_str();
  build->add_option("-j,--jobs", opt.threads, "worker threads")->capture_default_str();
  build->add_flag("--force", opt.force, "rebuild every stage");
  std::vector<double> around;
  build
      ->add_option("--tiles-around", around,
                   "LAT,LON,N: write only the N x N grid tiles around that point (N odd; a quick local build)")
      ->expected(3)
      ->delimiter(',');

  std::string dataDir, outPng;
  double lat = 46.6, lon = 7.9;
  int tiles = 5;
  bool colour = false, winter = false;
  auto* preview = app.add_subcommand("preview", "render a hillshade or colour mosaic of built tiles");
  preview->add_option("--data", dataDir, "built resource folder")->required();
  preview->add_option("--lat", lat, "latitude of the centre")->capture_default_str();
  preview->add_option("--lon", lon, "longitude of the centre")->capture_default_str();
  preview->add_option("--tiles", tiles, "tiles per side (odd)")->capture_default_str();
  preview->add_flag("--colour", colour, "mosaic of the colour tiles instead of a hillshade");
  preview->add_flag("--winter", winter, "with --colour: the winter tiles");
  preview->add_option("--out", outPng, "PNG to write")->required();

  pd::FetchOptions fetchOpt;
  fetchOpt.cache = pd::defaultCacheDir();
  fetchOpt.shared = opt.shared;
  std::string listFile = std::string(PANORAMA_TOOLS_DIR) + "/data-sources.json";
  bool fetchNoShared = false;
  auto* fetch = app.add_subcommand("fetch", "download the source files not found elsewhere into the cache");
  fetch->add_option("--cache", fetchOpt.cache, "folder to fill (dem/, places/)")->capture_default_str();
  fetch->add_option("--sources", fetchOpt.userSources, "your folder of source data: files found there are not fetched");
  fetch->add_flag("--no-shared", fetchNoShared, "ignore the team's copy in ../shared/data");
  fetch->add_option("--mirror", fetchOpt.mirror,
                    "base address serving every file at its relative path (dem/..., places/...)");
  fetch->add_option("--list", listFile, "the list of sources with their pinned SHA-256")->capture_default_str();
  fetch->add_flag("--require-pinned", fetchOpt.requirePinned,
                  "take only files whose SHA-256 is pinned in the list (no trust on first use)");
  bool acceptUnpinned = false;
  fetch->add_flag("--accept-unpinned", acceptUnpinned,
                  "kept for old scripts: files without a pinned hash are taken on first use by default");
  fetch->add_option("--parallel", fetchOpt.parallel, "transfers at once")->capture_default_str();

  CLI11_PARSE(app, argc, argv);
  if (*fetch) return runFetchCommand(fetchOpt, listFile, fetchNoShared);
  if (buildNoShared) opt.shared.clear();
  if (around.size() == 3) {
    opt.aroundLat = around[0];
    opt.aroundLon = around[1];
    opt.aroundTiles = static_cast<int>(around[2]);
    if (opt.aroundTiles != around[2]) {
      std::fprintf(stderr, "panorama-data build: --tiles-around takes a whole number of tiles (got %g)\n", around[2]);
      return 2;
    }
  }
  if (*build) return pd::runBuild(opt);
  return pd::runPreview(dataDir, lat, lon, tiles | 1, colour, winter, outPng);
}

int main(int argc, char** argv) {
  try {
    return runCommand(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "panorama-data: error: %s\n", e.what());
    return 1;
  }
}
