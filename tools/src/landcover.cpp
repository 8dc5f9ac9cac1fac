#include "landcover.h"

#include <algorithm>
#include <cmath>

#include "landcover_classes.h"
#include "parallel.h"
#include "terrain.h"

namespace pd {

namespace {
double smoothstep(double a, double b, double x) {
  double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}
struct Rgb {
  double r, g, b;
};
Rgb mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb scale(const Rgb& a, double k) { return {a.r * k, a.g * k, a.b * k}; }
// Noise in about -1..1 at a grid position, one independent pattern per seed.
double fbm(double x, double y, double wavelength, std::uint32_t seed, int octaves = 3) {
  double sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * gradientNoise(x / wavelength, y / wavelength, seed + 17u * static_cast<std::uint32_t>(o));
    norm += amp;
    amp *= 0.5;
    wavelength *= 0.5;
  }
  return sum / norm;
}
std::uint32_t cellHash(std::int64_t x, std::int64_t y, std::uint32_t seed) {
  std::uint32_t h =
      static_cast<std::uint32_t>(x * 73856093) ^ static_cast<std::uint32_t>(y * 19349663) ^ (seed * 83492791u);
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

// Palette.
const Rgb kWater{46, 86, 118}, kWaterWinter{38, 62, 84}, kIce{222, 232, 240}, kSnow{240, 243, 248};
const Rgb kRock{128, 123, 115}, kCliff{92, 88, 84}, kScree{163, 155, 140}, kAlpine{124, 142, 84};
const Rgb kMeadow{108, 146, 68}, kMeadowDry{150, 160, 90}, kConifer{42, 70, 40}, kBroadleaf{66, 100, 46};
const Rgb kUrban{156, 146, 136}, kUrbanRoof{170, 120, 100}, kWetland{104, 122, 84};
const Rgb kFields[5] = {{140, 160, 78}, {186, 172, 110}, {118, 150, 60}, {160, 136, 96}, {132, 158, 70}};
const Rgb kWinterMeadow{150, 146, 124}, kWinterForest{58, 76, 66}, kWinterRock{96, 94, 96};
}  // namespace

namespace {

// Mean height over (2 R + 1)^2 samples around each sample of `box` (fewer at the field's edges):
// running sums along whole rows, then along whole columns of the box, so that a sample's value
// does not depend on the box.
Field regionalMean(const Field& h, const PixelBox& box, int threads) {
  const int W = h.w, H = h.h, R = 110;
  Field tmp(W, H), out(W, H);
  parallelRows(std::min(H, box.y1 + R), threads, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      double sum = 0;
      int n = 0;
      for (int x = -R; x < std::min(W, box.x1); ++x) {
        if (x + R < W) {
          sum += h.at(std::min(W - 1, x + R), y);
          ++n;
        }
        if (x - R - 1 >= 0) {
          sum -= h.at(x - R - 1, y);
          --n;
        }
        if (x >= std::max(0, box.x0)) tmp.at(x, y) = static_cast<float>(sum / std::max(1, n));
      }
    }
  });
  const int columns = box.x1 - box.x0;
  parallelFor((columns + 63) / 64, threads, [&](int b) {
    for (int x = box.x0 + b * 64; x < std::min(box.x1, box.x0 + b * 64 + 64); ++x) {
      double sum = 0;
      int n = 0;
      for (int y = -R; y < box.y1; ++y) {
        if (y + R < H) {
          sum += tmp.at(x, y + R);
          ++n;
        }
        if (y - R - 1 >= 0) {
          sum -= tmp.at(x, y - R - 1);
          --n;
        }
        if (y >= box.y0) out.at(x, y) = static_cast<float>(sum / std::max(1, n));
      }
    }
  });
  return out;
}

