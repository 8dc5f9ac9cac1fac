// The data builder: finds the sources, runs the stages that are out of date and writes the
// resource set flat into one folder.
#pragma once
#include <string>
#include <vector>

#include "grid.h"

namespace pd {

constexpr const char* kBuilderVersion = "panorama-data 1.0.0";

struct BuildOptions {
  std::string out;
  std::string sources;            // the user's folder with dem/ and places/ (or the files themselves); wins
  std::string shared;             // the team's copy (../shared/data); empty: none
  std::string cache;              // the folder panorama-data fetch fills
  std::string sourceList;         // tools/data-sources.json: the pinned hashes the cached files must have
  std::vector<std::string> dems;  // folders or files of extra elevation data
  std::string npm;                // node_modules folder of the data packages
  std::string marble;             // unpacked marble-qt-data root
  int threads = 2;
  bool force = false;
  // Tiles to write: the window of `aroundTiles` × `aroundTiles` grid tiles centred on the tile of
  // (aroundLat, aroundLon); 0: every tile of the grid. The height field, the catalogues, the map and
  // the tiles outside the grid are built whole either way; the land cover fields and the peaks'
  // prominence only around the window (so the map's ground colours outside it are plainer).
  double aroundLat = 0, aroundLon = 0;
  int aroundTiles = 0;
};

// The grid tiles (numbers 1 … kCols·kRows) a build writes.
std::vector<int> gridTilesToWrite(const BuildOptions& opt);
// The grid pixels those tiles cover (the whole grid without a window).
PixelBox tileWindowBox(const BuildOptions& opt);
// Empty when the window is sound, else what is wrong with it.
std::string checkTileWindow(const BuildOptions& opt);

// Returns the process exit status.
int runBuild(const BuildOptions& opt);

// Preview of a built set: hillshade (or colour tiles) of the area around a point.
int runPreview(const std::string& dataDir, double lat, double lon, int tiles, bool colour, bool winter,
               const std::string& outPng);

// Hash of files' names, sizes and contents (missing files count as absent).
std::string hashInputs(const std::vector<std::string>& files, const std::string& salt);

}  // namespace pd
