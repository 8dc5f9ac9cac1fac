#pragma once
// Dear ImGui drawing of the loading screen (status, memory, turning wheel, hint, the facts of the
// place, the blinking "click to start") and of the short key help.
#include "engine/LoadingScreen.h"

namespace app {

// `seconds`: a running clock for the wheel and the blinking. Returns true when the hint was
// clicked (a new hint, or the start while waiting).
bool drawLoadingScreen(const engine::LoadingScreen& screen, double seconds, bool turning);
// Blinking of "click to start": alpha 1 for a second, then 0.35 for a second, without end.
float blinkAlpha(double seconds);
void drawKeyHelp(const char* timeText, const char* modeText);

}  // namespace app
