// The height field of the whole grid: fusion of the elevation sources, relief detail where
// the sources are coarse, and the survey constraints (summits, passes, lakes, flight tracks).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "raster.h"
#include "vectors.h"

namespace pd {

struct HeightPoint {
  double lat, lon, elevation;
  bool summit;  // a peak (raised where measured data cut it) rather than a pass
};
struct LakeArea {
  Feature outline;
  double level;
};
struct LakePoint {
  double lat, lon, level;
};
using Track = std::vector<LonLat>;  // start, then the orbs in flying order

struct TerrainInputs {
  std::vector<Layer> layers;  // [0] the coarse fill covering everything, then finer sources
  std::vector<HeightPoint> points;
  std::vector<LakeArea> lakes;
  std::vector<LakePoint> lakePoints;
  std::vector<Track> tracks;
  int threads = 2;
};

struct TerrainResult {
  Field height;                     // metres
  Field realWeight;                 // share of measured data kept as it is, 0..1
  Field resolution;                 // metres per cell of the blended sources
  std::vector<std::uint8_t> water;  // 1 on lakes
  std::vector<int> tileSource;      // per tile (index k-1): index of the dominant layer
  int raisedSummits = 0, adjustedPoints = 0, lakesFlattened = 0, lakePointsFlattened = 0;
  int trackSamples = 0, trackSamplesCapped = 0;
  int measuredFlatLakes = 0;        // lakes found as flats of measured data
  std::vector<HeightPoint> points;  // the input points, summits over measured data moved onto them
  int snappedSummits = 0;
  double snapMedianMetres = 0;
};

// Moves each summit that lies on measured ground onto the highest measured sample within
// `radius` pixels when that sample is within -150/+60 m of the surveyed height: the survey
// positions are often rounded to the arc minute. Returns the number moved.
int snapSummits(std::vector<HeightPoint>& pts, const Field& h, const Field& realWeight, int radius,
                std::vector<double>* shiftsMetres);

// Blend weight over a ramp: 0 at the edge of a source, 1 at `ramp` pixels inside, smooth.
float featherWeight(float distance, float ramp);

// Adds detail and applies the constraints; layers are consumed. Runs the steps below in order.
TerrainResult buildTerrain(TerrainInputs in, void (*progress)(const char*, double) = nullptr);

// 1. Fusion, coarse to fine, each source feathered in from its edge: fills the height, the
// resolution and the measured weight of `res`; returns, per cell, the index of the finest layer
// weighing at least one half. The layers' fields are released.
std::vector<std::uint8_t> blendSources(std::vector<Layer>& layers, int threads, TerrainResult& res);
// Per tile (index k-1): the layer most of its cells come from.
std::vector<int> dominantSources(const std::vector<std::uint8_t>& top, int layerCount);

// 2. Water from the lake outlines, and the distance to water (lake outlines and the points of
// lakes without one), capped at 12 pixels.
struct LakeMasks {
  std::vector<std::uint8_t> water;
  std::vector<std::vector<size_t>> lakeCells;  // per outline
  Field distance;
};
LakeMasks lakeMasks(const std::vector<LakeArea>& lakes, const std::vector<LakePoint>& lakePoints, int width,
                    int height);

// 3. Weight 0..1 of the race corridors (1 on the centre line).
Field corridorWeights(const Field& height, const std::vector<Track>& tracks);

// 4. Fractal relief where the best source is coarser than the grid, scaled by the local slope and
// the source's cell size; none on measured ground, fading near water, halved in the corridors.
void addReliefDetail(Field& height, const Field& realWeight, const Field& resolution, const Field& waterDistance,
                     const Field& corridor, int threads);

// 5. The race valleys opened under the flight line, measured ground kept as it is.
void openCorridorsOverCoarseGround(TerrainResult& res, const std::vector<Track>& tracks);

// 6. Lakes: outlines flat at their level (the low tenth of their ground without one), lake points
// flood-filled at their level, and flats of measured data of 0.3 km2 or more.
void flattenOutlinedLakes(TerrainResult& res, const std::vector<LakeArea>& lakes,
                          const std::vector<std::vector<size_t>>& lakeCells);
void flattenLakePoint(TerrainResult& res, const LakePoint& point);
void markMeasuredFlatLakes(TerrainResult& res);

// 7. Summits moved onto measured tops, then every surveyed height fitted.
void fitSurveyPoints(TerrainResult& res, std::vector<HeightPoint> points);

// 8. Heights rounded to what the tiles store, so that everything derived matches them.
void quantiseToStoredPrecision(Field& height);

// Pieces exposed for testing.
double gradientNoise(double x, double y, std::uint32_t seed);  // about -1..1, 0 at integer points
void applyPointConstraints(Field& h, const std::vector<HeightPoint>& pts, const Field* realWeight,
                           const std::vector<std::uint8_t>* water, int iterations, int* raised, int* adjusted);
// Sets the cells to the lake level and keeps the shore around them at least 1 m above it.
void flattenLake(Field& h, std::vector<std::uint8_t>& water, const std::vector<size_t>& cells, double level);
// Caps the terrain under each track below the straight flight line between orbs flown 50 m
// over the ground; returns how many corridor samples were lowered.
int openTrackCorridors(Field& h, const std::vector<Track>& tracks, Field* corridorWeight, int* samples);

// Normal of the height field at a sample: x east, y up, z south (unit vector).
void surfaceNormal(const Field& h, int x, int y, double& nx, double& ny, double& nz);

}  // namespace pd
