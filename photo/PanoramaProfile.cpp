#include "photo/PanoramaProfile.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "photo/Camera.h"
#include "platform/Math.h"
#include "terrain/GroundTrack.h"

namespace photo {

PanoramaProfile::PanoramaProfile(std::vector<std::array<float, kLayers>> elevations)
    : elevations_(std::move(elevations)), step_(2 * math::kPi / std::max<size_t>(1, elevations_.size())) {}

double PanoramaProfile::elevation(double azimuth, int layer) const {
  if (elevations_.empty()) return 0;
  const double position = wrapAngle(azimuth) / step_;
  const int n = samples();
  const int i = static_cast<int>(position) % n, j = (i + 1) % n;
  const double t = position - std::floor(position);
  const size_t l = static_cast<size_t>(layer);
  return elevations_[static_cast<size_t>(i)][l] * (1 - t) + elevations_[static_cast<size_t>(j)][l] * t;
}

namespace {

// The march's step at a distance: 10 m near the eye, then 0.2 % of the distance (150 m at 75 km,
// the far field's spacing).
double marchStep(double distance) { return std::max(10.0, distance * 0.002); }

// Highest apparent elevation along one azimuth, per layer.
std::array<float, kLayers> skylineAt(const terrain::HeightMap& map, const terrain::PixelGrid& grid, double azimuth,
                                     double eyeHeight, double reach) {
  const terrain::LocalFrame& frame = map.placement().frame();
  const auto track = terrain::GroundTrack::towards(frame, grid, map.myXCoord, map.myYCoord, azimuth, reach);
  // The drop of the ground below the eye's horizontal plane per squared metre, less the
  // refraction's lift.
  const double drop = (1 - frame.refraction()) / (2 * frame.radiusAt(azimuth));
  std::array<float, kLayers> out;
  double best = -1e9;  // the steepest tangent (up / distance) so far
  size_t layer = 0;
  for (double s = 10; s < reach; s += marchStep(s)) {
    while (layer + 1 < kLayers && s > kLayerReach[layer]) {
      out[layer] = static_cast<float>(std::atan(best));
      ++layer;
    }
    double x, y;
    track.at(s / reach, x, y);
    if (!map.hasGround(x, y)) break;
    const double up = map.groundAt(x, y) - s * s * drop - eyeHeight;
    best = std::max(best, up / s);
  }
  for (; layer < kLayers; ++layer) out[layer] = static_cast<float>(std::atan(best));
  return out;
}

}  // namespace

PanoramaProfile skylineProfile(const terrain::HeightMap& map, double eyeHeight, int threads, int samples) {
  std::vector<std::array<float, kLayers>> elevations(static_cast<size_t>(samples));
  const terrain::PixelGrid grid = map.pixelGrid();
  const double reach = map.reachMetres();
  map.placement();  // the frames are made once, before the threads read them
  const int n = std::max(1, threads);
  auto work = [&](int part) {
    for (int i = part; i < samples; i += n)
      elevations[static_cast<size_t>(i)] = skylineAt(map, grid, 2 * math::kPi * i / samples, eyeHeight, reach);
  };
  std::vector<std::thread> pool;
  for (int part = 1; part < n; ++part) pool.emplace_back(work, part);
  work(0);
  for (auto& t : pool) t.join();
  return PanoramaProfile(std::move(elevations));
}

}  // namespace photo
