#include "platform/Fonts.h"

#include <fontconfig/fontconfig.h>

namespace platform {

std::optional<std::filesystem::path> findFont(const std::string& pattern, const std::string& family,
                                              const std::filesystem::path& fallback) {
  std::optional<std::filesystem::path> found;
  if (FcConfig* config = FcInitLoadConfigAndFonts()) {
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    FcConfigSubstitute(config, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, wanted, &result)) {
      FcChar8* matchedFamily = nullptr;
      FcChar8* file = nullptr;
      if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
          FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
          std::string(reinterpret_cast<const char*>(matchedFamily)) == family)
        found = std::filesystem::path(reinterpret_cast<const char*>(file));
      FcPatternDestroy(match);
    }
    FcPatternDestroy(wanted);
    FcConfigDestroy(config);
  }
  std::error_code ec;
  if (!found && std::filesystem::exists(fallback, ec)) found = fallback;
  return found;
}

}  // namespace platform
