#include "photo/PhotoSkyline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace photo {

namespace {

// The picture reduced by `factor` (box average), as three colour features a pixel: brightness,
// blue against red and green, red against green.
struct Reduced {
  int width = 0, height = 0, factor = 1;
  std::array<std::vector<float>, 3> feature;
  float at(int channel, int x, int y) const { return feature[channel][static_cast<size_t>(y) * width + x]; }
};

void rgbAt(const platform::Image& p, int x, int y, float rgb[3]) {
  const uint8_t* px = p.pixel(x, y);
  if (p.bytesPerPixel < 3) {
    rgb[0] = rgb[1] = rgb[2] = px[0];
    return;
  }
  rgb[0] = px[0], rgb[1] = px[1], rgb[2] = px[2];
}

Reduced reduce(const platform::Image& picture) {
  Reduced r;
  r.factor = std::max(1, (std::max(picture.width, picture.height) + kAnalysisSide - 1) / kAnalysisSide);
  r.width = std::max(1, picture.width / r.factor);
  r.height = std::max(1, picture.height / r.factor);
  for (auto& f : r.feature) f.assign(static_cast<size_t>(r.width) * r.height, 0);
  std::vector<float> sums(static_cast<size_t>(r.width) * 3);
  const float n = static_cast<float>(r.factor * r.factor);
  for (int y = 0; y < r.height; ++y) {
    std::fill(sums.begin(), sums.end(), 0.0f);
    for (int yy = y * r.factor; yy < (y + 1) * r.factor; ++yy) {
      for (int x = 0; x < r.width * r.factor; ++x) {
        float rgb[3];
        rgbAt(picture, x, yy, rgb);
        float* s = &sums[static_cast<size_t>(x / r.factor) * 3];
        s[0] += rgb[0], s[1] += rgb[1], s[2] += rgb[2];
      }
    }
    for (int x = 0; x < r.width; ++x) {
      const float red = sums[x * 3] / n, green = sums[x * 3 + 1] / n, blue = sums[x * 3 + 2] / n;
      const size_t i = static_cast<size_t>(y) * r.width + x;
      r.feature[0][i] = (red + green + blue) / 3;
      r.feature[1][i] = blue - (red + green) / 2;
      r.feature[2][i] = red - green;
    }
  }
  return r;
}

// Colour histograms of the sky and of the land over the three features.
constexpr int kBins = 16;
int binOf(const Reduced& r, size_t i) {
  auto q = [](float v, float lo, float hi) {
    return std::clamp(static_cast<int>((v - lo) / (hi - lo) * kBins), 0, kBins - 1);
  };
  return (q(r.feature[0][i], 0, 256) * kBins + q(r.feature[1][i], -128, 128)) * kBins + q(r.feature[2][i], -128, 128);
}

// Per pixel, how much more sky-like than land-like its colour is, −1 … 1, from the pixels above
// (sky) and below (land) a boundary per column, each kept `margin` rows from it.
void skyScores(const Reduced& r, const std::vector<int>& bins, const std::vector<int>& boundary, int margin,
               std::vector<float>& score) {
  std::vector<double> sky(kBins * kBins * kBins, 0), land(sky.size(), 0);
  double skyCount = 0, landCount = 0;
  for (int x = 0; x < r.width; ++x) {
    for (int y = 0; y < r.height; ++y) {
      const size_t i = static_cast<size_t>(y) * r.width + x;
      if (y < boundary[x] - margin) {
        sky[bins[i]] += 1, skyCount += 1;
      } else if (y >= boundary[x] + margin) {
        land[bins[i]] += 1, landCount += 1;
      }
    }
  }
  // A colour seen on neither side scores 0.
  const double floor = 1e-4;
  std::vector<float> ratio(sky.size());
  for (size_t k = 0; k < sky.size(); ++k) {
    const double ps = sky[k] / std::max(1.0, skyCount) + floor, pl = land[k] / std::max(1.0, landCount) + floor;
    ratio[k] = static_cast<float>(std::clamp(std::log(ps / pl), -3.0, 3.0) / 3.0);
  }
  score.resize(bins.size());
  for (size_t i = 0; i < bins.size(); ++i) score[i] = ratio[bins[i]];
}

// The colour edge between row y − 1 and row y of each column (row 0: none), in units of the
// picture's strong edges (its 90th percentile, at least kEdgeFloor levels), at most 2.
constexpr float kEdgeFloor = 6;
std::vector<float> edges(const Reduced& r) {
  std::vector<float> e(static_cast<size_t>(r.width) * r.height, 0);
  for (int y = 1; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const size_t i = static_cast<size_t>(y) * r.width + x, j = i - r.width;
      float sum = 0;
      for (int c = 0; c < 3; ++c) sum += std::fabs(r.feature[c][i] - r.feature[c][j]);
      e[i] = sum;
    }
  std::vector<float> sample;
  for (size_t i = 0; i < e.size(); i += 7) sample.push_back(e[i]);
  float scale = kEdgeFloor;
  if (!sample.empty()) {
    auto nth = sample.begin() + static_cast<long>(sample.size() * 9 / 10);
    std::nth_element(sample.begin(), nth, sample.end());
    scale = std::max(scale, *nth);
  }
  for (float& v : e) v = std::min(v / scale, 2.0f);
  return e;
}

// The first guess of the sky scores: 1 down each column to its first strong edge, −1 below. The
// edge is taken on the picture smoothed over 3 × 3 pixels, as the step over two rows: noise,
// unlike a skyline, does not survive the smoothing (and the threshold rises with what is left of
// it), and the steps of a compressed sky's gradient stay below kFirstEdgeLevels.
constexpr float kFirstEdgeLevels = 15;
std::vector<float> skyToFirstEdge(const Reduced& r) {
  const int w = r.width, h = r.height;
  std::array<std::vector<float>, 3> smooth;
  for (int c = 0; c < 3; ++c) {
    smooth[c].assign(r.feature[c].size(), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float sum = 0;
        int n = 0;
        for (int yy = std::max(0, y - 1); yy <= std::min(h - 1, y + 1); ++yy)
          for (int xx = std::max(0, x - 1); xx <= std::min(w - 1, x + 1); ++xx) sum += r.at(c, xx, yy), ++n;
        smooth[c][static_cast<size_t>(y) * w + x] = sum / n;
      }
  }
  // The two-row step of each pixel; the threshold grows with the picture's noise (the steps'
  // median: most of a picture is smooth sky or texture).
  std::vector<float> step(r.feature[0].size(), 0);
  for (size_t i = 2 * static_cast<size_t>(w); i < step.size(); ++i)
    for (int c = 0; c < 3; ++c) step[i] += std::fabs(smooth[c][i] - smooth[c][i - 2 * static_cast<size_t>(w)]);
  std::vector<float> sample;
  for (size_t i = 2 * static_cast<size_t>(w); i < step.size(); i += 5) sample.push_back(step[i]);
  float strong = kFirstEdgeLevels;
  if (!sample.empty()) {
    auto mid = sample.begin() + static_cast<long>(sample.size() / 2);
    std::nth_element(sample.begin(), mid, sample.end());
    strong = std::max(strong, 4 * *mid);
  }
  std::vector<float> score(r.feature[0].size(), -1);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      const size_t i = static_cast<size_t>(y) * w + x;
      if (y >= 2 && step[i] >= strong) break;
      score[i] = 1;
    }
  return score;
}

