#pragma once
// The thin SDL side of the desktop input: SDL events as the view's plain input events.
#include <SDL2/SDL.h>

#include <optional>

#include "view/DesktopInput.h"

namespace app {

// The event in view points (`width` × `height` is the window in points), or nothing when it is
// not an input of the panorama (mouse events SDL made from touches come as fingers instead).
std::optional<view::InputEvent> toInputEvent(const SDL_Event& event, int width, int height, double now);
// The key of the panorama's keyboard mapping.
view::Key toKey(SDL_Keycode key);

}  // namespace app
