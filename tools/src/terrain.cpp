#include "terrain.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "parallel.h"

namespace pd {

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::uint32_t hash3(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B9u;
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}
double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
double smoothstep(double a, double b, double x) {
  double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Octave wavelengths in pixels, finest last.
constexpr double kWavelengths[] = {256, 128, 64, 32, 16, 8, 4, 2.5};
constexpr int kOctaves = sizeof kWavelengths / sizeof kWavelengths[0];
constexpr double kDetailGain = 0.26;  // relief of the added detail per unit of local slope
constexpr double kHurst = 1.0;        // self-similar: the slope of the detail is the same at every scale
}  // namespace

double gradientNoise(double x, double y, std::uint32_t seed) {
  double fx = std::floor(x), fy = std::floor(y);
  auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy);
  double dx = x - fx, dy = y - fy;
  static const double dirs[16][2] = {{1, 0},  {0.9239, 0.3827},   {0.7071, 0.7071},   {0.3827, 0.9239},
                                     {0, 1},  {-0.3827, 0.9239},  {-0.7071, 0.7071},  {-0.9239, 0.3827},
                                     {-1, 0}, {-0.9239, -0.3827}, {-0.7071, -0.7071}, {-0.3827, -0.9239},
                                     {0, -1}, {0.3827, -0.9239},  {0.7071, -0.7071},  {0.9239, -0.3827}};
  auto g = [&](std::int32_t cx, std::int32_t cy, double ox, double oy) {
    const double* d = dirs[hash3(cx, cy, seed) >> 28];
    return d[0] * ox + d[1] * oy;
  };
  double n00 = g(ix, iy, dx, dy), n10 = g(ix + 1, iy, dx - 1, dy);
  double n01 = g(ix, iy + 1, dx, dy - 1), n11 = g(ix + 1, iy + 1, dx - 1, dy - 1);
  double u = fade(dx), v = fade(dy);
  return 1.4142 * ((n00 * (1 - u) + n10 * u) * (1 - v) + (n01 * (1 - u) + n11 * u) * v);
}

float featherWeight(float distance, float ramp) {
  if (!(distance > 0)) return 0;
  return static_cast<float>(smoothstep(0.0, ramp, distance));
}

void surfaceNormal(const Field& h, int x, int y, double& nx, double& ny, double& nz) {
  double dx = (h.clampAt(x + 1, y) - h.clampAt(x - 1, y)) / (2 * kMetresPerPixel);
  double dz = (h.clampAt(x, y + 1) - h.clampAt(x, y - 1)) / (2 * kMetresPerPixel);
  double l = std::sqrt(dx * dx + dz * dz + 1);
  nx = -dx / l;
  ny = 1 / l;
  nz = -dz / l;
}

