#include "photo/Aligner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/Math.h"

namespace photo {

namespace {

struct Column {
  double x, y, weight;
};

// The confident columns, at most `most` of them evenly spread.
std::vector<Column> confidentColumns(const PhotoSkyline& skyline, size_t most) {
  std::vector<Column> all;
  for (const auto& c : skyline.columns)
    if (c.confidence >= kConfident) all.push_back({c.x, c.y, c.confidence});
  if (all.size() <= most) return all;
  std::vector<Column> some;
  for (size_t k = 0; k < most; ++k) some.push_back(all[k * all.size() / most]);
  return some;
}

// The misfit of a direction against the nearest layer of the profile, radians (positive: the
// photo's skyline above the profile's).
double misfit(const PanoramaProfile& profile, double azimuth, double elevation) {
  double best = elevation - profile.elevation(azimuth, kLayers - 1);
  for (int layer = 0; layer + 1 < kLayers; ++layer) {
    const double m = elevation - profile.elevation(azimuth, layer);
    if (std::fabs(m) < std::fabs(best)) best = m;
  }
  return best;
}

// Pixels of the picture that stand for one pixel of the thresholds (those of a picture the size of
// the skyline's analysis).
double pixelUnit(const PhotoSkyline& s) { return std::max(1.0, std::max(s.width, s.height) / double(kAnalysisSide)); }

struct Candidate {
  double yaw = 0, pitch = 0, fov = 1, cost = 1e300;
};

// The fields of view the coarse search tries: steps of 5 % across the uncertainty (at least ±15 %).
std::vector<double> fovLadder(const AlignmentRequest& request) {
  const double spread = std::clamp(request.fovUncertainty, 0.15, 0.5);
  std::vector<double> out;
  for (double f = 1 - spread; f <= 1 + spread + 1e-9; f += 0.05) out.push_back(request.fov * f);
  return out;
}

// The coarse search: per yaw of the range, the best field of view and pitch with the roll at zero.
std::vector<Candidate> coarseSearch(const PhotoSkyline& skyline, const std::vector<Column>& columns,
                                    const PanoramaProfile& profile, const AlignmentRequest& request) {
  const double span = request.heading ? 2 * kHeadingWindow : 2 * math::kPi;
  const double start = request.heading ? *request.heading - kHeadingWindow : 0;
  const int steps = static_cast<int>(std::ceil(span / kCoarseStep));
  std::vector<Candidate> best(static_cast<size_t>(steps));
  const double truncation = 4 * kInlierPixels * pixelUnit(skyline);
  std::vector<double> azimuth(columns.size()), elevation(columns.size()), offsets(columns.size());
  for (double fov : fovLadder(request)) {
    const double focal = skyline.width / 2.0 / std::tan(fov / 2);
    for (size_t i = 0; i < columns.size(); ++i) {
      const double u = (columns[i].x - skyline.width / 2.0) / focal, v = (skyline.height / 2.0 - columns[i].y) / focal;
      azimuth[i] = std::atan(u);
      elevation[i] = std::atan2(v, std::hypot(1.0, u));
    }
    for (int k = 0; k < steps; ++k) {
      const double yaw = start + k * kCoarseStep;
      // The pitch: the median offset to the whole skyline, or to the near one (haze).
      double cost = 1e300, pitch = 0;
      for (int layer : {kLayers - 1, 0}) {
        for (size_t i = 0; i < columns.size(); ++i)
          offsets[i] = profile.elevation(yaw + azimuth[i], layer) - elevation[i];
        auto mid = offsets.begin() + static_cast<long>(offsets.size() / 2);
        std::nth_element(offsets.begin(), mid, offsets.end());
        double sum = 0;
        for (size_t i = 0; i < columns.size(); ++i) {
          const double r = misfit(profile, yaw + azimuth[i], elevation[i] + *mid) * focal;
          sum += columns[i].weight * std::min(r * r, truncation * truncation);
        }
        if (sum < cost) cost = sum, pitch = *mid;
      }
      if (cost < best[static_cast<size_t>(k)].cost) best[static_cast<size_t>(k)] = {wrapAngle(yaw), pitch, fov, cost};
    }
  }
  return best;
}

// The lowest few of the coarse costs, at least 1° apart.
std::vector<Candidate> bestDistinct(std::vector<Candidate> all, size_t count) {
  std::sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) { return a.cost < b.cost; });
  std::vector<Candidate> out;
  for (const auto& c : all) {
    if (out.size() == count) break;
    bool near = false;
    for (const auto& o : out) near = near || std::fabs(angleDifference(c.yaw, o.yaw)) < math::radians(1.0);
    if (!near) out.push_back(c);
  }
  return out;
}

