// The height field of the whole grid: fusion of the elevation sources, relief detail where
// the sources are coarse, and the survey constraints (summits, passes, lakes, flight tracks).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "raster.hpp"
#include "vectors.hpp"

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

// Adds detail and applies the constraints; layers are consumed.
TerrainResult buildTerrain(TerrainInputs in, void (*progress)(const char*, double) = nullptr);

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
