// panorama-data: builds the viewer's resource set from real data.
#include <gdal.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "build.h"
#include "fetch.h"
#include "source_folders.h"
#include "source_list.h"

#ifndef PANORAMA_TOOLS_DIR
#define PANORAMA_TOOLS_DIR "."
#endif

namespace fs = std::filesystem;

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
  GDALAllRegister();
  pd::FetchReport report =
      pd::fetchSources(list, opt, [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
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
  fetch->add_flag("--accept-unpinned", fetchOpt.acceptUnpinned,
                  "also download files without a pinned hash, and record the hash they have");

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
