#pragma once
// Photos of a made-up mountain skyline for the aligner's tests and benchmarks, painted pixel by
// pixel from the skyline's formula and a pinhole camera written here on its own (rotation
// matrices composed from the camera's turns), apart from photo::Camera and the aligner.
//
// The skyline: a far range of bumps over the whole circle (no two stretches alike) and a nearer,
// lower range in front of it over part of the circle. Looks: a clear day, dusk, haze (the far
// range nearly the sky's colour), a band of cloud across part of the sky, a dark foreground
// occluder over a fifth of the width, noise, blur; JPEG at quality 60 is done by the caller.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/Image.h"

namespace testphoto {

constexpr double kPi = 3.14159265358979323846;
inline double deg(double d) { return d * kPi / 180; }

// A small deterministic generator (the same numbers on every platform).
struct Lcg {
  uint64_t state;
  double next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  }
  double between(double a, double b) { return a + (b - a) * next(); }
};

// Bumps of elevation over the azimuth (radians), each a raised cosine.
struct Bump {
  double centre, halfWidth, height;
};

struct Skyline {
  std::vector<Bump> far, nearer;
  double farBase = deg(0.8), nearBase = -deg(3);
  static double sum(const std::vector<Bump>& bumps, double base, double azimuth) {
    double e = base;
    for (const auto& b : bumps) {
      double d = std::fmod(azimuth - b.centre + 3 * kPi, 2 * kPi) - kPi;
      if (std::fabs(d) < b.halfWidth) e += b.height * 0.5 * (1 + std::cos(kPi * d / b.halfWidth));
    }
    return e;
  }
  // The formula tabulated every 0.002° (linear between: far below a pixel's error), for speed.
  std::vector<float> farTable, nearTable;
  void tabulate() {
    const int n = 180000;
    farTable.resize(n + 1), nearTable.resize(n + 1);
    for (int i = 0; i <= n; ++i) {
      farTable[i] = static_cast<float>(sum(far, farBase, 2 * kPi * i / n));
      nearTable[i] = static_cast<float>(sum(nearer, nearBase, 2 * kPi * i / n));
    }
  }
  static double lookUp(const std::vector<float>& table, double azimuth) {
    const double n = static_cast<double>(table.size() - 1);
    double t = std::fmod(azimuth, 2 * kPi);
    if (t < 0) t += 2 * kPi;
    t *= n / (2 * kPi);
    const size_t i = std::min(static_cast<size_t>(t), table.size() - 2);
    return table[i] + (table[i + 1] - table[i]) * (t - static_cast<double>(i));
  }
  double farElevation(double azimuth) const { return lookUp(farTable, azimuth); }
  double nearElevation(double azimuth) const { return lookUp(nearTable, azimuth); }
  double elevation(double azimuth) const { return std::max(farElevation(azimuth), nearElevation(azimuth)); }
};

inline Skyline makeSkyline(uint64_t seed) {
  Lcg random{seed};
  Skyline s;
  for (int i = 0; i < 90; ++i)
    s.far.push_back({random.between(0, 2 * kPi), deg(random.between(0.6, 9)), deg(random.between(0.3, 4.5))});
  for (int i = 0; i < 25; ++i)
    s.nearer.push_back({random.between(deg(60), deg(200)), deg(random.between(2, 12)), deg(random.between(2, 7))});
  s.tabulate();
  return s;
}

struct TrueCamera {
  double yaw, pitch, roll, fov;  // radians; fov across the width
  int width, height;
};

// The direction (azimuth clockwise from north, elevation) through a picture point: the ray
// (u, v, 1) of the image plane turned by the roll about the view axis, tipped up by the pitch,
// then turned by the yaw about the vertical.
inline void directionAt(const TrueCamera& c, double px, double py, double& azimuth, double& elevation) {
  const double f = c.width / 2.0 / std::tan(c.fov / 2);
  const double u = (px - c.width / 2.0) / f, v = (c.height / 2.0 - py) / f;
  // Roll: the image axes turned against the level ones.
  const double ur = u * std::cos(c.roll) - v * std::sin(c.roll), vr = u * std::sin(c.roll) + v * std::cos(c.roll);
  // Pitch: about the level right axis; camera frame (right, forward, up).
  const double right = ur, forward = std::cos(c.pitch) - vr * std::sin(c.pitch);
  const double up = std::sin(c.pitch) + vr * std::cos(c.pitch);
  // Yaw: forward points to the azimuth yaw, right to yaw + 90°.
  const double east = forward * std::sin(c.yaw) + right * std::cos(c.yaw);
  const double north = forward * std::cos(c.yaw) - right * std::sin(c.yaw);
  azimuth = std::atan2(east, north);
  elevation = std::atan2(up, std::hypot(east, north));
}