void applyPointConstraints(Field& h, const std::vector<HeightPoint>& pts, const Field* realWeight,
                           const std::vector<std::uint8_t>* water, int iterations, int* raised, int* adjusted) {
  std::vector<char> raisedFlag(pts.size(), 0), adjustedFlag(pts.size(), 0);
  // Each point's swell stays clear of its nearest neighbour, so that close points with
  // different heights do not fight over the same ground.
  std::vector<double> nearest(pts.size(), 1e9);
  {
    std::vector<size_t> order(pts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return gridX(pts[a].lon) < gridX(pts[b].lon); });
    for (size_t a = 0; a < order.size(); ++a) {
      double xa = gridX(pts[order[a]].lon), ya = gridY(pts[order[a]].lat);
      for (size_t b = a + 1; b < order.size(); ++b) {
        double xb = gridX(pts[order[b]].lon), yb = gridY(pts[order[b]].lat);
        if (xb - xa > 40) break;
        double d = std::hypot(xb - xa, yb - ya);
        nearest[order[a]] = std::min(nearest[order[a]], d);
        nearest[order[b]] = std::min(nearest[order[b]], d);
      }
    }
  }
  for (int it = 0; it < iterations; ++it) {
    bool any = false;
    for (size_t i = 0; i < pts.size(); ++i) {
      const auto& p = pts[i];
      double x = gridX(p.lon), y = gridY(p.lat);
      if (x < 0 || y < 0 || x > h.w - 1 || y > h.h - 1) continue;
      double r = p.elevation - h.bilinear(x, y);
      bool measured = realWeight && realWeight->bilinear(x, y) > 0.5;
      if (measured) {
        // Measured ground is only raised, at summits, and only by what a measurement
        // cuts off a sharp summit; a larger gap means the survey point is not on it.
        if (!p.summit || r <= 0 || r > 150) continue;
      }
      if (std::fabs(r) < 0.5) continue;
      any = true;
      // A bump whose flanks stay below a gradient of about 0.7.
      double radius = measured ? std::clamp(2.5 * r / kMetresPerPixel, 3.0, 12.0)
                               : std::clamp(3.0 * std::fabs(r) / kMetresPerPixel, 12.0, 40.0);
      radius = std::max(3.0, std::min(radius, 0.9 * nearest[i]));
      // large gaps at summits get a pointed top, everything else a rounded swell
      bool pointed = p.summit && r > 80;
      auto kernel = [&](double d) { return d >= 1 ? 0.0 : pointed ? (1 - d) * (1 - d) : (1 - d * d) * (1 - d * d); };
      int x0 = static_cast<int>(std::floor(x - radius)), x1 = static_cast<int>(std::ceil(x + radius));
      int y0 = static_cast<int>(std::floor(y - radius)), y1 = static_cast<int>(std::ceil(y + radius));
      // Scale so that the bilinear value at the point moves by r exactly.
      double kAtPoint = 0;
      {
        int c0 = static_cast<int>(std::floor(x)), r0 = static_cast<int>(std::floor(y));
        double fx = x - c0, fy = y - r0;
        for (int dy = 0; dy <= 1; ++dy)
          for (int dx = 0; dx <= 1; ++dx) {
            double k = kernel(std::hypot(c0 + dx - x, r0 + dy - y) / radius);
            kAtPoint += k * (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
          }
      }
      if (kAtPoint < 1e-6) continue;
      double scale = r / kAtPoint;
      for (int yy = std::max(0, y0); yy <= std::min(h.h - 1, y1); ++yy)
        for (int xx = std::max(0, x0); xx <= std::min(h.w - 1, x1); ++xx) {
          if (water && (*water)[static_cast<size_t>(yy) * h.w + xx]) continue;
          double k = kernel(std::hypot(xx - x, yy - y) / radius);
          if (k <= 0) continue;
          h.at(xx, yy) = static_cast<float>(h.at(xx, yy) + scale * k);
        }
      if (measured)
        raisedFlag[i] = 1;
      else
        adjustedFlag[i] = 1;
    }
    if (!any) break;
  }
  if (raised) *raised = static_cast<int>(std::count(raisedFlag.begin(), raisedFlag.end(), 1));
  if (adjusted) *adjusted = static_cast<int>(std::count(adjustedFlag.begin(), adjustedFlag.end(), 1));
}

void flattenLake(Field& h, std::vector<std::uint8_t>& water, const std::vector<size_t>& cells, double level) {
  for (size_t i : cells) {
    h.v[i] = static_cast<float>(level);
    water[i] = 1;
  }
  for (size_t i : cells) {
    int x = static_cast<int>(i % static_cast<size_t>(h.w)), y = static_cast<int>(i / static_cast<size_t>(h.w));
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        int xx = x + dx, yy = y + dy;
        if (xx < 0 || yy < 0 || xx >= h.w || yy >= h.h) continue;
        size_t j = static_cast<size_t>(yy) * h.w + xx;
        if (water[j]) continue;
        if (h.v[j] < level + 1.0) h.v[j] = static_cast<float>(level + 1.0);
      }
  }
}