void markGlaciers(Field& glacier, const std::vector<GlacierPoint>& glaciers, const PixelBox& box) {
  for (const auto& g : glaciers) {
    double cx = gridX(g.lon), cy = gridY(g.lat);
    double R = 25 + 45 * g.weight;  // pixels
    for (int y = std::max(box.y0, static_cast<int>(cy - R)); y <= std::min(box.y1 - 1, static_cast<int>(cy + R)); ++y)
      for (int x = std::max(box.x0, static_cast<int>(cx - R)); x <= std::min(box.x1 - 1, static_cast<int>(cx + R));
           ++x) {
        double d = std::hypot(x - cx, y - cy) / R;
        if (d < 1) glacier.at(x, y) = std::max(glacier.at(x, y), static_cast<float>(1 - d * d));
      }
  }
}

void markTowns(Field& urban, const std::vector<TownPoint>& towns, const PixelBox& box) {
  for (const auto& t : towns) {
    if (t.population < 200) continue;
    double cx = gridX(t.lon), cy = gridY(t.lat);
    double R = std::clamp(4.0 * std::sqrt(t.population / 1000.0), 3.0, 90.0);  // pixels
    for (int y = std::max(box.y0, static_cast<int>(cy - R * 1.3));
         y <= std::min(box.y1 - 1, static_cast<int>(cy + R * 1.3)); ++y)
      for (int x = std::max(box.x0, static_cast<int>(cx - R * 1.3));
           x <= std::min(box.x1 - 1, static_cast<int>(cx + R * 1.3)); ++x) {
        double d = std::hypot(x - cx, y - cy) / R;
        double n = 0.25 * gradientNoise(x / 9.0, y / 9.0, 77);
        double v = 1.0 - smoothstep(0.6, 1.15, d + n);
        if (v > 0) urban.at(x, y) = std::max(urban.at(x, y), static_cast<float>(v));
      }
  }
}

}  // namespace

CoverFields makeCoverFields(const Field& h, const std::vector<std::uint8_t>& water,
                            const std::vector<GlacierPoint>& glaciers, const std::vector<TownPoint>& towns, int threads,
                            PixelBox box) {
  CoverFields f;
  const int W = h.w, H = h.h;
  box = box.grown(0, W, H);
  f.slope = Field(W, H);
  f.northness = Field(W, H);
  f.shade = Field(W, H);
  f.glacier = Field(W, H, 0);
  f.urban = Field(W, H, 0);
  f.water = Field(W, H, 0);
  f.n1 = Field(W, H);
  f.n2 = Field(W, H);
  f.n3 = Field(W, H);
  // light from the north-west, 40 degrees high
  const double lx = -0.5417, ly = 0.6428, lz = -0.5417;
  parallelRows(H, threads, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < W; ++x) {
        double nx, ny, nz;
        surfaceNormal(h, x, y, nx, ny, nz);
        f.shade.at(x, y) = static_cast<float>(std::max(0.0, nx * lx + ny * ly + nz * lz));
        f.water.at(x, y) = water[static_cast<size_t>(y) * W + x] ? 1.0f : 0.0f;
        if (!box.contains(x, y)) continue;
        double gx = (h.clampAt(x + 1, y) - h.clampAt(x - 1, y)) / (2 * kMetresPerPixel);
        double gy = (h.clampAt(x, y + 1) - h.clampAt(x, y - 1)) / (2 * kMetresPerPixel);
        double s = std::hypot(gx, gy);
        f.slope.at(x, y) = static_cast<float>(s);
        // facing north: the ground rises towards the south (y grows southwards)
        f.northness.at(x, y) = static_cast<float>(s > 1e-6 ? (gy / s) * std::min(1.0, s * 3) : 0);
        // noise patterns sampled on the grid
        f.n1.at(x, y) = static_cast<float>(fbm(x, y, 24, 11));
        f.n2.at(x, y) = static_cast<float>(fbm(x, y, 7, 23, 2));
        f.n3.at(x, y) = static_cast<float>(fbm(x, y, 60, 31, 2));
      }
  });
  f.regional = regionalMean(h, box, threads);
  markGlaciers(f.glacier, glaciers, box);
  markTowns(f.urban, towns, box);
  return f;
}

