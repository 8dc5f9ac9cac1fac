#pragma once
// Generated frames of summits for the skyline layout's tests and benchmark: a skyline across the
// picture with summits on it and below it (nearer hills), at distances from 2 to 150 km, with
// prominences spread as in the Alps (most under 100 m, a few over 1000 m) and names of 4 to 20
// characters. A frame is given by the summits' directions, so that a turn of the view moves
// them as the camera's projection does (more at the picture's edges than at its centre).
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "labels/SkylineLayout.h"

namespace skylinetest {

struct Summit {
  int id;
  std::string name;
  float azimuth;    // radians from the view's initial centre, positive to the right
  float elevation;  // radians above the view's horizontal
  float distance, altitude, prominence, visibility;
};

struct Frame {
  float width = 1600, height = 900, fovx = 1.05f;  // 60°
  std::vector<Summit> summits;

  // The candidates with the view turned `yaw` radians to the right.
  std::vector<labels::SkylineCandidate> candidates(float yaw = 0) const {
    const float focal = width / 2 / std::tan(fovx / 2);
    std::vector<labels::SkylineCandidate> out;
    out.reserve(summits.size());
    for (const auto& s : summits) {
      const float angle = s.azimuth - yaw;
      if (std::fabs(angle) >= 1.4f) continue;  // behind the camera's side
      labels::SkylineCandidate c;
      c.id = s.id;
      c.name = s.name;
      // A level camera: the summit's direction in the camera's frame, then the picture plane.
      c.x = width / 2 + focal * std::tan(angle);
      c.y = height / 2 - focal * std::tan(s.elevation) / std::cos(angle);
      c.distance = s.distance;
      c.altitude = s.altitude;
      c.prominence = s.prominence;
      c.visibility = s.visibility;
      out.push_back(c);
    }
    return out;
  }

  labels::SkylineMetrics metrics() const {
    labels::SkylineMetrics m;
    m.width = width;
    m.height = height;
    return m;
  }
};

// `count` summits over `spread` times the field of view (by default twice: half of them in the
// frame at the start).
inline Frame realisticFrame(unsigned seed, int count, float width = 1600, float height = 900, float spread = 2) {
  Frame f;
  f.width = width;
  f.height = height;
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0, 1);
  std::normal_distribution<float> normal(0, 1);
  const char* syllables[] = {"piz", "horn", "stock", "egg", "berg", "gross", "chli", "rot", "wyss", "al", "ta", "mon"};
  for (int i = 0; i < count; ++i) {
    Summit s;
    s.id = 1000 + i;
    const int parts = 2 + static_cast<int>(unit(random) * 4);
    for (int p = 0; p < parts; ++p) s.name += syllables[static_cast<int>(unit(random) * 12) % 12];
    s.name[0] = static_cast<char>(s.name[0] - 'a' + 'A');
    s.azimuth = (unit(random) * 2 - 1) * f.fovx * spread / 2;
    // Rows on the picture at the start: the skyline a little above the middle, waving, with nearer
    // hills below it.
    const float x = s.azimuth * 500;
    const float row =
        height * 0.45f + 60 * std::sin(x / 170) + 25 * std::sin(x / 53 + 1) + std::fabs(normal(random)) * 45;
    const float focal = width / 2 / std::tan(f.fovx / 2);
    s.elevation = std::atan((height / 2 - row) * std::cos(s.azimuth) / focal);
    s.distance = 2000 * std::pow(75.0f, unit(random));
    s.altitude = 800 + 3200 * std::pow(unit(random), 0.7f);
    s.prominence = std::min(3000.0f, 60 * std::exp(1.3f * normal(random)));
    s.visibility = unit(random) < 0.8f ? 1.0f : 0.6f + 0.4f * unit(random);
    f.summits.push_back(std::move(s));
  }
  return f;
}

}  // namespace skylinetest
