#include "render/ShaderText.h"

namespace render {

std::string shaderText(const std::string& source, const std::vector<std::string>& flags) {
  if (flags.empty()) return "#version 300 es\n" + source;
  std::string joined;
  for (size_t i = 0; i < flags.size(); ++i) {
    if (i) joined += "\n #define ";
    joined += flags[i];
  }
  return "#version 300 es\n #define " + joined + "\n " + source;
}

std::vector<std::string> landscapeFlags(bool useLight, bool useShadows, bool useGrain, bool canUseAR) {
  std::vector<std::string> flags;
  if (useLight) flags.push_back("USE_LIGHT");
  if (useShadows) flags.push_back("USE_SHADOWS");
  if (useGrain) flags.push_back("USE_GRAIN");
  if (canUseAR) flags.push_back("CAN_USE_AR");
  return flags;
}

std::vector<std::string> finalFlags(bool useFieldBlur, bool useAtmosphere, bool canUseAR) {
  std::vector<std::string> flags;
  if (useFieldBlur && !useAtmosphere)
    flags.push_back("FIELD_BLUR");
  else if (useAtmosphere && !useFieldBlur)
    flags.push_back("ATMOSPHERE");
  else if (useAtmosphere && useFieldBlur)
    flags.push_back("ATMOSPHERE_AND_FIELD_BLUR");
  else
    flags.push_back("DEFAULT");
  if (canUseAR) flags.push_back("CAN_USE_AR");
  return flags;
}

}  // namespace render
