#include "terrain/TerrainQueries.h"

#include <algorithm>
#include <cmath>

#include "terrain/TileGrid.h"

namespace terrain {

namespace {

constexpr float kOutsideStart = 999999.0f;

// True when (x, y) lies strictly inside the block, one pixel away from its last row and column.
inline bool insideX(const HeightMap& m, float x) { return x > 0 && x < static_cast<float>(m.width) - 1; }
inline bool insideY(const HeightMap& m, float y) { return y > 0 && y < static_cast<float>(m.height) - 1; }

// How many steps of `stepMetres` a line of slope `lineSlope` may skip where it passes `margin`
// metres above the ground: the ground rises at most `steepest` metres a metre (the height field's
// steepest slope; the earth's curvature only lowers it further), so nothing between can reach the
// line. Far above the ground a line of sight to 250 km costs a few hundred samples; grazing it,
// every step is taken.
inline int strideFor(double margin, double stepMetres, double steepest, double lineSlope) {
  constexpr int kLongest = 256;
  const double skip = margin / ((steepest + std::max(0.0, -lineSlope)) * stepMetres);
  return skip >= kLongest ? kLongest : std::max(1, static_cast<int>(skip));
}

// A line of sight from the observer's current position set up from a march's pixel step (dx, dy)
// and its rise per step: its azimuth, the step's true length and the line's slope.
struct Sight {
  double azimuth = 0, stepMetres = 0, slope = 0;
  bool valid = false;
};
Sight sightOfStep(const HeightMap& m, float dx, float dy, float incA, float incB) {
  Sight s;
  const double east = dx * static_cast<double>(m.metresPerPixelX()),
               south = dy * static_cast<double>(m.metresPerPixelY());
  s.stepMetres = std::hypot(east, south);
  if (!(s.stepMetres > 0)) return s;
  s.azimuth = std::atan2(east, -south);
  s.slope = (std::fabs(dx) == 1.0f ? incA : incB) / s.stepMetres;
  s.valid = std::isfinite(s.slope);
  return s;
}

// One march along a line of sight from the observer: `keepGoing(g)` is the loop condition on the
// last ground height, `onStep(g, up, line)` is called after every step with the ground's height,
// where it is seen (its apparent height in the observer's frame) and the line's height above that
// point; it returns true when the march ends there. (x, y) end at the last point reached. Returns
// true when the march ended through `onStep`, false when it ran out of ground or the loop condition
// stopped it. Each step costs one interpolation and the point's placement.
template <typename KeepGoing, typename OnStep>
bool march(const HeightMap& m, float& x, float& y, float& g, float startAltitude, float dx, float dy, float incA,
           float incB, KeepGoing keepGoing, OnStep onStep, bool skipping = false) {
  const Sight sight = sightOfStep(m, dx, dy, incA, incB);
  if (!sight.valid) return false;
  const double length = m.reachMetres();
  const GridPlacement& placement = m.placement();
  const double steepest = m.steepestSlope();
  const GroundTrack track = GroundTrack::towards(placement.frame(), m.pixelGrid(), x, y, sight.azimuth, length);
  const int steps = static_cast<int>(length / sight.stepMetres);
  // Steps are skipped only by marches that look at the line and not at every step's ground.
  bool careful = !skipping;
  for (int i = 1, stride = 1; keepGoing(g); i += stride) {
    double px = 0, py = 0;
    const bool beyond = i > steps;
    if (!beyond) track.at(i * sight.stepMetres / length, px, py);
    if ((beyond || !m.hasGround(px, py)) && stride > 1) {
      // Out of the ground's reach after a skip: the steps between are taken one by one, so that
      // the march ends on the first point outside.
      i -= stride;
      stride = 1;
      careful = true;
      continue;
    }
    if (beyond) return false;
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    if (!m.hasGround(px, py)) return false;
    g = m.groundAt(px, py);
    double up, distance;
    placement.apparentHeightAndDistance(px, py, g, up, distance);
    const double line = startAltitude + distance * sight.slope;
    if (onStep(g, static_cast<float>(up), static_cast<float>(line))) return true;
    stride = careful ? 1 : strideFor(line - up, sight.stepMetres, steepest, sight.slope);
  }
  return false;
}

// Where ground of height h is seen along a ground track, and how far: exact at the track's start,
// middle and end, quadratic between (the earth's fall is quadratic in the distance, its next terms
// a fraction of a metre at 100 km). A sample then costs a few products instead of its placement.
class TrackProfile {
 public:
  TrackProfile(const GridPlacement& placement, const GroundTrack& track) {
    constexpr double kHigh = 4000;
    double up[2][3], distance[2][3];
    for (int k = 0; k < 3; ++k) {
      double x, y;
      track.at(k / 2.0, x, y);
      placement.apparentHeightAndDistance(x, y, 0, up[0][k], distance[0][k]);
      placement.apparentHeightAndDistance(x, y, kHigh, up[1][k], distance[1][k]);
    }
    fit(up[0], up0_);
    fit(distance[0], distance0_);
    double perUp[3], perDistance[3];
    for (int k = 0; k < 3; ++k) {
      perUp[k] = (up[1][k] - up[0][k]) / kHigh;
      perDistance[k] = (distance[1][k] - distance[0][k]) / kHigh;
    }
    fit(perUp, upPerMetre_);
    fit(perDistance, distancePerMetre_);
  }
  void at(double t, double h, double& up, double& distance) const {
    up = value(up0_, t) + h * value(upPerMetre_, t);
    distance = value(distance0_, t) + h * value(distancePerMetre_, t);
  }

