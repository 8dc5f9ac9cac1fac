#include "astro/DayLight.h"

#include "platform/Localization.h"

namespace astro {

namespace {
std::string sampleText(int k) {
  return platform::format("%.0f:%.0f0", static_cast<double>(k / 6), static_cast<double>(k % 6));
}
}  // namespace

std::string DayLightFigures::sunStats() const {
  return platform::format("%s / %s / %s", sunUpTime.c_str(), sunDownTime.c_str(), sunTotalTime.c_str());
}

DayLightFigures dayLightFigures(const std::vector<float>& dayCurve) {
  DayLightFigures f;
  const int count = static_cast<int>(dayCurve.size());
  for (int k = 0; k < count; ++k) {
    if (dayCurve[k] == 1.0f) {
      if (f.upSample < 0) f.upSample = k;
      f.downSample = k;
      ++f.sunnySamples;
    }
  }
  f.sunUpTime = f.upSample >= 0 ? sampleText(f.upSample) : sampleText(24 * 6);
  // A last sunny sample at index 0 reads as 0:00, like no sample at all.
  f.sunDownTime = f.downSample > 0 ? sampleText(f.downSample) : sampleText(0);
  f.sunTotalTime = sampleText(f.sunnySamples);
  if (f.sunnySamples == 0) f.sunUpTime = f.sunDownTime = "-";
  return f;
}

}  // namespace astro
