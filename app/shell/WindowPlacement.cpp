#include "app/shell/WindowPlacement.h"

#include <algorithm>

namespace app {

namespace {
constexpr const char* kWidth = "windowWidth";
constexpr const char* kHeight = "windowHeight";
constexpr const char* kMaximized = "windowMaximized";
constexpr const char* kFullscreen = "windowFullscreen";
}  // namespace

WindowPlacement rememberedPlacement(const platform::UserDefaults& defaults, const WindowPlacement& fallback) {
  WindowPlacement p = fallback;
  if (defaults.contains(kWidth) && defaults.contains(kHeight)) {
    const int64_t w = defaults.integerForKey(kWidth), h = defaults.integerForKey(kHeight);
    if (w > 0 && h > 0) {
      p.width = static_cast<int>(std::clamp<int64_t>(w, kWindowMinWidth, kWindowMaxWidth));
      p.height = static_cast<int>(std::clamp<int64_t>(h, kWindowMinHeight, kWindowMaxHeight));
    }
  }
  if (defaults.contains(kMaximized)) p.maximized = defaults.boolForKey(kMaximized);
  if (defaults.contains(kFullscreen)) p.fullscreen = defaults.boolForKey(kFullscreen);
  return p;
}

bool rememberPlacement(platform::UserDefaults& defaults, const WindowPlacement& placement) {
  defaults.setInteger(kWidth, placement.width);
  defaults.setInteger(kHeight, placement.height);
  defaults.setBool(kMaximized, placement.maximized);
  defaults.setBool(kFullscreen, placement.fullscreen);
  return defaults.synchronize();
}

}  // namespace app
