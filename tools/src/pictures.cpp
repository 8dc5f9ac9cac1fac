#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pd {

namespace {
constexpr double kSynodic = 29.53;
double smoothstep(double a, double b, double x) {
  double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}
double sampleGrey(const Image& img, double u, double v) {
  // u, v in pixels, wrapping in x
  double x = u - 0.5, y = std::clamp(v - 0.5, 0.0, img.height - 1.0);
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  double fx = x - x0, fy = y - y0;
  auto px = [&](int xx, int yy) {
    xx = ((xx % img.width) + img.width) % img.width;
    yy = std::clamp(yy, 0, img.height - 1);
    const std::uint8_t* p = img.at(xx, yy);
    return img.channels >= 3 ? (p[0] + p[1] + p[2]) / 3.0 : static_cast<double>(p[0]);
  };
  return (px(x0, y0) * (1 - fx) + px(x0 + 1, y0) * fx) * (1 - fy) +
         (px(x0, y0 + 1) * (1 - fx) + px(x0 + 1, y0 + 1) * fx) * fy;
}
}  // namespace

double moonAgeForIndex(int index) {
  if (index >= 99) return kSynodic / 2;  // q exactly 1: full moon
  double q = (index + 0.5) / 99.0 - 0.5;
  if (q < 0) q += 1;
  return q * kSynodic;
}

double litFraction(double age) {
  double e = age / kSynodic * 2 * std::numbers::pi;
  return (1 - std::cos(e)) / 2;
}

Image moonPicture(const Image& albedo, double age, int size) {
  Image out(size, size, 4, 0);
  double e = age / kSynodic * 2 * std::numbers::pi;  // elongation from the sun
  double sx = std::sin(e), sz = -std::cos(e);        // sun direction: x to the right, z towards us
  double R = size * 0.49, c = size / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double u = (x + 0.5 - c) / R, v = (c - (y + 0.5)) / R;
      double r = std::sqrt(u * u + v * v);
      double edge = std::clamp((1 - r) * R + 0.5, 0.0, 1.0);
      if (edge <= 0) continue;
      double z = std::sqrt(std::max(0.0, 1 - u * u - v * v));
      double lon = std::atan2(u, z) * 180 / std::numbers::pi,
             lat = std::asin(std::clamp(v, -1.0, 1.0)) * 180 / std::numbers::pi;
      double a = sampleGrey(albedo, (lon + 180) / 360 * albedo.width, (90 - lat) / 180 * albedo.height) / 255.0;
      double mu0 = u * sx + z * sz, mu = z;
      // Lommel-Seeliger: the full moon is evenly bright to its limb.
      double lit = mu0 > 0 ? 2 * mu0 / (mu0 + mu + 1e-6) : 0;
      lit = std::min(lit, 1.6) * smoothstep(-0.03, 0.05, mu0);
      double bright = std::clamp(a * 1.25 * lit, 0.0, 1.0);
      std::uint8_t* p = out.at(x, y);
      p[0] = static_cast<std::uint8_t>(std::lround(255 * bright));
      p[1] = static_cast<std::uint8_t>(std::lround(255 * bright * 0.98));
      p[2] = static_cast<std::uint8_t>(std::lround(255 * bright * 0.94));
      p[3] = static_cast<std::uint8_t>(std::lround(255 * edge * smoothstep(0.0, 0.25, lit)));
    }
  return out;
}

Image skyFace(const std::string& face, int size) {
  Image img(size, size, 3);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double sc = 2 * (x + 0.5) / size - 1, tc = 2 * (y + 0.5) / size - 1;
      double rx, ry, rz;
      if (face == "1") {
        rx = 1;
        rz = -sc;
        ry = -tc;
      } else if (face == "3") {
        rx = -1;
        rz = sc;
        ry = -tc;
      } else if (face == "t") {
        ry = 1;
        rx = sc;
        rz = tc;
      } else if (face == "b") {
        ry = -1;
        rx = sc;
        rz = -tc;
      } else if (face == "4") {
        rz = 1;
        rx = sc;
        ry = -tc;
      } else {
        rz = -1;
        rx = -sc;
        ry = -tc;
      }
      double el = std::asin(ry / std::sqrt(rx * rx + ry * ry + rz * rz));  // radians
      double t = std::clamp(el / (std::numbers::pi / 2), -1.0, 1.0);
      double r, g, b;
      if (t >= 0) {
        // pale haze at the horizon to deep blue at the zenith
        double k = std::pow(t, 0.45);
        r = 178 + (34 - 178) * k;
        g = 205 + (86 - 205) * k;
        b = 232 + (172 - 232) * k;
      } else {
        double k = std::pow(-t, 0.6);
        r = 178 + (120 - 178) * k;
        g = 200 + (132 - 200) * k;
        b = 222 + (148 - 222) * k;
      }
      std::uint8_t* p = img.at(x, y);
      p[0] = static_cast<std::uint8_t>(std::lround(r));
      p[1] = static_cast<std::uint8_t>(std::lround(g));
      p[2] = static_cast<std::uint8_t>(std::lround(b));
    }
  return img;
}

Image starSprite(int size) {
  Image img(size, size, 4, 0);
  double c = size / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double r = std::hypot(x + 0.5 - c, y + 0.5 - c) / c;
      double core = std::exp(-r * r / 0.02);
      double halo = 0.35 * std::exp(-r * r / 0.12);
      double a = std::clamp(core + halo, 0.0, 1.0) * (1 - smoothstep(0.85, 1.0, r));
      std::uint8_t* p = img.at(x, y);
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<std::uint8_t>(std::lround(255 * a));
    }
  return img;
}

}  // namespace pd