int openTrackCorridors(Field& h, const std::vector<Track>& tracks, Field* corridorWeight, int* samples) {
  const double full = 6, edge = 30, clearance = 25;
  int lowered = 0, count = 0;
  for (const auto& t : tracks) {
    if (t.size() < 3) continue;
    std::vector<double> alt(t.size());
    for (size_t i = 0; i < t.size(); ++i) alt[i] = h.bilinear(gridX(t[i].lon), gridY(t[i].lat)) + 50;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
      double ax = gridX(t[i].lon), ay = gridY(t[i].lat), bx = gridX(t[i + 1].lon), by = gridY(t[i + 1].lat);
      double len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
      bool cap = i > 0;  // the first leg starts from the runway height, not an orb
      int x0 = static_cast<int>(std::floor(std::min(ax, bx) - edge)),
          x1 = static_cast<int>(std::ceil(std::max(ax, bx) + edge));
      int y0 = static_cast<int>(std::floor(std::min(ay, by) - edge)),
          y1 = static_cast<int>(std::ceil(std::max(ay, by) + edge));
      for (int y = std::max(0, y0); y <= std::min(h.h - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(h.w - 1, x1); ++x) {
          double tt = len2 > 0 ? ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / len2 : 0;
          tt = std::clamp(tt, 0.0, 1.0);
          double d = std::hypot(x - (ax + tt * (bx - ax)), y - (ay + tt * (by - ay)));
          if (d >= edge) continue;
          double w = d <= full ? 1.0 : 1.0 - smoothstep(full, edge, d);
          if (corridorWeight) corridorWeight->at(x, y) = std::max(corridorWeight->at(x, y), static_cast<float>(w));
          if (!cap) continue;
          double limit = alt[i] + (alt[i + 1] - alt[i]) * tt - clearance;
          double excess = h.at(x, y) - limit;
          if (d < 0.75) {
            ++count;
            if (excess > 0) ++lowered;
          }
          if (excess > 0) h.at(x, y) = static_cast<float>(h.at(x, y) - w * excess);
        }
    }
  }
  if (samples) *samples = count;
  return lowered;
}

int snapSummits(std::vector<HeightPoint>& pts, const Field& h, const Field& realWeight, int radius,
                std::vector<double>* shifts) {
  int moved = 0;
  for (auto& p : pts) {
    if (!p.summit) continue;
    double x = gridX(p.lon), y = gridY(p.lat);
    if (x < 0 || y < 0 || x > h.w - 1 || y > h.h - 1 || realWeight.bilinear(x, y) <= 0.5) continue;
    int bx = -1, by = -1;
    float best = -1e9f;
    for (int yy = std::max(0, static_cast<int>(y) - radius); yy <= std::min(h.h - 1, static_cast<int>(y) + radius + 1);
         ++yy)
      for (int xx = std::max(0, static_cast<int>(x) - radius);
           xx <= std::min(h.w - 1, static_cast<int>(x) + radius + 1); ++xx) {
        if ((xx - x) * (xx - x) + (yy - y) * (yy - y) > radius * radius || realWeight.at(xx, yy) < 0.99f) continue;
        if (h.at(xx, yy) > best) {
          best = h.at(xx, yy);
          bx = xx;
          by = yy;
        }
      }
    if (bx < 0 || best < p.elevation - 150 || best > p.elevation + 60) continue;
    if (bx == static_cast<int>(std::lround(x)) && by == static_cast<int>(std::lround(y)) &&
        std::fabs(h.bilinear(x, y) - best) < 1)
      continue;
    if (shifts) shifts->push_back(std::hypot(bx - x, by - y) * kMetresPerPixel);
    p.lon = gridLon(bx);
    p.lat = gridLat(by);
    ++moved;
  }
  return moved;
}

std::vector<std::uint8_t> blendSources(std::vector<Layer>& layers, int threads, TerrainResult& res) {
  const int W = kGridW, H = kGridH;
  Field& base = layers[0].height;
  for (float& v : base.v)
    if (std::isnan(v)) v = 500;
  res.height = base;
  res.resolution = Field(W, H, static_cast<float>(layers[0].resolution));
  res.realWeight = Field(W, H, layers[0].real ? 1.0f : 0.0f);
  std::vector<std::uint8_t> top(static_cast<size_t>(W) * H, 0);
  for (size_t li = 1; li < layers.size(); ++li) {
    Layer& L = layers[li];
    // measured data blends in over at least 2 km so its edge does not show as a seam
    float ramp = static_cast<float>(std::clamp(2.0 * L.resolution / kMetresPerPixel, L.real ? 55.0 : 20.0, 80.0));
    Field dist = distanceToNoData(L.height, ramp + 1);
    parallelRows(H, threads, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y)
        for (int x = 0; x < W; ++x) {
          size_t i = static_cast<size_t>(y) * W + x;
          float w = std::isnan(L.height.v[i]) ? 0.0f : featherWeight(dist.v[i], ramp);
          if (w <= 0) continue;
          res.height.v[i] = res.height.v[i] * (1 - w) + L.height.v[i] * w;
          res.resolution.v[i] = res.resolution.v[i] * (1 - w) + static_cast<float>(L.resolution) * w;
          res.realWeight.v[i] = res.realWeight.v[i] * (1 - w) + (L.real ? 1.0f : 0.0f) * w;
          if (w >= 0.5f) top[i] = static_cast<std::uint8_t>(li);
        }
    });
    L.height = Field();
  }
  return top;
}