using Parameters = std::array<double, 4>;  // yaw, pitch, roll, fov

Camera cameraOf(const Parameters& p, const PhotoSkyline& s) {
  return Camera(p[0], p[1], p[2], p[3], s.width, s.height);
}

// Each column's misfit in pixels under a camera.
void residuals(const Parameters& p, const PhotoSkyline& s, const std::vector<Column>& columns,
               const PanoramaProfile& profile, std::vector<double>& out) {
  const Camera camera = cameraOf(p, s);
  out.resize(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    const Direction d = camera.direction({columns[i].x, columns[i].y});
    out[i] = misfit(profile, d.azimuth, d.elevation) * camera.focalPixels();
  }
}

// The robust cost at a scale: Cauchy's.
double robustCost(const std::vector<double>& r, const std::vector<Column>& columns, double scale) {
  double sum = 0;
  for (size_t i = 0; i < r.size(); ++i) sum += columns[i].weight * std::log1p(r[i] * r[i] / (scale * scale));
  return sum;
}

// Solves the 4 × 4 system a x = b (Gaussian elimination with pivoting); false when singular.
bool solve(std::array<std::array<double, 5>, 4> a, Parameters& x) {
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    if (std::fabs(a[pivot][c]) < 1e-300) return false;
    std::swap(a[c], a[pivot]);
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      const double f = a[r][c] / a[c][c];
      for (int k = c; k < 5; ++k) a[r][k] -= f * a[c][k];
    }
  }
  for (int c = 0; c < 4; ++c) x[c] = a[c][4] / a[c][c];
  return true;
}

// Where the refinement may go: the field of view within the coarse ladder's range (and 5 % more),
// the pitch within ±kMaxPitch, the roll within ±kMaxRoll.
constexpr double kMaxPitch = 40 * math::kPi / 180, kMaxRoll = 30 * math::kPi / 180;
struct Bounds {
  double fovLow, fovHigh;
};
Bounds boundsOf(const AlignmentRequest& request) {
  const auto ladder = fovLadder(request);
  return {ladder.front() * 0.95, ladder.back() * 1.05};
}