namespace {

// What the colouring reads at a grid position.
struct GroundSample {
  double e, s, north, shade, water, glacier, urban, n1, n2, n3, regional, grain;
  double treeLine;
};

GroundSample sampleGround(const Field& h, const CoverFields& f, double gx, double gy) {
  GroundSample g;
  g.e = h.bilinear(gx, gy);
  g.s = f.slope.bilinear(gx, gy);
  g.north = f.northness.bilinear(gx, gy);
  g.shade = f.shade.bilinear(gx, gy);
  g.water = f.water.bilinear(gx, gy);
  g.glacier = f.glacier.bilinear(gx, gy);
  g.urban = f.urban.bilinear(gx, gy);
  g.n1 = f.n1.bilinear(gx, gy);
  g.n2 = f.n2.bilinear(gx, gy);
  g.n3 = f.n3.bilinear(gx, gy);
  g.regional = f.regional.bilinear(gx, gy);
  g.grain = gradientNoise(gx * 1.7, gy * 1.7, 41);
  g.treeLine = std::clamp(1500 + 0.32 * g.regional, 1700.0, 2300.0) + 120 * g.n3 - 120 * g.north;
  return g;
}

// The kind of surface, for the winter colour.
enum class Surface { kOpen, kForest, kFrozen, kLake };

Rgb forest(const GroundSample& g) {
  double broad = smoothstep(1100, 700, g.e);
  Rgb c = mix(kConifer, kBroadleaf, std::clamp(broad + 0.3 * g.n2, 0.0, 1.0));
  return scale(c, 0.9 + 0.15 * g.grain);
}

// Field parcels: rotated cells of about 200 x 120 m, one orientation per farm area of about 2 km.
Rgb fieldParcels(double gx, double gy) {
  double a = 0.2 + 1.2 *
                       (cellHash(static_cast<std::int64_t>(std::floor(gx / 55)),
                                 static_cast<std::int64_t>(std::floor(gy / 55)), 9) %
                        1000) /
                       1000.0;
  double u = (gx * std::cos(a) + gy * std::sin(a)) / 5.5, v = (-gx * std::sin(a) + gy * std::cos(a)) / 3.2;
  std::uint32_t hc = cellHash(static_cast<std::int64_t>(std::floor(u)), static_cast<std::int64_t>(std::floor(v)), 5);
  Rgb c = kFields[hc % 5];
  if (hc % 7 == 0) c = kMeadow;
  // hedges between parcels
  double fu = u - std::floor(u), fv = v - std::floor(v);
  if (fu < 0.05 || fv < 0.07) c = mix(c, kBroadleaf, 0.5);
  return c;
}

Rgb meadow(const GroundSample& g) {
  return mix(kMeadow, kMeadowDry, std::clamp(0.35 + 0.6 * g.n2 + 0.3 * smoothstep(1200, 1900, g.e), 0.0, 1.0));
}

Rgb alpineMeadow(const GroundSample& g) {
  Rgb c = mix(kAlpine, kMeadowDry, std::clamp(0.5 + g.n2 * 0.8, 0.0, 1.0));
  if (g.s > 0.7) c = mix(c, kScree, 0.5);
  return c;
}

Rgb rock(const GroundSample& g, double steep) {
  return mix(kRock, kCliff, std::clamp(0.5 * steep + 0.3 * g.n2, 0.0, 1.0));
}

Rgb town(double gx, double gy) {
  double roofs = gradientNoise(gx * 2.3, gy * 2.3, 91);
  return mix(kUrban, kUrbanRoof, std::clamp(0.5 + roofs, 0.0, 1.0));
}

// Without measured land cover: zones from height, slope, aspect and noise, towns and glaciers
// from the catalogues.
Rgb syntheticSummer(const GroundSample& g, double gx, double gy, Surface& surface) {
  double screeLine = g.treeLine + 360 + 150 * g.n1 - 100 * g.north;
  double iceLine = 3000 - 260 * g.north - 750 * g.glacier + 120 * g.n1;
  double steep = smoothstep(0.75, 1.2, g.s + 0.15 * g.n2);  // bare cliffs
  if (g.e > iceLine && g.s < 0.9 + 0.2 * g.n2) {
    surface = Surface::kFrozen;
    return mix(kIce, kSnow, 0.5 + 0.5 * g.n2);
  }
  if (steep > 0.5 || (g.e > screeLine + 250 && g.s > 0.45)) return rock(g, steep);
  if (g.e > screeLine) {
    Rgb c = mix(kScree, kRock, std::clamp(0.5 + g.n2, 0.0, 1.0));
    if (g.e < screeLine + 200 && g.n1 > 0.1) c = mix(c, kAlpine, 0.6);
    return c;
  }
  if (g.e > g.treeLine) return alpineMeadow(g);
  // Forest likes steep ground and the belt below the tree line; farmland likes flat low ground.
  double forestP = 0.35 + 0.8 * smoothstep(0.10, 0.40, g.s) + 0.2 * smoothstep(800, 1500, g.e) -
                   0.4 * smoothstep(0.0, 0.06, 0.06 - g.s);
  forestP += 0.45 * g.n1;
  forestP -= 0.8 * smoothstep(g.treeLine - 150, g.treeLine, g.e) * (0.5 + 0.5 * g.n2);
  Rgb c;
  if (forestP > 0.55) {
    surface = Surface::kForest;
    c = forest(g);
  } else if (g.e < 1000 && g.s < 0.14) {
    c = fieldParcels(gx, gy);
  } else {
    c = meadow(g);
  }
  if (g.urban > 0.05) c = mix(c, town(gx, gy), std::clamp(g.urban * (0.8 + 0.4 * g.n2), 0.0, 1.0));
  return c;
}

// With a measured class: the class decides the surface, height and slope only its look.
Rgb classSummer(const GroundSample& g, std::uint8_t cls, double gx, double gy, Surface& surface) {
  switch (cls) {
    case landclass::kTreeCover:
    case landclass::kMangroves:
      surface = Surface::kForest;
      return forest(g);
    case landclass::kShrubland:
      return mix(mix(kAlpine, kBroadleaf, 0.45), kMeadowDry, std::clamp(0.3 + 0.4 * g.n2, 0.0, 0.6));
    case landclass::kGrassland:
      return g.e > g.treeLine ? alpineMeadow(g) : meadow(g);
    case landclass::kCropland:
      return fieldParcels(gx, gy);
    case landclass::kBuiltUp:
      return town(gx, gy);
    case landclass::kBareSparse: {
      double steep = smoothstep(0.75, 1.2, g.s + 0.15 * g.n2);
      return steep > 0.5 || g.s > 0.6 ? rock(g, steep) : mix(kScree, kRock, std::clamp(0.5 + g.n2, 0.0, 1.0));
    }
    case landclass::kSnowIce:
      surface = Surface::kFrozen;
      return mix(kIce, kSnow, 0.5 + 0.5 * g.n2);
    case landclass::kWater:
      surface = Surface::kLake;
      return kWater;
    case landclass::kWetland:
      return mix(kWetland, kMeadow, std::clamp(0.4 + 0.4 * g.n2, 0.0, 1.0));
    case landclass::kMossLichen:
      return mix(kAlpine, kScree, std::clamp(0.5 + 0.5 * g.n2, 0.0, 1.0));
    default:
      return syntheticSummer(g, gx, gy, surface);
  }
}

// Snow down to the valleys; thinner on the warm low ground, none on cliffs.
// `townShare`: how much of the point is built up (0 … 1).
Rgb winterOf(const GroundSample& g, const Rgb& summer, Surface surface, double townShare) {
  double snowCover = smoothstep(250, 650, g.e + 150 * g.n3 + 60 * g.north);
  snowCover *= 1.0 - smoothstep(0.9, 1.35, g.s + 0.2 * g.n2);
  if (surface == Surface::kFrozen) return kSnow;
  if (surface == Surface::kForest)
    // dark crowns with snow caught between them
    return mix(kWinterForest, kSnow, std::clamp(0.08 + 0.3 * std::max(0.0, g.grain) + 0.12 * snowCover, 0.0, 0.5));
  if (g.s > 0.9) return mix(kWinterRock, kSnow, std::clamp(0.35 * (1.3 - g.s) + 0.3 * g.n2, 0.0, 0.8));
  Rgb bare = mix(kWinterMeadow, summer, 0.3);
  Rgb c = mix(bare, kSnow, std::clamp(snowCover * (0.85 + 0.3 * g.n2), 0.0, 1.0));
  if (townShare > 0) c = mix(c, mix(kUrban, kSnow, 0.5), townShare * 0.7);
  return c;
}

}  // namespace