std::vector<int> dominantSources(const std::vector<std::uint8_t>& top, int layerCount) {
  std::vector<int> source(kCols * kRows, 0);
  for (int ty = 1; ty <= kRows; ++ty)
    for (int tx = 1; tx <= kCols; ++tx) {
      std::vector<int> cnt(static_cast<size_t>(layerCount), 0);
      for (int y = tileTop(ty); y < tileTop(ty) + kTileH; ++y)
        for (int x = tileLeft(tx); x < tileLeft(tx) + kTileW; ++x) ++cnt[top[static_cast<size_t>(y) * kGridW + x]];
      source[static_cast<size_t>(tx + (ty - 1) * kCols - 1)] =
          static_cast<int>(std::max_element(cnt.begin(), cnt.end()) - cnt.begin());
    }
  return source;
}

LakeMasks lakeMasks(const std::vector<LakeArea>& lakes, const std::vector<LakePoint>& lakePoints, int W, int H) {
  LakeMasks m;
  m.water.assign(static_cast<size_t>(W) * H, 0);
  for (const auto& lake : lakes) {
    m.lakeCells.push_back(rasteriseCells(lake.outline, W, H));
    for (size_t i : m.lakeCells.back()) m.water[i] = 1;
  }
  Field waterNaN(W, H, 0);
  for (size_t i = 0; i < m.water.size(); ++i)
    if (m.water[i]) waterNaN.v[i] = kNaN;
  for (const auto& lp : lakePoints) {
    int x = static_cast<int>(std::lround(gridX(lp.lon))), y = static_cast<int>(std::lround(gridY(lp.lat)));
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        if (x + dx >= 0 && y + dy >= 0 && x + dx < W && y + dy < H && dx * dx + dy * dy <= 9)
          waterNaN.at(x + dx, y + dy) = kNaN;
  }
  m.distance = distanceToNoData(waterNaN, 12);
  return m;
}

Field corridorWeights(const Field& height, const std::vector<Track>& tracks) {
  Field corridor(height.w, height.h, 0);
  Field probe = height;
  int n = 0;
  openTrackCorridors(probe, tracks, &corridor, &n);
  return corridor;
}

void addReliefDetail(Field& height, const Field& realWeight, const Field& resolution, const Field& waterDistance,
                     const Field& corridor, int threads) {
  const int W = height.w, H = height.h;
  const Field smooth = height;
  parallelRows(H, threads, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < W; ++x) {
        size_t i = static_cast<size_t>(y) * W + x;
        double keep = (1 - realWeight.v[i]) * featherWeight(waterDistance.v[i], 10.0f) * (1 - 0.5 * corridor.v[i]);
        if (keep <= 0.001) continue;
        double resPx = resolution.v[i] / kMetresPerPixel;
        if (resPx <= 1.2) continue;
        const int s = 6;
        double gx = (smooth.clampAt(x + s, y) - smooth.clampAt(x - s, y)) / (2 * s * kMetresPerPixel);
        double gy = (smooth.clampAt(x, y + s) - smooth.clampAt(x, y - s)) / (2 * s * kMetresPerPixel);
        // A coarse source flattens the slopes it cannot resolve: expect at least the
        // roughness typical of its height (about 0.55 high in the Alps).
        double e = smooth.v[i];
        double prior = std::clamp(0.04 + (e - 500.0) / 3500.0, 0.04, 0.55) * smoothstep(1.5, 25.0, resPx);
        double slope = std::max({std::hypot(gx, gy), prior, 0.02});
        double mix = std::clamp(slope * 2.2, 0.0, 1.0);  // steep ground gets sharp ridges
        double sum = 0;
        for (int k = 0; k < kOctaves; ++k) {
          double lam = kWavelengths[k];
          double w = 1.0 - smoothstep(1.2 * resPx, 2.5 * resPx, lam);
          if (w <= 0) continue;
          double lm = lam * kMetresPerPixel;
          double amp = kDetailGain * slope * lm * std::pow(lm / 1000.0, kHurst - 1.0);
          double n = gradientNoise(x / lam + 0.37 * k, y / lam - 0.71 * k, 1000u + static_cast<std::uint32_t>(k));
          double ridge = (0.42 - std::fabs(n)) * 1.8;
          sum += w * amp * ((1 - mix) * n + mix * ridge);
        }
        height.v[i] = static_cast<float>(height.v[i] + keep * sum);
      }
  });
}