// One damped Gauss-Newton step with Cauchy weights at `scale`; false when no step lowers the cost.
bool refineStep(Parameters& p, const PhotoSkyline& s, const std::vector<Column>& columns,
                const PanoramaProfile& profile, const Bounds& bounds, double scale, double& damping) {
  std::vector<double> r, shifted;
  residuals(p, s, columns, profile, r);
  const double cost = robustCost(r, columns, scale);
  std::array<std::vector<double>, 4> jacobian;
  const Parameters delta = {1e-5, 1e-5, 1e-5, 1e-5 * p[3]};
  for (int k = 0; k < 4; ++k) {
    Parameters q = p;
    q[k] += delta[k];
    residuals(q, s, columns, profile, shifted);
    jacobian[k].resize(r.size());
    for (size_t i = 0; i < r.size(); ++i) jacobian[k][i] = (shifted[i] - r[i]) / delta[k];
  }
  std::array<std::array<double, 5>, 4> normal{};
  for (size_t i = 0; i < r.size(); ++i) {
    const double w = columns[i].weight / (1 + r[i] * r[i] / (scale * scale));
    for (int a = 0; a < 4; ++a) {
      for (int b = 0; b < 4; ++b) normal[a][b] += w * jacobian[a][i] * jacobian[b][i];
      normal[a][4] -= w * jacobian[a][i] * r[i];
    }
  }
  for (int attempt = 0; attempt < 8; ++attempt) {
    auto damped = normal;
    for (int a = 0; a < 4; ++a) damped[a][a] *= 1 + damping;
    Parameters step;
    if (!solve(damped, step)) return false;
    Parameters q = p;
    for (int k = 0; k < 4; ++k) q[k] += step[k];
    q[1] = std::clamp(q[1], -kMaxPitch, kMaxPitch);
    q[2] = std::clamp(q[2], -kMaxRoll, kMaxRoll);
    q[3] = std::clamp(q[3], bounds.fovLow, bounds.fovHigh);
    residuals(q, s, columns, profile, shifted);
    if (robustCost(shifted, columns, scale) < cost) {
      p = q;
      damping = std::max(1e-6, damping / 3);
      return true;
    }
    damping *= 10;
  }
  return false;
}

// The local refinement from a coarse candidate: the robust scale shrinks from a wide catch to the
// inlier threshold.
Parameters refine(const Candidate& start, const PhotoSkyline& s, const std::vector<Column>& columns,
                  const PanoramaProfile& profile, const Bounds& bounds) {
  Parameters p = {start.yaw, start.pitch, 0, start.fov};
  const double unit = pixelUnit(s);
  double damping = 1e-3;
  for (double scale = 12 * unit; scale >= 0.99 * unit; scale *= 0.7) {
    for (int i = 0; i < 6; ++i)
      if (!refineStep(p, s, columns, profile, bounds, scale, damping)) break;
  }
  for (int i = 0; i < 10; ++i)
    if (!refineStep(p, s, columns, profile, bounds, unit, damping)) break;
  p[0] = wrapAngle(p[0]);
  return p;
}

}  // namespace

Alignment alignPhoto(const PhotoSkyline& skyline, const PanoramaProfile& profile, const AlignmentRequest& request) {
  Alignment out;
  if (!skyline.found || profile.samples() == 0) {
    out.why = skyline.found ? "no skyline of the panorama" : skyline.why;
    return out;
  }
  const std::vector<Column> coarse = confidentColumns(skyline, 160), fine = confidentColumns(skyline, 1200);
  out.columns = static_cast<int>(fine.size());
  if (fine.size() < 8) {
    out.why = "too little of the photo's skyline is clear";
    return out;
  }
  const double unit = pixelUnit(skyline), truncation = 2 * kInlierPixels * unit;
  double bestCost = 1e300;
  std::vector<double> r;
  for (const Candidate& c : bestDistinct(coarseSearch(skyline, coarse, profile, request), 6)) {
    const Parameters p = refine(c, skyline, fine, profile, boundsOf(request));
    residuals(p, skyline, fine, profile, r);
    double cost = 0, inlying = 0, total = 0, squares = 0;
    int inliers = 0;
    for (size_t i = 0; i < r.size(); ++i) {
      cost += fine[i].weight * std::min(r[i] * r[i], truncation * truncation);
      total += fine[i].weight;
      if (std::fabs(r[i]) <= kInlierPixels * unit) inlying += fine[i].weight, squares += r[i] * r[i], ++inliers;
    }
    if (cost >= bestCost) continue;
    bestCost = cost;
    out.camera = cameraOf(p, skyline);
    out.confidence = total > 0 ? inlying / total : 0;
    out.residualPixels = inliers > 0 ? std::sqrt(squares / inliers) : 0;
  }
  out.aligned = out.confidence >= kAlignedConfidence;
  if (!out.aligned) out.why = "the photo's skyline matches no part of the panorama's";
  return out;
}

}  // namespace photo