void groundColours(const Field& h, const CoverFields& f, double gx, double gy, std::uint8_t summerRgb[3],
                   std::uint8_t winterRgb[3], std::uint8_t landClass) {
  const GroundSample g = sampleGround(h, f, gx, gy);
  Surface surface = Surface::kOpen;
  const bool measured = landClass != landclass::kNone;
  Rgb summer = measured ? classSummer(g, landClass, gx, gy, surface) : syntheticSummer(g, gx, gy, surface);
  // Without a class, the catalogue's towns fading out at their edge; with one, the class.
  const double townShare = measured ? (landClass == landclass::kBuiltUp ? 1.0 : 0.0) : (g.urban > 0.05 ? g.urban : 0.0);
  Rgb winter = winterOf(g, summer, surface, townShare);
  double shade = g.shade;
  if (surface == Surface::kLake || g.water > 0.5) {
    summer = scale(kWater, 0.97 + 0.03 * g.n2);
    winter = scale(g.e > 1500 ? mix(kIce, kWaterWinter, 0.25) : kWaterWinter, 0.97 + 0.03 * g.n2);
    shade = 0.7;
  }
  // Baked relief shading, gentle enough to sit under the viewer's own lighting.
  double k = 0.72 + 0.4 * shade;
  summer = scale(summer, k);
  winter = {winter.r * k, winter.g * k, winter.b * (k * 0.9 + 0.1)};
  double gr = 1.0 + 0.04 * g.grain;
  auto put = [&](const Rgb& v, std::uint8_t* rgb) {
    rgb[0] = static_cast<std::uint8_t>(std::clamp(v.r * gr, 0.0, 255.0));
    rgb[1] = static_cast<std::uint8_t>(std::clamp(v.g * gr, 0.0, 255.0));
    rgb[2] = static_cast<std::uint8_t>(std::clamp(v.b * gr, 0.0, 255.0));
  };
  put(summer, summerRgb);
  put(winter, winterRgb);
}

void colourTiles(const Field& h, const CoverFields& f, int tx, int ty, Image& summer, Image& winter,
                 const std::vector<std::uint8_t>& classes) {
  summer = Image(kColourW, kColourH, 3);
  winter = Image(kColourW, kColourH, 3);
  double left = tileLeft(tx), top = tileTop(ty);
  for (int y = 0; y < kColourH; ++y)
    for (int x = 0; x < kColourW; ++x)
      groundColours(h, f, left + x / 3.0, top + y / 3.0, summer.at(x, y), winter.at(x, y),
                    classes.empty() ? landclass::kNone : classes[static_cast<size_t>(y) * kColourW + x]);
}

}  // namespace pd