 private:
  // f(t) = a + t (b + t c) through f(0), f(½), f(1).
  static void fit(const double f[3], double out[3]) {
    out[0] = f[0];
    out[1] = 4 * f[1] - 3 * f[0] - f[2];
    out[2] = 2 * f[0] + 2 * f[2] - 4 * f[1];
  }
  static double value(const double c[3], double t) { return c[0] + t * (c[1] + t * c[2]); }
  double up0_[3], distance0_[3], upPerMetre_[3], distancePerMetre_[3];
};

inline bool aboveSeaLevel(float g) { return g > 0; }
inline bool insideHeightRange(float g) { return g > 0 && g < kHeightScale; }

}  // namespace

float TerrainQueries::computeVisibilityWithTargetLat(float latitude, float longitude, float addedMyAltitude,
                                                     float addedTargetAltitude) {
  const HeightMap& m = map_;
  const PixelGrid grid = m.pixelGrid();
  const double tx = grid.x(longitude), ty = grid.y(latitude);
  const double ex = tx - m.myXCoord, ey = ty - m.myYCoord;
  // Half-pixel steps along the longer axis. A position that gives no usable span (not a number,
  // or absurdly far outside the grid) has no line of sight.
  const double span = 2.0 * std::max(std::fabs(ex), std::fabs(ey));
  if (!std::isfinite(ex) || !std::isfinite(ey) || !(span < 1.0e7)) return m.notVisibleAlpha();
  const int steps = static_cast<int>(span);
  if (steps <= 0) return 1.0f;
  // Where the target is seen, and the straight line from the eye to it in the frame.
  const GridPlacement& placement = m.placement();
  const double steepest = m.steepestSlope();
  const FramePoint target = placement.apparent(tx, ty, m.groundAt(tx, ty) + addedTargetAltitude);
  const double targetDistance = std::hypot(target.x, target.z);
  const double eye = m.myAltitude() + addedMyAltitude;
  if (!(targetDistance > 0)) return 1.0f;
  const double slope = (target.y - eye) / targetDistance;
  const GroundTrack track = GroundTrack::to(placement.frame(), grid, m.myXCoord, m.myYCoord, tx, ty,
                                            std::atan2(target.x, -target.z), targetDistance);
  const double halfStep = targetDistance / steps;
  const TrackProfile profile(placement, track);
  for (int i = 0; i < steps;) {
    const double t = static_cast<double>(i + 1) / steps;
    double px, py;
    track.at(t, px, py);
    if (m.hasGround(px, py)) {
      double up, distance;
      profile.at(t, m.groundAt(px, py), up, distance);
      // The line's height one step short of the sample, as the place test takes it: a summit seen
      // over its own convex shoulder counts as partly visible.
      const double line = eye + slope * (distance - halfStep);
      if (up > line) {
        // Hidden only just before the target (a summit seen over its own shoulder): partly visible.
        if (i >= steps - 15) return std::max(0.6f, 1.0f - static_cast<float>(steps - i) / 30.0f);
        return m.notVisibleAlpha();
      }
      // Every step within the last 16 before the target.
      i += std::max(1, std::min(strideFor(line - up, halfStep, steepest, slope), steps - 16 - i));
    } else {
      ++i;
    }
  }
  return 1.0f;
}

void TerrainQueries::computeElevationArray(float dx, float dy, int count, float* elevationArray) {
  const HeightMap& m = map_;
  float x = m.myXCoord;
  float y = m.myYCoord;
  for (int k = 0; k < count; ++k) {
    y += dy;
    x += dx;
    if (insideY(m, y) && insideX(m, x)) elevationArray[k] = kHeightScale * m.bilinearInterpolationHeightWithX(x, y);
  }
}

float TerrainQueries::returnDistance(float dx, float dy, float mx, float my, float incA, float incB) {
  const HeightMap& m = map_;
  float x = m.myXCoord, y = m.myYCoord;
  float g = m.groundAt(x, y);
  bool hit = march(
      m, x, y, g, m.myAltitude(), dx, dy, incA, incB, aboveSeaLevel,
      [](float, float up, float line) { return up > line; }, true);
  if (!hit) return -1.0f;
  // The true horizontal distance of the point met.
  double up, distance;
  m.placement().apparentHeightAndDistance(x, y, g, up, distance);
  return static_cast<float>(distance);
}

const float* TerrainQueries::returnLatLong(float dx, float dy, float incA, float incB) {
  HeightMap& m = map_;
  float x = m.myXCoord, y = m.myYCoord;
  float g = m.groundAt(x, y);
  // The last point reached when no ground is met: where the line leaves the ground's reach.
  march(
      m, x, y, g, m.myAltitude(), dx, dy, incA, incB, aboveSeaLevel,
      [](float, float up, float line) { return up > line; }, true);
  auto [latitude, longitude] = m.latLongOfBlock(x, y);
  m.heightMapLatLong[0] = latitude;
  m.heightMapLatLong[1] = longitude;
  return m.heightMapLatLong;
}

const float* TerrainQueries::returnDenivPosNegSlope(float dx, float dy, float mx, float my, float incA, float incB) {
  const HeightMap& m = map_;
  denivPosNegSlope_[0] = denivPosNegSlope_[1] = denivPosNegSlope_[2] = 0;
  float x = m.myXCoord, y = m.myYCoord;
  float g = m.groundAt(x, y);
  float previous = g;
  float ascent = 0, descent = 0;
  bool hit =
      march(m, x, y, g, m.myAltitude(), dx, dy, incA, incB, aboveSeaLevel, [&](float ground, float up, float line) {
        const float delta = ground - previous;
        if (up > line) return true;  // the hit step's difference is not kept
        if (delta > 0)
          ascent += delta;
        else
          descent += delta;
        denivPosNegSlope_[0] = ascent;
        denivPosNegSlope_[1] = descent;
        previous = ground;
        return false;
      });
  if (hit) {
    auto neighbour = [&](float nx, float ny) {
      if (!m.hasGround(nx, ny)) return g;
      return m.groundAt(nx, ny);
    };
    const float h1 = neighbour(x, y + 1), h2 = neighbour(x, y - 1);
    const float h3 = neighbour(x + 1, y), h4 = neighbour(x - 1, y);
    // Each axis over its own true pixel size.
    const float sy = std::fabs(h1 - h2) / (2.0f * m.metresPerPixelY());
    const float sx = std::fabs(h4 - h3) / (2.0f * m.metresPerPixelX());
    denivPosNegSlope_[2] = 100.0f * std::sqrt(sy * sy + sx * sx);
  }
  return denivPosNegSlope_;
}

float TerrainQueries::returnWalkingSpeed(float dx, float dy, float mx, float my, float incA, float incB) {
  const HeightMap& m = map_;
  const double stepLength = sightOfStep(m, dx, dy, incA, incB).stepMetres;
  float x = m.myXCoord, y = m.myYCoord;
  float g = m.groundAt(x, y);
  float previous = g;
  double sum = 0;
  int count = 1;
  march(m, x, y, g, m.myAltitude(), dx, dy, incA, incB, aboveSeaLevel, [&](float ground, float up, float line) {
    const float gradient = std::atan(static_cast<float>((ground - previous) / stepLength));
    sum += 6.0 * std::exp(-3.5 * std::fabs(static_cast<double>(gradient) + 0.05));
    ++count;
    previous = ground;
    return up > line;
  });
  return static_cast<float>(sum / count);
}

float TerrainQueries::computeStarVisibility(float dx, float dy, float incA, float incB) {
  const HeightMap& m = map_;
  float x = m.myXCoord, y = m.myYCoord;
  float g = m.groundAt(x, y);
  bool hit = march(
      m, x, y, g, m.myAltitude(), dx, dy, incA, incB, insideHeightRange,
      [](float, float up, float line) { return up > line; }, true);
  return hit ? m.notVisibleAlpha() : 0.8f;
}

float TerrainQueries::computeSunVisibility(float dx, float dy, float incA, float incB, float latitude,
                                           float longitude) {
  const HeightMap& m = map_;
  auto [x, y] = m.blockCoordinates(latitude, longitude);
  float g = m.groundAt(x, y);
  if (!insideHeightRange(g) || (dx == 0 && dy == 0)) return 1.0f;
  // From the tested point, straight through the pixels: the relief that hides the sun lies near,
  // where the track's bend is a few metres. The ground falls away below the point's horizon by
  // the earth's curvature, less the refraction's bend of the line: (1 − k) s² / 2R, R the mean
  // radius of curvature where the observer stands.
  const LocalFrame& frame = m.startFrame();
  const double fall = (1 - frame.refraction()) / (2 * std::sqrt(frame.meridianRadius() * frame.primeVerticalRadius()));
  const double east = dx * static_cast<double>(m.metresPerPixelX()),
               south = dy * static_cast<double>(m.metresPerPixelY());
  const double step2 = east * east + south * south;
  const float start = g + 5.0f;
  float a = start, b = start;
  const bool majorX = std::fabs(dx) == 1.0f;
  for (int i = 1; insideHeightRange(g); ++i) {
    y += dy;
    x += dx;
    if (!m.hasGround(x, y)) return 1.0f;
    a += incA;
    b += incB;
    const float line = majorX ? a : b;
    g = m.groundAt(x, y);
    // Shadow as soon as the line toward the sun passes less than 5 m above the ground.
    if (line - (g - static_cast<float>(fall * step2 * i * i)) < 5.0f) return 0.0f;
  }
  return 1.0f;
}

float TerrainQueries::returnXYZAltitude(float ex, float ez, float h, float mx, float my) {
  const HeightMap& m = map_;
  const float x = m.myInitXCoord + ex / mx;
  const float y = m.myInitYCoord + ez / my;
  if (!insideY(m, y) || !insideX(m, x)) return kOutsideStart;
  // The terrain's height where the scene has it: seen from the start position.
  return m.myAltitude() + h - static_cast<float>(m.startPlacement().apparent(x, y, m.groundAt(x, y)).y);
}

float TerrainQueries::returnPlaneAltitude(float ex, float ez, float h, float mx, float my) {
  const HeightMap& m = map_;
  const float x = m.myXCoord + ex / mx;
  const float y = m.myYCoord + ez / my;
  if (!insideY(m, y) || !insideX(m, x)) return -1.0f;
  return m.myAltitude() + h - static_cast<float>(m.startPlacement().apparent(x, y, m.groundAt(x, y)).y);
}

const float* TerrainQueries::returnPlaneLatLon(float ex, float ez, float mx, float my) {
  HeightMap& m = map_;
  auto [latitude, longitude] = m.latLongOfBlock(ex / mx + m.myXCoord, ez / my + m.myYCoord);
  m.heightMapLatLong[0] = latitude;
  m.heightMapLatLong[1] = longitude;
  return m.heightMapLatLong;
}

}  // namespace terrain
