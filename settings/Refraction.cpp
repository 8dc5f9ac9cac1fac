#include "settings/Refraction.h"

#include <cmath>
#include <cstdio>

namespace settings {

std::string refractionProblem(double coefficient) {
  if (std::isfinite(coefficient) && coefficient >= 0 && coefficient <= 1) return {};
  char text[200];
  std::snprintf(text, sizeof text,
                "refraction coefficient %g out of range: it must lie between 0 (straight lines of sight) and 1 "
                "(lines bent as much as the earth)",
                coefficient);
  return text;
}

}  // namespace settings
