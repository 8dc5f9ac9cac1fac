#pragma once
// The panorama's skyline as a profile over the azimuth: for every direction around the observer,
// the apparent elevation of the highest terrain the line of sight grazes (the earth's curvature
// and the refraction of the height field's frame), marched over the program's own heights (the
// loaded block and the far field) along the ground track of each azimuth.
//
// Beside the whole skyline the profile keeps the skylines of the terrain within kLayerReach
// metres: in haze a photo's skyline may be a nearer ridge than the farthest, and a fit may take
// whichever of them a column shows.
#include <array>
#include <vector>

#include "terrain/HeightMap.h"

namespace photo {

inline constexpr int kLayers = 3;
// How far each layer's terrain reaches, metres (the last: everything).
inline constexpr std::array<double, kLayers> kLayerReach = {20000, 50000, 1e12};

class PanoramaProfile {
 public:
  PanoramaProfile() = default;
  // Elevations in radians at `samples` azimuths evenly spaced from north, each with its layers.
  explicit PanoramaProfile(std::vector<std::array<float, kLayers>> elevations);

  int samples() const { return static_cast<int>(elevations_.size()); }
  double step() const { return step_; }  // radians between two samples
  // The skyline's elevation at an azimuth (linear between samples), of layer `layer` (the last:
  // the whole skyline).
  double elevation(double azimuth, int layer = kLayers - 1) const;
  const std::array<float, kLayers>& sample(int i) const { return elevations_[static_cast<size_t>(i)]; }

 private:
  std::vector<std::array<float, kLayers>> elevations_;
  double step_ = 1;
};

// Samples per turn of the profile made from a height field (0.05°).
inline constexpr int kProfileSamples = 7200;

// The profile seen from an eye `eyeHeight` metres above the ellipsoid at the height field's
// current position, marched on `threads` threads.
PanoramaProfile skylineProfile(const terrain::HeightMap& map, double eyeHeight, int threads,
                               int samples = kProfileSamples);

}  // namespace photo
