#include "app/window/ScriptRunner.h"

#include <cstdio>
#include <cstring>

namespace app {

namespace {
using Kind = view::ScriptStep::Kind;
constexpr SDL_TouchID kScriptTouch = 1;

// A press or release of the left button (a press with Ctrl held when the step says so).
void pushMouseButton(const view::ScriptStep& s, Uint32 windowId) {
  SDL_Event e{};
  if (s.kind == Kind::MouseDown) SDL_SetModState(s.ctrl ? KMOD_LCTRL : KMOD_NONE);
  e.type = s.kind == Kind::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = windowId;
  e.button.which = 0;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = s.kind == Kind::MouseDown ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = static_cast<Uint8>(s.clicks);
  e.button.x = static_cast<Sint32>(s.x);
  e.button.y = static_cast<Sint32>(s.y);
  SDL_PushEvent(&e);
  if (s.kind == Kind::MouseUp) SDL_SetModState(KMOD_NONE);
}

void pushMouseMotion(const view::ScriptStep& s, Uint32 windowId) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = windowId;
  e.motion.which = 0;
  e.motion.x = static_cast<Sint32>(s.x);
  e.motion.y = static_cast<Sint32>(s.y);
  SDL_PushEvent(&e);
}

void pushWheel(const view::ScriptStep& s, Uint32 windowId) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = windowId;
  e.wheel.which = 0;
  e.wheel.y = static_cast<Sint32>(s.value);
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&e);
}

void pushKey(const view::ScriptStep& s, Uint32 windowId) {
  SDL_Event e{};
  e.type = s.kind == Kind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = windowId;
  e.key.state = s.kind == Kind::KeyDown ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = ScriptRunner::keycode(s.name);
  e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
  // Shift held with the key (the modifier state is what the toolkit reads).
  const bool shifted = s.name.rfind("shift+", 0) == 0;
  e.key.keysym.mod = shifted ? KMOD_LSHIFT : KMOD_NONE;
  if (shifted || s.kind == Kind::KeyUp) SDL_SetModState(s.kind == Kind::KeyDown && shifted ? KMOD_LSHIFT : KMOD_NONE);
  SDL_PushEvent(&e);
}

// A finger of the script's touch screen, at the step's view point as a fraction of the window.
void pushFinger(const view::ScriptStep& s, int width, int height) {
  SDL_Event e{};
  e.type = s.kind == Kind::TouchDown ? SDL_FINGERDOWN : s.kind == Kind::TouchUp ? SDL_FINGERUP : SDL_FINGERMOTION;
  e.tfinger.touchId = kScriptTouch;
  e.tfinger.fingerId = s.finger;
  e.tfinger.x = s.x / static_cast<float>(width);
  e.tfinger.y = s.y / static_cast<float>(height);
  e.tfinger.pressure = 1;
  SDL_PushEvent(&e);
}

// The two-finger gesture that changes the fingers' spread.
void pushSpread(const view::ScriptStep& s) {
  SDL_Event e{};
  e.type = SDL_MULTIGESTURE;
  e.mgesture.touchId = kScriptTouch;
  e.mgesture.dDist = s.value;
  e.mgesture.numFingers = 2;
  SDL_PushEvent(&e);
}

// The typed text as the keyboard's text events come: at most a few bytes each, whole characters.
void pushText(const view::ScriptStep& s, Uint32 windowId) {
  for (size_t i = 0; i < s.name.size();) {
    size_t n = 1;
    while (i + n < s.name.size() && (static_cast<unsigned char>(s.name[i + n]) & 0xC0) == 0x80) ++n;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = windowId;
    std::memcpy(text.text.text, s.name.data() + i, n);
    SDL_PushEvent(&text);
    i += n;
  }
}
}  // namespace

ScriptRunner::ScriptRunner(view::InputScript script, int width, int height, Actions actions)
    : script_(std::move(script)), width_(width), height_(height), actions_(std::move(actions)) {}