// The boundary row per column (0 … height) that maximises the sky scores above it, the land's
// below, the edge on it, less the bending between columns.
constexpr float kEdgeWeight = 8, kBendPerRow = 0.3f, kJumpCost = 8;
std::vector<int> bestBoundary(const Reduced& r, const std::vector<float>& score, const std::vector<float>& edge) {
  const int w = r.width, h = r.height, n = h + 1;
  std::vector<float> previous(n), current(n), column(n), reach(n);
  std::vector<int> reachFrom(n);
  std::vector<int> back(static_cast<size_t>(w) * n);
  for (int x = 0; x < w; ++x) {
    // Score of each boundary: all rows as land (b = 0), then each row moved to the sky.
    float total = 0;
    for (int y = 0; y < h; ++y) total -= score[static_cast<size_t>(y) * w + x];
    column[0] = total;
    for (int y = 0; y < h; ++y) {
      total += 2 * score[static_cast<size_t>(y) * w + x];
      column[y + 1] = total;
    }
    for (int b = 1; b < h; ++b) column[b] += kEdgeWeight * edge[static_cast<size_t>(b) * w + x];
    if (x == 0) {
      for (int b = 0; b < n; ++b) current[b] = column[b];
    } else {
      // Best predecessor under a bend cost of kBendPerRow a row, capped at kJumpCost.
      for (int b = 0; b < n; ++b) reach[b] = previous[b], reachFrom[b] = b;
      for (int b = 1; b < n; ++b)
        if (reach[b - 1] - kBendPerRow > reach[b])
          reach[b] = reach[b - 1] - kBendPerRow, reachFrom[b] = reachFrom[b - 1];
      for (int b = n - 2; b >= 0; --b)
        if (reach[b + 1] - kBendPerRow > reach[b])
          reach[b] = reach[b + 1] - kBendPerRow, reachFrom[b] = reachFrom[b + 1];
      const int best = static_cast<int>(std::max_element(previous.begin(), previous.end()) - previous.begin());
      for (int b = 0; b < n; ++b) {
        int from = reachFrom[b];
        float value = reach[b];
        if (previous[best] - kJumpCost > value) value = previous[best] - kJumpCost, from = best;
        current[b] = column[b] + value;
        back[static_cast<size_t>(x) * n + b] = from;
      }
    }
    std::swap(previous, current);
  }
  std::vector<int> boundary(w);
  int b = static_cast<int>(std::max_element(previous.begin(), previous.end()) - previous.begin());
  for (int x = w - 1; x >= 0; --x) {
    boundary[x] = b;
    if (x > 0) b = back[static_cast<size_t>(x) * n + b];
  }
  return boundary;
}

