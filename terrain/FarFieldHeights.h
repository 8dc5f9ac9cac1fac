#pragma once
// Heights of the whole tile grid at a coarse step, for what lies beyond the loaded block: the far
// field's mesh and the lines of sight that go on past the block. Outside the few measured tiles the
// data are 1 km cells anyway, so a step of a few pixels loses nothing there.
#include <cstddef>
#include <vector>

namespace terrain {

class FarFieldHeights {
 public:
  FarFieldHeights() = default;
  // Samples at the whole grid's pixels (c × step, r × step), c < columns, r < rows; 0 m at first.
  FarFieldHeights(int step, int columns, int rows);

  int step() const { return step_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  bool empty() const { return heights_.empty(); }
  float& sample(int column, int row) { return heights_[static_cast<size_t>(row) * columns_ + column]; }
  float sample(int column, int row) const { return heights_[static_cast<size_t>(row) * columns_ + column]; }
  // Metres at a pixel of the whole grid, interpolated; the border's value outside.
  float at(double x, double y) const;
  // Whether the pixel lies within the samples.
  bool covers(double x, double y) const;
  size_t bytes() const { return heights_.size() * sizeof(float); }

 private:
  int step_ = 1, columns_ = 0, rows_ = 0;
  std::vector<float> heights_;
};

}  // namespace terrain
