#include "render/SnowCover.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Days before the first of each month in a common year.
constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
// The line's mean and half range in metres, and the day of the year of its highest point
// (mid-August: the end of the melt).
constexpr double kMeanLine = 1950, kHalfRange = 1050, kHighestDay = 229;

}  // namespace

float seasonalSnowLine(int month, int day) {
  const int m = std::clamp(month, 1, 12);
  const double dayOfYear = kDaysBefore[m - 1] + std::clamp(day, 1, 31);
  return static_cast<float>(kMeanLine + kHalfRange * std::cos(2 * kPi * (dayOfYear - kHighestDay) / 365.0));
}

}  // namespace render