// A column's confidence from the edge on its row and the colours on each side.
double columnConfidence(const Reduced& r, const std::vector<float>& score, const std::vector<float>& edge, int x,
                        int b) {
  const int h = r.height, m = std::max(3, h / 40);
  if (b <= 1 || b >= h - 1) return 0;
  auto meanScore = [&](int from, int to) {
    from = std::max(from, 0), to = std::min(to, h);
    if (to <= from) return 0.0;
    double sum = 0;
    for (int y = from; y < to; ++y) sum += score[static_cast<size_t>(y) * r.width + x];
    return sum / (to - from);
  };
  if (meanScore(0, std::min(b, m)) <= 0) return 0;  // no sky at the column's top
  const double colour = std::clamp((meanScore(b - m, b) - meanScore(b, b + m)) / 2, 0.0, 1.0);
  const double contrast = std::clamp(static_cast<double>(edge[static_cast<size_t>(b) * r.width + x]), 0.0, 1.0);
  return contrast * std::min(1.0, 0.15 + colour);
}

// The boundary of band column `c` at full resolution: the steepest colour step within two reduced
// rows of the reduced boundary, to a fraction of a pixel.
double refinedRow(const platform::Image& picture, const Reduced& r, int c, int b) {
  const int k = r.factor;
  const int x0 = c * k, x1 = std::min(picture.width, x0 + k);
  const int y0 = std::max(1, b * k - 2 * k), y1 = std::min(picture.height - 1, b * k + 2 * k);
  if (y1 <= y0) return b * k;
  std::vector<std::array<float, 3>> rows(static_cast<size_t>(y1 - y0 + 2));
  for (int y = y0 - 1; y <= y1; ++y) {
    std::array<float, 3> sum{0, 0, 0};
    for (int x = x0; x < x1; ++x) {
      float rgb[3];
      rgbAt(picture, x, y, rgb);
      for (int i = 0; i < 3; ++i) sum[i] += rgb[i];
    }
    rows[static_cast<size_t>(y - y0 + 1)] = sum;
  }
  auto step = [&](int y) {
    const auto &a = rows[static_cast<size_t>(y - y0)], &d = rows[static_cast<size_t>(y - y0 + 1)];
    return std::fabs(d[0] - a[0]) + std::fabs(d[1] - a[1]) + std::fabs(d[2] - a[2]);
  };
  int best = y0;
  float bestStep = -1;
  for (int y = y0; y <= y1; ++y)
    if (const float s = step(y); s > bestStep) bestStep = s, best = y;
  double offset = 0;
  if (best > y0 && best < y1) {
    const double a = step(best - 1), m = bestStep, d = step(best + 1);
    const double curvature = a - 2 * m + d;
    if (curvature < 0) offset = std::clamp(0.5 * (a - d) / curvature, -0.5, 0.5);
  }
  return best + offset;
}

}  // namespace

PhotoSkyline extractSkyline(const platform::Image& picture) {
  PhotoSkyline out;
  out.width = picture.width, out.height = picture.height;
  if (picture.width < 16 || picture.height < 16 || picture.pixels.empty()) {
    out.why = "no skyline found: the picture is too small";
    return out;
  }
  const Reduced r = reduce(picture);
  std::vector<int> bins(static_cast<size_t>(r.width) * r.height);
  for (size_t i = 0; i < bins.size(); ++i) bins[i] = binOf(r, i);
  const std::vector<float> edge = edges(r);
  // First guess: the sky runs down each column to its first strong edge (a sky's gradient has
  // none); then the colour models of each side of the boundary found, a few rounds.
  std::vector<float> score = skyToFirstEdge(r);
  std::vector<int> boundary = bestBoundary(r, score, edge);
  const int margin = std::max(2, r.height / 100);
  for (int round = 0; round < 3; ++round) {
    skyScores(r, bins, boundary, margin, score);
    boundary = bestBoundary(r, score, edge);
  }
  int confident = 0;
  for (int c = 0; c < r.width; ++c) {
    SkylineColumn column;
    column.x = (c + 0.5) * r.factor;
    column.confidence = columnConfidence(r, score, edge, c, boundary[c]);
    column.y = column.confidence > 0 ? refinedRow(picture, r, c, boundary[c]) : boundary[c] * r.factor;
    confident += column.confidence >= kConfident;
    out.columns.push_back(column);
  }
  out.confidentShare = static_cast<double>(confident) / r.width;
  out.found = out.confidentShare >= 0.25;
  if (!out.found) out.why = "no skyline found: the picture shows no land against a sky";
  return out;
}

}  // namespace photo
