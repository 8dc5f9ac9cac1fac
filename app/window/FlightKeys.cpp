#include "app/window/FlightKeys.h"

#include <imgui.h>

namespace app {

FlightKeys::Action FlightKeys::key(SDL_Keycode key, bool down, bool repeat) {
  switch (key) {
    case SDLK_LEFT:
      keys_.left = down;
      return Action::kNone;
    case SDLK_RIGHT:
      keys_.right = down;
      return Action::kNone;
    case SDLK_UP:
      keys_.up = down;
      return Action::kNone;
    case SDLK_DOWN:
      keys_.down = down;
      return Action::kNone;
    case SDLK_a:
    case SDLK_LEFTBRACKET:
      keys_.rudderLeft = down;
      return Action::kNone;
    case SDLK_d:
    case SDLK_RIGHTBRACKET:
      keys_.rudderRight = down;
      return Action::kNone;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
    case SDLK_PAGEUP:
      keys_.throttleUp = down;
      return Action::kNone;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
    case SDLK_PAGEDOWN:
      keys_.throttleDown = down;
      return Action::kNone;
    case SDLK_b:
      if (down == boostHeld_) return Action::kNone;  // the keyboard's repeats
      boostHeld_ = down;
      return down ? Action::kBoostStart : Action::kBoostStop;
    default:
      break;
  }
  if (!down || repeat) return Action::kNone;
  switch (key) {
    case SDLK_v:
      return Action::kNextView;
    case SDLK_g:
      return Action::kTilt;
    case SDLK_h:
      return Action::kHelp;
    case SDLK_p:
    case SDLK_SPACE:
      return Action::kPause;
    case SDLK_RETURN:
      return Action::kRestart;
    case SDLK_ESCAPE:
      return Action::kQuit;
    default:
      return Action::kNone;
  }
}

void FlightKeys::stickStart(float x, float y) {
  stickHeld_ = true;
  stickX_ = x;
  stickY_ = y;
}

std::pair<float, float> FlightKeys::stickOffset(float x, float y, float bound) const {
  const float k = bound / kMouseTravel;
  return {(x - stickX_) * k, (stickY_ - y) * k};
}

void drawFlightKeyHelp() {
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  ImGui::GetForegroundDrawList()->AddText(
      ImVec2(10, size.y - 22), IM_COL32(255, 255, 255, 200),
      "drag or arrows: stick   a/d: rudder   +/-: throttle   b: boost   v: view   g: tilt   h: help   p: pause   "
      "return: restart   Esc: quit");
}

}  // namespace app
