#pragma once
// Shadows the relief casts in the sun: a square grid of ground heights in the mesh's frame (x east,
// z south, metres; filled from the terrain blocks' vertices, the mean of those in each cell), and
// for a direction of the sun the share of the sun's disc each cell sees over the ground towards
// it. The horizon towards the sun is found by a march from each cell, its steps growing with the
// distance, the ground beyond lowered by the earth's curvature less the refraction; the share goes
// from 0 to 1 over a band of a sun's diameter plus a margin around the horizon's elevation, so
// that the shadows' edges are soft. Cells without ground cast nothing and stay lit, and so does
// the grid's outer ring: whatever lies beyond it is unshadowed.
#include <cstdint>
#include <vector>

namespace terrain {

class ReliefShadow {
 public:
  // The apparent diameter of the sun, and the margin added to it for the grid's coarseness:
  // together the angle over which a cell passes from shadow to light, radians.
  static constexpr double kSunDiameter = 0.0093;
  static constexpr double kEdgeMargin = 0.0175;
  // The farthest a march looks for ground above the sun's line, metres.
  static constexpr double kReach = 16000;

  // A grid of `halfExtent` metres each way from the frame's origin in cells of `spacing` metres.
  ReliefShadow(float halfExtent, float spacing);

  // Adds the ground of `count` vertices of `stride` floats, each x, height, z first.
  void addVertices(const float* vertices, int count, int stride);

  // The lit share of every cell for the sun in the unit direction (x, y up, z); all dark when the
  // sun is below the level. Runs on `threads` threads.
  void compute(const float toSun[3], int threads = 2);

  int side() const { return side_; }
  float halfExtent() const { return halfExtent_; }
  float spacing() const { return spacing_; }
  // Row-major from the cell at (−halfExtent, −halfExtent), x along a row: 0 dark … 255 lit.
  const std::vector<uint8_t>& litShare() const { return lit_; }
  // The lit share at a point of the frame (the cell it falls in; 1 outside the grid).
  float litAt(float x, float z) const;
  // Whether the last compute left some cell not fully lit.
  bool anyShadow() const { return anyShadow_; }
  // The mean ground height of the cell at a point, or NaN where it has none.
  float heightAt(float x, float z) const;

 private:
  void settleHeights();
  void computeRows(int firstRow, int lastRow, double dx, double dz, double sunElevation);
  uint8_t litCell(int col, int row, double dx, double dz, double sunElevation) const;
  // The ground at the grid's cell coordinates on pyramid `level`: on the grid's own heights (0)
  // bilinear between the cells' centres, NaN where one of the four has no ground; above it the
  // cell the point falls in, whose centre then replaces the point.
  float sample(int level, double& col, double& row) const;

  float halfExtent_, spacing_;
  int side_;
  std::vector<double> sum_;
  std::vector<uint32_t> count_;
  // The heights (NaN where no vertex fell) and the pyramid of their maxima, with its sides.
  std::vector<std::vector<float>> levels_;
  std::vector<int> levelSides_;
  float highest_ = 0;
  bool settled_ = false;
  std::vector<uint8_t> lit_;
  bool anyShadow_ = false;
};

}  // namespace terrain