SDL_Keycode ScriptRunner::keycode(const std::string& name) {
  if (name == "left") return SDLK_LEFT;
  if (name == "right") return SDLK_RIGHT;
  if (name == "up") return SDLK_UP;
  if (name == "down") return SDLK_DOWN;
  if (name == "plus") return SDLK_PLUS;
  if (name == "minus") return SDLK_MINUS;
  if (name == "pageup") return SDLK_PAGEUP;
  if (name == "pagedown") return SDLK_PAGEDOWN;
  if (name == "[") return SDLK_LEFTBRACKET;
  if (name == "]") return SDLK_RIGHTBRACKET;
  if (name == "w") return SDLK_w;
  if (name == "space") return SDLK_SPACE;
  if (name == "return") return SDLK_RETURN;
  if (name == "escape") return SDLK_ESCAPE;
  if (name == "m") return SDLK_m;
  if (name == "backspace") return SDLK_BACKSPACE;
  if (name == "tab" || name == "shift+tab") return SDLK_TAB;
  if (name == "f11") return SDLK_F11;
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return SDLK_a + (name[0] - 'a');
  return SDLK_UNKNOWN;
}

void ScriptRunner::start(double now) {
  start_ = now;
  started_ = true;
}

void ScriptRunner::hold(double now) {
  if (!started_) return;
  if (heldSince_) start_ += now - *heldSince_;
  heldSince_ = now;
}

void ScriptRunner::advance(double now) {
  if (!started_) return;
  if (heldSince_) start_ += now - *heldSince_;
  heldSince_.reset();
  while (next_ < script_.steps.size() && script_.steps[next_].time <= now - start_ + 1e-9) {
    const auto& step = script_.steps[next_++];
    lastPlayed_ = now - start_;
    play(step);
    // A capture shows the window as the steps before it left it: the next steps wait for it.
    if (step.kind == Kind::Capture) return;
  }
  if (next_ >= script_.steps.size() && !quitSent_ && now - start_ >= script_.duration) {
    quitSent_ = true;
    if (actions_.quit) actions_.quit();
  }
}

bool ScriptRunner::idle(double now) const {
  if (!started_) return false;
  const double clock = now - start_;
  if (clock - lastPlayed_ < kSettleSeconds) return false;
  return next_ >= script_.steps.size() || script_.steps[next_].time - clock > kFrameSeconds + 1e-9;
}

void ScriptRunner::play(const view::ScriptStep& s) {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  const Uint32 windowId = window ? SDL_GetWindowID(window) : 0;
  switch (s.kind) {
    case Kind::MouseDown:
    case Kind::MouseUp:
      pushMouseButton(s, windowId);
      break;
    case Kind::MouseMove:
      pushMouseMotion(s, windowId);
      break;
    case Kind::Wheel:
      pushWheel(s, windowId);
      break;
    case Kind::KeyDown:
    case Kind::KeyUp:
      pushKey(s, windowId);
      break;
    case Kind::TouchDown:
    case Kind::TouchMove:
    case Kind::TouchUp:
      pushFinger(s, width_, height_);
      break;
    case Kind::Spread:
      pushSpread(s);
      break;
    case Kind::Text:
      pushText(s, windowId);
      break;
    case Kind::Capture:
      if (actions_.capture) actions_.capture(s.name);
      break;
    case Kind::State:
      if (actions_.printState) actions_.printState();
      break;
    case Kind::Memory:
      if (actions_.memoryPressure) actions_.memoryPressure(s.value != 0);
      break;
    case Kind::Resize:
      if (actions_.resize) actions_.resize(static_cast<int>(s.x), static_cast<int>(s.y));
      break;
    case Kind::Fullscreen:
      if (actions_.fullscreen) actions_.fullscreen();
      break;
    case Kind::Press:
      press(s.name);
      break;
    case Kind::Quit:
      quitSent_ = true;
      if (actions_.quit) actions_.quit();
      break;
  }
}

// A press and release on the widget's centre; a widget not drawn is a script error, said once.
void ScriptRunner::press(const std::string& id) {
  const auto at = actions_.widgetCentre ? actions_.widgetCentre(id) : std::nullopt;
  if (!at) {
    std::fprintf(stderr, "warning: script: no widget \"%s\" to press\n", id.c_str());
    return;
  }
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  const Uint32 windowId = window ? SDL_GetWindowID(window) : 0;
  view::ScriptStep s;
  s.x = at->first;
  s.y = at->second;
  s.kind = Kind::MouseMove;
  pushMouseMotion(s, windowId);
  s.kind = Kind::MouseDown;
  pushMouseButton(s, windowId);
  s.kind = Kind::MouseUp;
  pushMouseButton(s, windowId);
}

}  // namespace app