void openCorridorsOverCoarseGround(TerrainResult& res, const std::vector<Track>& tracks) {
  Field before = res.height;
  int n = 0;
  res.trackSamplesCapped = openTrackCorridors(res.height, tracks, nullptr, &n);
  res.trackSamples = n;
  // measured data stays as it is
  for (size_t i = 0; i < res.height.v.size(); ++i) {
    float r = res.realWeight.v[i];
    if (r > 0) res.height.v[i] = before.v[i] * r + res.height.v[i] * (1 - r);
  }
}

void flattenOutlinedLakes(TerrainResult& res, const std::vector<LakeArea>& lakes,
                          const std::vector<std::vector<size_t>>& lakeCells) {
  for (size_t li = 0; li < lakes.size(); ++li) {
    double level = lakes[li].level;
    if (std::isnan(level) && !lakeCells[li].empty()) {
      // no surveyed level: the low tenth of the ground inside the outline
      std::vector<float> hs;
      for (size_t i : lakeCells[li]) hs.push_back(res.height.v[i]);
      std::nth_element(hs.begin(), hs.begin() + static_cast<long>(hs.size() / 10), hs.end());
      level = hs[hs.size() / 10];
    }
    flattenLake(res.height, res.water, lakeCells[li], level);
    ++res.lakesFlattened;
  }
}

