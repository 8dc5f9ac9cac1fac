#pragma once
// The repository's one π and its one degree–radian pair. Angles are radians unless a name says
// degrees; the float forms serve the view and the renderer, the double forms the geometry.
#include <numbers>

namespace math {

inline constexpr double kPi = std::numbers::pi;
inline constexpr float kPiF = std::numbers::pi_v<float>;
inline constexpr float kTwoPiF = 2 * kPiF;
inline constexpr float kHalfPiF = kPiF / 2;

// Radians in one degree, and degrees in one radian.
inline constexpr double kRadiansPerDegree = kPi / 180;
inline constexpr double kDegreesPerRadian = 180 / kPi;
inline constexpr float kRadiansPerDegreeF = kPiF / 180;
inline constexpr float kDegreesPerRadianF = 180 / kPiF;

constexpr double radians(double degrees) { return degrees * kRadiansPerDegree; }
constexpr double degrees(double radians) { return radians * kDegreesPerRadian; }
constexpr float radians(float degrees) { return degrees * kRadiansPerDegreeF; }
constexpr float degrees(float radians) { return radians * kDegreesPerRadianF; }

}  // namespace math
