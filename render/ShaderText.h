#pragma once
// Shader texts: the version line and the feature-flag defines put in front of a source, and the
// flag lists of the two programs that take flags.
#include <string>
#include <vector>

namespace render {

// "#version 300 es\n #define A\n #define B\n <source>" with flags, "#version 300 es\n<source>" without.
std::string shaderText(const std::string& source, const std::vector<std::string>& flags);

// Flags of the landscape program, in this order: USE_LIGHT, USE_SHADOWS, USE_GRAIN, CAN_USE_AR.
std::vector<std::string> landscapeFlags(bool useLight, bool useShadows, bool useGrain, bool canUseAR);
// Flags of the final program: one of FIELD_BLUR, ATMOSPHERE, ATMOSPHERE_AND_FIELD_BLUR, DEFAULT,
// then CAN_USE_AR when set.
std::vector<std::string> finalFlags(bool useFieldBlur, bool useAtmosphere, bool canUseAR);

}  // namespace render
