#pragma once
#include <string>
#include <vector>

namespace astro {

// Sun-up, sun-down and total time of direct sun of one day curve (144 samples of 1 or 0).
struct DayLightFigures {
  std::string sunUpTime, sunDownTime, sunTotalTime;
  int upSample = -1, downSample = -1, sunnySamples = 0;
  // "up / down / total", as on the loading screen.
  std::string sunStats() const;
};

// Up is the first sunny sample, down the last one (the start of the last sunny ten minutes),
// total the count of sunny samples; "H:M0" texts, "-" for up and down on a day without sun.
DayLightFigures dayLightFigures(const std::vector<float>& dayCurve);

}  // namespace astro
