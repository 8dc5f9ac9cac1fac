#include "astro/MoonPhase.h"

#include <algorithm>
#include <cmath>

#include "platform/Localization.h"

namespace astro {

const char* moonPhaseKey(float age) {
  // Odd multiples of one sixteenth of the lunation: each name covers the eighth centred on its instant.
  if (age < 1.84566f) return "new moon";
  if (age < 5.53699f) return "waxing crescent";
  if (age < 9.22831f) return "first quarter";
  if (age < 12.91963f) return "waxing gibbous";
  if (age < 16.61096f) return "full moon";
  if (age < 20.30228f) return "waning gibbous";
  if (age < 23.99361f) return "last quarter";
  if (age < 27.68493f) return "waning crescent";
  return "new moon";
}

std::string getMoonPhaseText(float age) {
  return platform::format("%s (%.0f/30)", platform::tr(moonPhaseKey(age)).c_str(), age);
}

int moonImageIndex(float age) {
  float q = std::clamp(age / 29.53f, 0.0f, 1.0f);
  q += 0.5f;
  if (q > 1) q -= 1;
  return static_cast<int>(99 * q);
}

std::string moonImageName(float age) { return "moon" + std::to_string(moonImageIndex(age)) + ".png"; }

}  // namespace astro
