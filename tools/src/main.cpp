// panorama-data: builds the viewer's resource set from real data.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "build.hpp"

#ifndef PANORAMA_TOOLS_DIR
#define PANORAMA_TOOLS_DIR "."
#endif

namespace fs = std::filesystem;

static std::string defaultSources() {
  for (const std::string& c : {std::string("../shared/data"), std::string(PANORAMA_TOOLS_DIR) + "/../../shared/data"})
    if (fs::exists(c)) return fs::weakly_canonical(c).string();
  return "../shared/data";
}

static std::string defaultMarble() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  std::string cache = xdg && *xdg ? xdg : std::string(home ? home : ".") + "/.cache";
  return cache + "/panorama-data/marble-qt-data";
}

int main(int argc, char** argv) {
  CLI::App app{"Builds the panorama viewer's terrain tiles, place catalogues, sky files and pictures."};
  app.require_subcommand(1);

  pd::BuildOptions opt;
  opt.sources = defaultSources();
  opt.npm = std::string(PANORAMA_TOOLS_DIR) + "/node_modules";
  opt.marble = defaultMarble();
  unsigned hw = std::thread::hardware_concurrency();
  opt.threads = hw ? static_cast<int>(hw) : 2;
  auto* build = app.add_subcommand("build", "build the resource set (only what is out of date)");
  build->add_option("--out", opt.out, "output folder; every file is written flat into it")->required();
  build->add_option("--sources", opt.sources, "folder of the source data (dem/, places/)")->capture_default_str();
  build->add_option("--dem", opt.dems, "folder or file of extra elevation data (SRTM .hgt, GeoTIFF, ...); repeatable");
  build->add_option("--npm", opt.npm, "node_modules folder of the data packages")->capture_default_str();
  build->add_option("--marble", opt.marble, "unpacked marble-qt-data folder (tools/fetch-sources)")
      ->capture_default_str();
  build->add_option("-j,--jobs", opt.threads, "worker threads")->capture_default_str();
  build->add_flag("--force", opt.force, "rebuild every stage");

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

  CLI11_PARSE(app, argc, argv);
  if (*build) return pd::runBuild(opt);
  return pd::runPreview(dataDir, lat, lon, tiles | 1, colour, winter, outPng);
}
