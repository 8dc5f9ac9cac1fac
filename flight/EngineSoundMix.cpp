/*
 * Derives pitch and gain for five engine loops from one frame's flight values, carrying the
 * smoothed pitch factor to the next call in oldFreq.
 */
#include "flight/EngineSoundMix.h"

#include <algorithm>
#include <cmath>

namespace flight {

EngineMix EngineSoundMix::update(float speed, bool negativ, float distance, float throttle, float boost,
                                 float attenuation) {
  constexpr double kSpeedOfSound = 340.0;
  constexpr double kAudibleDistance = 30000.0;
  const double s = negativ ? -static_cast<double>(speed) : static_cast<double>(speed);
  // Speed counts at a tenth: approaching at 340 m/s gives 340 / 306, about 1.11.
  const float ratio = static_cast<float>(kSpeedOfSound / (s / 10.0 + kSpeedOfSound));
  freq = static_cast<float>(0.4 * ratio + 0.6 * static_cast<double>(oldFreq));

  // The clamp matters because the even power would make a negative base loud again beyond 30 km.
  const double r = std::max(0.0, (kAudibleDistance - distance) / kAudibleDistance);
  gain = static_cast<float>(std::pow(r, 30.0) * 1.5 * attenuation);
  const double t = static_cast<double>(throttle) * attenuation;
  const double f = freq, g = gain;

  EngineMix mix;
  // With full attenuation this loop fades out at throttle 0.7, where gazPostComb starts.
  mix.gaz = {static_cast<float>(f * (1.5 * t + 0.5)), static_cast<float>(std::max(0.0, (1 - t - 0.3) * (g * 0.1)))};
  mix.gazPostComb = {static_cast<float>(f * (1.5 * t + 0.5)), static_cast<float>(std::max(0.0, (t - 0.7) * g))};
  mix.near = {freq, static_cast<float>(std::max(0.0, t * g))};
  mix.far = {static_cast<float>(0.5 * f + 1), static_cast<float>(std::max(0.0, distance / kAudibleDistance))};
  mix.boost = {static_cast<float>(1.3 * boost), static_cast<float>(g * boost * 0.5)};
  oldFreq = freq;
  return mix;
}

}  // namespace flight
