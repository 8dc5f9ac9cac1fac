#pragma once
// The refraction coefficient of the lines of sight: the fraction of the earth's curvature by which
// the air bends them down round it. 0.13 is the usual value over land by day; 0 gives straight
// lines (the geometric view).
#include <string>

namespace settings {

inline constexpr double kDefaultRefraction = 0.13;

// Why a coefficient cannot be used (not a number, or outside 0 … 1: below 0 the lines would bend
// up, above 1 more than the earth), or "" when it can.
std::string refractionProblem(double coefficient);

}  // namespace settings
