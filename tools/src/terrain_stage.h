// The terrain stage of a build, as steps: elevation sources to layers, the calibration of the
// coarse relief, the survey constraints from the catalogues, the height field, the tiles, the
// map picture and the fidelity report.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "build.h"
#include "landcover.h"
#include "landcover_classes.h"
#include "map.h"
#include "places.h"
#include "raster.h"
#include "sources.h"
#include "terrain.h"
#include "vectors.h"

namespace pd {

struct TerrainContext {
  // The rows of the GeoNames dumps (Switzerland and its neighbours, around the grid), and the
  // towns of cities1000 around the grid in countries without a dump.
  std::vector<GeoRow> geonames, towns;
  std::vector<Feature> lakes, countries;
};

// Catalogue position (micro-degrees) of a summit moved onto measured ground -> its new position.
using Moves = std::map<std::pair<long long, long long>, std::pair<double, double>>;
std::pair<long long, long long> posKey(double lat, double lon);

struct ElevationLayers {
  Layer relief;  // grey levels of the coarse relief tiles
  bool haveRelief = false;
  std::vector<Layer> finer;  // Swiss grid, SRTM mosaics, Copernicus mosaics, imported files, in that order
};
// Reads every elevation source onto the grid. A source that cannot be read throws a FileError
// naming it; one that holds nothing inside the grid is warned about and left out.
ElevationLayers loadElevationLayers(const Sources& src, int threads);

// Height per grey level (256 entries) of the coarse relief, learned from the finer sources where
// they overlap it: median height per level with at least 30 samples, gaps and both ends filled
// linearly, made non-decreasing. `levels` is how many levels had enough samples; with fewer than
// two the grey level spans 0..8850 m.
struct ReliefCalibration {
  std::vector<double> metres;
  int levels = 0;
};
ReliefCalibration calibrateRelief(const Field& grey, const std::vector<Layer>& finer);
// Grey levels to metres, interpolating between levels.
void applyReliefCalibration(Field& grey, const std::vector<double>& metres);

// The fusion order: the coarse fill (calibrated relief, or a flat 500 m without it), then the
// finer sources, coarse before measured, the user's imported files last, coarser before finer.
std::vector<Layer> stackLayers(ElevationLayers layers);

// Summit and pass heights, glaciers, towns and lakes of the catalogues inside the grid.
struct SurveyData {
  std::vector<HeightPoint> points;
  std::vector<GlacierPoint> glaciers;
  std::vector<TownPoint> towns;
  std::vector<LakeArea> lakes;        // outlines with the level of their best-known GeoNames lake
  std::vector<LakePoint> lakePoints;  // GeoNames lakes without an outline
};
SurveyData surveyConstraints(const TerrainContext& ctx);

// Height, normal and colour tiles of the grid tiles numbered in `tiles`, coloured by the measured
// land cover where `landCover` has it.
void writeGridTiles(const std::string& out, const Field& h, const CoverFields& cover, const LandCoverClasses& landCover,
                    const std::vector<int>& tiles, int threads);
// The flat tiles used outside the grid, at the median height of the grid's rim; returns that height.
double writeOutsideTiles(const std::string& out, const Field& h);
// Towns of 15 000 and more for the map picture.
std::vector<MapTown> mapTowns(const TerrainContext& ctx);

// Terrain against the posts of an SRTM .hgt file (1" or 3"), 0.03 degree inside its edges and
// inside the grid. False when the file cannot be read or is not named like an SRTM tile.
bool compareWithMeasuredTile(const std::string& hgtFile, const Field& h, std::vector<double>& differences);
// Share of the grid whose height is measured data kept as it is (weight above one half).
double measuredShare(const Field& realWeight);
// One flag a sample of the grid, row by row: 1 where the height is measured data kept as it is.
std::vector<std::uint8_t> measuredFlags(const Field& realWeight);

// Peaks and passes against their surveyed heights, terrain against every measured tile, and
// the counts of the height field's adjustments.
std::string fidelityReport(const TerrainContext& ctx, const TerrainResult& tr, const Moves& moves,
                           const std::vector<std::string>& measuredTiles);

// The whole stage: writes the tiles and the map, fills `moves`, returns the report; hands the
// finished height field to `heights` and its measured samples (`measuredFlags`) to `measured` when
// given.
std::string buildTerrainTiles(const BuildOptions& opt, const Sources& src, const TerrainContext& ctx, Moves& moves,
                              Field* heights = nullptr, std::vector<std::uint8_t>* measured = nullptr);

}  // namespace pd