void flattenLakePoint(TerrainResult& res, const LakePoint& lp) {
  const int W = res.height.w, H = res.height.h;
  int px = static_cast<int>(std::lround(gridX(lp.lon))), py = static_cast<int>(std::lround(gridY(lp.lat)));
  if (px < 1 || py < 1 || px >= W - 1 || py >= H - 1) return;
  if (res.water[static_cast<size_t>(py) * W + px]) return;
  bool measured = res.realWeight.at(px, py) > 0.5;
  double tol = measured ? 1.5 : 3.0;
  int rmax = measured ? 100 : 15;
  // Flood fill of the ground at the lake level, in a local window.
  const int win = 2 * rmax + 1;
  std::vector<std::uint8_t> m(static_cast<size_t>(win) * win, 0);
  auto local = [&](int x, int y) { return static_cast<size_t>(y - py + rmax) * win + (x - px + rmax); };
  std::vector<size_t> cells;
  std::deque<std::pair<int, int>> q;
  bool leaked = false;
  if (res.height.at(px, py) <= lp.level + tol) {
    q.push_back({px, py});
    m[local(px, py)] = 1;
  }
  while (!q.empty() && !leaked) {
    auto [x, y] = q.front();
    q.pop_front();
    cells.push_back(static_cast<size_t>(y) * W + x);
    const int d4[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (auto& d : d4) {
      int xx = x + d[0], yy = y + d[1];
      if (xx < 0 || yy < 0 || xx >= W || yy >= H) continue;
      if ((xx - px) * (xx - px) + (yy - py) * (yy - py) > rmax * rmax) {
        if (res.height.at(xx, yy) <= lp.level + tol) leaked = true;
        continue;
      }
      if (m[local(xx, yy)] || res.height.at(xx, yy) > lp.level + tol) continue;
      m[local(xx, yy)] = 1;
      q.push_back({xx, yy});
    }
  }
  if (leaked) {
    cells.clear();
    std::fill(m.begin(), m.end(), 0);
  }
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (dx * dx + dy * dy <= 5 && !m[local(px + dx, py + dy)]) {
        m[local(px + dx, py + dy)] = 1;
        cells.push_back(static_cast<size_t>(py + dy) * W + px + dx);
      }
  if (cells.size() <= 21) {
    // a tarn the coarse ground does not show: a gentle hollow around its water
    for (int dy = -7; dy <= 7; ++dy)
      for (int dx = -7; dx <= 7; ++dx) {
        double d = std::hypot(dx, dy);
        int x = px + dx, y = py + dy;
        if (d <= 2.3 || d > 7 || x < 0 || y < 0 || x >= W || y >= H) continue;
        size_t j = static_cast<size_t>(y) * W + x;
        if (res.water[j] || res.realWeight.v[j] > 0.5f) continue;
        double t = smoothstep(2.3, 7.0, d);
        res.height.v[j] = static_cast<float>(lp.level + 1 + (res.height.v[j] - lp.level - 1) * t);
      }
  }
  flattenLake(res.height, res.water, cells, lp.level);
  ++res.lakePointsFlattened;
}

void markMeasuredFlatLakes(TerrainResult& res) {
  const int W = res.height.w, H = res.height.h;
  std::vector<std::uint8_t> seen(static_cast<size_t>(W) * H, 0);
  std::vector<size_t> comp;
  for (int y = 1; y < H - 1; ++y)
    for (int x = 1; x < W - 1; ++x) {
      size_t i = static_cast<size_t>(y) * W + x;
      if (seen[i] || res.water[i] || res.realWeight.v[i] < 0.99f) continue;
      float level = res.height.v[i];
      comp.clear();
      comp.push_back(i);
      seen[i] = 1;
      bool touchesEdge = false;
      for (size_t head = 0; head < comp.size(); ++head) {
        size_t j = comp[head];
        int cx = static_cast<int>(j % W), cy = static_cast<int>(j / W);
        const int d4[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (auto& d : d4) {
          int xx = cx + d[0], yy = cy + d[1];
          if (xx < 1 || yy < 1 || xx >= W - 1 || yy >= H - 1) continue;
          size_t k = static_cast<size_t>(yy) * W + xx;
          if (seen[k] || std::fabs(res.height.v[k] - level) > 0.3f) continue;
          if (res.realWeight.v[k] < 0.99f) {
            touchesEdge = true;
            continue;
          }
          seen[k] = 1;
          comp.push_back(k);
        }
      }
      if (comp.size() >= 210 && !touchesEdge) {
        flattenLake(res.height, res.water, comp, level);
        ++res.measuredFlatLakes;
      }
    }
}

void fitSurveyPoints(TerrainResult& res, std::vector<HeightPoint> points) {
  std::vector<double> shifts;
  res.snappedSummits = snapSummits(points, res.height, res.realWeight, 12, &shifts);
  if (!shifts.empty()) {
    std::nth_element(shifts.begin(), shifts.begin() + static_cast<long>(shifts.size() / 2), shifts.end());
    res.snapMedianMetres = shifts[shifts.size() / 2];
  }
  res.points = points;
  applyPointConstraints(res.height, points, &res.realWeight, &res.water, 24, &res.raisedSummits, &res.adjustedPoints);
}

void quantiseToStoredPrecision(Field& height) {
  for (float& v : height.v) {
    std::uint16_t e = encodeHeight(v);
    v = static_cast<float>(e / 65535.0 * kHeightScale);
  }
}

TerrainResult buildTerrain(TerrainInputs in, void (*progress)(const char*, double)) {
  TerrainResult res;
  auto report = [&](const char* s, double f) {
    if (progress) progress(s, f);
  };
  report("blending elevation sources", 0.05);
  std::vector<std::uint8_t> top = blendSources(in.layers, in.threads, res);
  res.tileSource = dominantSources(top, static_cast<int>(in.layers.size()));
  top.clear();

  report("lakes", 0.2);
  LakeMasks lakes = lakeMasks(in.lakes, in.lakePoints, kGridW, kGridH);
  res.water = std::move(lakes.water);
  {
    // No invented relief where the race orbs fly, nor on the water.
    Field corridor = corridorWeights(res.height, in.tracks);
    report("relief detail", 0.3);
    addReliefDetail(res.height, res.realWeight, res.resolution, lakes.distance, corridor, in.threads);
    lakes.distance = Field();
  }

  report("flight corridors", 0.5);
  openCorridorsOverCoarseGround(res, in.tracks);
  report("lakes", 0.55);
  flattenOutlinedLakes(res, in.lakes, lakes.lakeCells);
  lakes.lakeCells.clear();
  for (const auto& lp : in.lakePoints) flattenLakePoint(res, lp);
  markMeasuredFlatLakes(res);

  report("summits and passes", 0.65);
  fitSurveyPoints(res, std::move(in.points));
  quantiseToStoredPrecision(res.height);
  return res;
}

}  // namespace pd
