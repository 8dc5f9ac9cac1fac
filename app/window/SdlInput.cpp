#include "app/window/SdlInput.h"

namespace app {

view::Key toKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT:
      return view::Key::Left;
    case SDLK_RIGHT:
      return view::Key::Right;
    case SDLK_UP:
      return view::Key::Up;
    case SDLK_DOWN:
      return view::Key::Down;
    case SDLK_PLUS:
    case SDLK_KP_PLUS:
    case SDLK_EQUALS:
      return view::Key::ZoomIn;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return view::Key::ZoomOut;
    case SDLK_PAGEUP:
      return view::Key::AltitudeUp;
    case SDLK_PAGEDOWN:
      return view::Key::AltitudeDown;
    case SDLK_LEFTBRACKET:
      return view::Key::TimeBack;
    case SDLK_RIGHTBRACKET:
      return view::Key::TimeForward;
    case SDLK_w:
      return view::Key::Walk;
    default:
      return view::Key::Other;
  }
}

std::optional<view::InputEvent> toInputEvent(const SDL_Event& e, int width, int height, double now) {
  using T = view::InputEvent::Type;
  view::InputEvent out;
  out.time = now;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      out.type = e.type == SDL_MOUSEBUTTONDOWN ? T::MouseDown : T::MouseUp;
      out.x = static_cast<float>(e.button.x);
      out.y = static_cast<float>(e.button.y);
      out.clicks = e.button.clicks;
      out.leftButton = e.button.button == SDL_BUTTON_LEFT;
      out.ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
      return out;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      out.type = T::MouseMove;
      out.x = static_cast<float>(e.motion.x);
      out.y = static_cast<float>(e.motion.y);
      return out;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.y == 0) return std::nullopt;
      out.type = T::Wheel;
      out.wheel = static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
      return out;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.key = toKey(e.key.keysym.sym);
      if (out.key == view::Key::Other) return std::nullopt;
      out.type = e.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp;
      out.repeat = e.key.repeat != 0;
      return out;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      out.type = e.type == SDL_FINGERDOWN ? T::FingerDown : e.type == SDL_FINGERUP ? T::FingerUp : T::FingerMove;
      out.finger = static_cast<int64_t>(e.tfinger.fingerId);
      out.x = e.tfinger.x * static_cast<float>(width);
      out.y = e.tfinger.y * static_cast<float>(height);
      return out;
    case SDL_MULTIGESTURE:
      out.type = T::MultiGesture;
      out.distanceDelta = e.mgesture.dDist;
      return out;
    default:
      return std::nullopt;
  }
}

}  // namespace app
