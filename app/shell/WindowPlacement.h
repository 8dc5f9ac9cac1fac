#pragma once
// The window's size and state as the user left it (maximised, full screen), kept in the user
// defaults ("windowWidth", "windowHeight", "windowMaximized", "windowFullscreen"). The size kept
// is the ordinary window's, so that leaving a maximised or full-screen window restores it.
#include "platform/UserDefaults.h"

namespace app {

struct WindowPlacement {
  int width = 1280, height = 720;  // points
  bool maximized = false, fullscreen = false;
};

// The sizes the layout is made for, in points at scale 1.
inline constexpr int kWindowMinWidth = 800, kWindowMinHeight = 600;
inline constexpr int kWindowMaxWidth = 3840, kWindowMaxHeight = 2160;

// What the defaults hold, each side within the supported sizes; `fallback` when nothing (or no
// number) is stored.
WindowPlacement rememberedPlacement(const platform::UserDefaults& defaults, const WindowPlacement& fallback);
// Keeps the placement and writes the defaults; false when they cannot be written.
bool rememberPlacement(platform::UserDefaults& defaults, const WindowPlacement& placement);

}  // namespace app
