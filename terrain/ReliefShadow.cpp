#include "terrain/ReliefShadow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "terrain/Geodesy.h"

namespace terrain {

namespace {

constexpr float kNoGround = std::numeric_limits<float>::quiet_NaN();
// The march's first step, in cells, and the growth of each step over the last.
constexpr double kFirstStep = 0.75, kStepGrowth = 1.045;

}  // namespace

ReliefShadow::ReliefShadow(float halfExtent, float spacing)
    : halfExtent_(halfExtent),
      spacing_(spacing),
      side_(std::max(2, static_cast<int>(std::ceil(2 * halfExtent / spacing)))),
      sum_(static_cast<size_t>(side_) * side_, 0.0),
      count_(sum_.size(), 0),
      lit_(sum_.size(), 255) {}

void ReliefShadow::addVertices(const float* vertices, int count, int stride) {
  for (int i = 0; i < count; ++i) {
    const float* v = vertices + static_cast<size_t>(i) * stride;
    const int col = static_cast<int>(std::floor((v[0] + halfExtent_) / spacing_));
    const int row = static_cast<int>(std::floor((v[2] + halfExtent_) / spacing_));
    if (col < 0 || row < 0 || col >= side_ || row >= side_ || !std::isfinite(v[1])) continue;
    const size_t k = static_cast<size_t>(row) * side_ + col;
    sum_[k] += v[1];
    ++count_[k];
  }
  settled_ = false;
}

void ReliefShadow::settleHeights() {
  if (settled_) return;
  std::vector<float> heights(sum_.size(), kNoGround);
  highest_ = -std::numeric_limits<float>::max();
  for (size_t k = 0; k < sum_.size(); ++k)
    if (count_[k] > 0) {
      heights[k] = static_cast<float>(sum_[k] / count_[k]);
      highest_ = std::max(highest_, heights[k]);
    }
  levels_.assign(1, std::move(heights));
  levelSides_.assign(1, side_);
  // Each level's cell the highest of the four below it (NaN only where all four have no ground).
  while (levelSides_.back() > 2) {
    const std::vector<float>& below = levels_.back();
    const int b = levelSides_.back(), n = (b + 1) / 2;
    std::vector<float> level(static_cast<size_t>(n) * n, kNoGround);
    for (int r = 0; r < b; ++r)
      for (int c = 0; c < b; ++c) {
        const float h = below[static_cast<size_t>(r) * b + c];
        float& top = level[static_cast<size_t>(r / 2) * n + c / 2];
        if (!std::isnan(h) && !(top >= h)) top = h;
      }
    levels_.push_back(std::move(level));
    levelSides_.push_back(n);
  }
  settled_ = true;
}

float ReliefShadow::heightAt(float x, float z) const {
  const int col = static_cast<int>(std::floor((x + halfExtent_) / spacing_));
  const int row = static_cast<int>(std::floor((z + halfExtent_) / spacing_));
  if (col < 0 || row < 0 || col >= side_ || row >= side_) return kNoGround;
  const size_t k = static_cast<size_t>(row) * side_ + col;
  return count_[k] > 0 ? static_cast<float>(sum_[k] / count_[k]) : kNoGround;
}

float ReliefShadow::litAt(float x, float z) const {
  const int col = static_cast<int>(std::floor((x + halfExtent_) / spacing_));
  const int row = static_cast<int>(std::floor((z + halfExtent_) / spacing_));
  if (col < 0 || row < 0 || col >= side_ || row >= side_) return 1.0f;
  return lit_[static_cast<size_t>(row) * side_ + col] / 255.0f;
}

float ReliefShadow::sample(int level, double& col, double& row) const {
  if (level > 0) {
    // The cell the point falls in: as wide as the step or wider, so the march passes none over.
    const int n = levelSides_[level];
    const int c = static_cast<int>(col) >> level, r = static_cast<int>(row) >> level;
    if (col < 0 || row < 0 || c >= n || r >= n) return kNoGround;
    col = (c + 0.5) * (1 << level);
    row = (r + 0.5) * (1 << level);
    return levels_[level][static_cast<size_t>(r) * n + c];
  }
  const double c = col - 0.5, r = row - 0.5;
  const int c0 = static_cast<int>(std::floor(c)), r0 = static_cast<int>(std::floor(r));
  if (c0 < 0 || r0 < 0 || c0 + 1 >= side_ || r0 + 1 >= side_) return kNoGround;
  const float* p = &levels_[0][static_cast<size_t>(r0) * side_ + c0];
  const float fc = static_cast<float>(c - c0), fr = static_cast<float>(r - r0);
  const float top = p[0] + (p[1] - p[0]) * fc;
  const float bottom = p[side_] + (p[side_ + 1] - p[side_]) * fc;
  return top + (bottom - top) * fr;
}

// The share of the sun's disc a cell sees: the march stops once the ground ahead hides the whole
// band, or once even the highest ground could no longer reach the band's lower edge.
uint8_t ReliefShadow::litCell(int col, int row, double dx, double dz, double sunElevation) const {
  const float h0 = levels_[0][static_cast<size_t>(row) * side_ + col];
  if (std::isnan(h0)) return 255;
  const double band = kSunDiameter + kEdgeMargin;
  const double lowest = std::tan(sunElevation - band / 2), hiding = std::tan(sunElevation + band / 2);
  // The ground's drop below the level with the distance: d² / 2R, less the refraction's share.
  const double drop = (1 - kDefaultRefraction) / (2 * kEquatorialRadius);
  const double reach = kReach / spacing_;
  const double x0 = col + 0.5, z0 = row + 0.5;
  double best = -std::numeric_limits<double>::max();
  double step = kFirstStep;
  int level = 0;
  const int topLevel = static_cast<int>(levels_.size()) - 1;
  for (double t = kFirstStep; t <= reach; t += step, step *= kStepGrowth) {
    double metres = t * spacing_;
    if ((highest_ - h0) / metres < lowest) break;
    while (level < topLevel && step > (1 << level)) ++level;
    double atCol = x0 + dx * t, atRow = z0 + dz * t;
    const float h = sample(level, atCol, atRow);
    if (std::isnan(h)) continue;
    // A coarser cell's highest ground stands at its centre (on average).
    if (level > 0)
      metres = std::max(std::sqrt((atCol - x0) * (atCol - x0) + (atRow - z0) * (atRow - z0)), t / 2) * spacing_;
    const double rise = (h - h0 - drop * metres * metres) / metres;
    if (rise > best) {
      best = rise;
      if (best >= hiding) return 0;
    }
  }
  if (best <= lowest) return 255;
  const double share = (sunElevation - std::atan(best)) / band + 0.5;
  return static_cast<uint8_t>(std::lround(255 * std::clamp(share, 0.0, 1.0)));
}

void ReliefShadow::computeRows(int firstRow, int lastRow, double dx, double dz, double sunElevation) {
  for (int row = firstRow; row < lastRow; ++row)
    for (int col = 0; col < side_; ++col) {
      const bool edge = row == 0 || col == 0 || row == side_ - 1 || col == side_ - 1;
      lit_[static_cast<size_t>(row) * side_ + col] = edge ? 255 : litCell(col, row, dx, dz, sunElevation);
    }
}

void ReliefShadow::compute(const float toSun[3], int threads) {
  settleHeights();
  const double horizontal = std::hypot(toSun[0], toSun[2]);
  const double sunElevation = std::atan2(toSun[1], horizontal);
  if (horizontal < 1e-6) {
    std::fill(lit_.begin(), lit_.end(), 255);  // the sun at the zenith: nothing shadowed
    anyShadow_ = false;
    return;
  }
  const double dx = toSun[0] / horizontal, dz = toSun[2] / horizontal;
  threads = std::clamp(threads, 1, 16);
  std::vector<std::thread> workers;
  const int rowsEach = (side_ + threads - 1) / threads;
  for (int i = 1; i < threads; ++i)
    workers.emplace_back([=, this] {
      computeRows(std::min(side_, i * rowsEach), std::min(side_, (i + 1) * rowsEach), dx, dz, sunElevation);
    });
  computeRows(0, std::min(side_, rowsEach), dx, dz, sunElevation);
  for (auto& w : workers) w.join();
  anyShadow_ = std::any_of(lit_.begin(), lit_.end(), [](uint8_t v) { return v < 255; });
}

}  // namespace terrain
