#pragma once
#include <string>

namespace astro {

// Localization key of the phase name for a moon age in days ("new moon", "waxing crescent"…).
const char* moonPhaseKey(float age);
// "<localized phase> (<age>/30)", e.g. the full moon at 14.8 days reads "full moon (15/30)".
std::string getMoonPhaseText(float age);
// Index 0 … 99 of the moon picture for an age: 49 at new moon, 99 and 0 around full moon.
int moonImageIndex(float age);
// "moon%d.png" with that index.
std::string moonImageName(float age);

}  // namespace astro