// Where a direction shows on the picture (the inverse of directionAt), by solving it numerically:
// Newton's method on the picture point, started at the centre.
inline bool pointOf(const TrueCamera& c, double azimuth, double elevation, double& px, double& py) {
  px = c.width / 2.0, py = c.height / 2.0;
  for (int i = 0; i < 50; ++i) {
    double a, e, ax, ex, ay, ey;
    directionAt(c, px, py, a, e);
    directionAt(c, px + 0.01, py, ax, ex);
    directionAt(c, px, py + 0.01, ay, ey);
    auto wrap = [](double d) { return std::fmod(d + 3 * kPi, 2 * kPi) - kPi; };
    const double da = wrap(azimuth - a), de = elevation - e;
    const double j00 = wrap(ax - a) / 0.01, j01 = wrap(ay - a) / 0.01, j10 = (ex - e) / 0.01, j11 = (ey - e) / 0.01;
    const double det = j00 * j11 - j01 * j10;
    if (std::fabs(det) < 1e-15) return false;
    px += (j11 * da - j01 * de) / det;
    py += (-j10 * da + j00 * de) / det;
    if (std::fabs(da) + std::fabs(de) < 1e-10) return true;
  }
  return false;
}

struct Look {
  std::array<double, 3> skyTop, skyHorizon, farLand, nearLand;
  double texture = 0;     // amplitude of the land's texture, levels
  double noise = 0;       // amplitude of the picture's noise, levels
  int blur = 0;           // box blur radius, pixels
  bool cloud = false;     // a band of cloud across part of the sky
  bool occluder = false;  // a dark foreground object over a fifth of the width
};

inline Look clearDay() { return {{40, 90, 190}, {150, 190, 235}, {95, 110, 120}, {60, 85, 40}, 14, 0, 0}; }
inline Look dusk() { return {{70, 40, 110}, {250, 150, 70}, {45, 35, 50}, {20, 18, 22}, 6, 0, 0}; }
inline Look haze() { return {{110, 150, 210}, {180, 200, 225}, {160, 178, 205}, {85, 100, 80}, 8, 0, 0}; }

inline double hashNoise(int x, int y, uint32_t salt) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + salt * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xffff) / 65535.0 - 0.5;
}

// The picture of the skyline through the camera, in a look (RGB, 3 bytes a pixel).
inline platform::Image paint(const Skyline& sky, const TrueCamera& c, const Look& look) {
  platform::Image out;
  out.width = c.width, out.height = c.height, out.bytesPerPixel = 3;
  std::vector<double> rgb(static_cast<size_t>(c.width) * c.height * 3);
  const int occluderFrom = c.width * 3 / 5, occluderTo = occluderFrom + c.width / 5;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      double colour[3] = {0, 0, 0};
      // 2 × 2 samples a pixel.
      for (int s = 0; s < 4; ++s) {
        double a, e;
        directionAt(c, x + 0.25 + 0.5 * (s % 2), y + 0.25 + 0.5 * (s / 2), a, e);
        const double far = sky.farElevation(a), nearer = sky.nearElevation(a);
        const double* tone;
        double t = 0;
        std::array<double, 3> sample;
        if (e > far && e > nearer) {
          const double h = std::clamp((e + deg(2)) / deg(30), 0.0, 1.0);
          for (int k = 0; k < 3; ++k) sample[k] = look.skyHorizon[k] + (look.skyTop[k] - look.skyHorizon[k]) * h;
          // The cloud: a band between 9° and 13° of elevation over the left half of the picture.
          const double band = std::fabs(e - deg(11)) / deg(2);
          if (look.cloud && band < 1 && x < c.width / 2) {
            const double puff = 0.5 + 0.5 * std::sin(a * 120) * std::cos(e * 90);
            const double cover = std::min(1.0, (1 - band) * 1.6) * (0.6 + 0.4 * puff);
            for (int k = 0; k < 3; ++k) sample[k] = sample[k] * (1 - cover) + 235 * cover;
          }
        } else {
          tone = nearer >= far || e < nearer ? look.nearLand.data() : look.farLand.data();
          t = look.texture * hashNoise(x / 2, y / 2, 7);
          for (int k = 0; k < 3; ++k) sample[k] = tone[k] + t;
        }
        for (int k = 0; k < 3; ++k) colour[k] += sample[k] / 4;
      }
      if (look.occluder && x >= occluderFrom && x < occluderTo && y > c.height / 6)
        colour[0] = 25, colour[1] = 30, colour[2] = 20;
      for (int k = 0; k < 3; ++k) rgb[(static_cast<size_t>(y) * c.width + x) * 3 + k] = colour[k];
    }
  if (look.blur > 0) {
    std::vector<double> tmp(rgb.size());
    const int r = look.blur;
    for (int pass = 0; pass < 2; ++pass) {
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
          for (int k = 0; k < 3; ++k) {
            double sum = 0;
            int n = 0;
            for (int d = -r; d <= r; ++d) {
              const int xx = pass == 0 ? std::clamp(x + d, 0, c.width - 1) : x;
              const int yy = pass == 1 ? std::clamp(y + d, 0, c.height - 1) : y;
              sum += rgb[(static_cast<size_t>(yy) * c.width + xx) * 3 + k], ++n;
            }
            tmp[(static_cast<size_t>(y) * c.width + x) * 3 + k] = sum / n;
          }
      rgb.swap(tmp);
    }
  }
  out.pixels.resize(rgb.size());
  for (size_t i = 0; i < rgb.size(); ++i) {
    const double n = look.noise * 2 * hashNoise(static_cast<int>(i % 100003), static_cast<int>(i / 100003), 11);
    out.pixels[i] = static_cast<uint8_t>(std::clamp(std::lround(rgb[i] + n), 0L, 255L));
  }
  return out;
}

}  // namespace testphoto
