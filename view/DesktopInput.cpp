#include "view/DesktopInput.h"

#include <algorithm>
#include <cmath>

namespace view {

DesktopInput::DesktopInput(GestureTarget& target, float width, float height, float stripWidth)
    : t_(target), width_(width), height_(height), strip_(stripWidth) {}

float DesktopInput::timeKeyDrag(float panSensibilityFactor) {
  // The handle adds dy × factor × −0.0008 of a day.
  return kKeyTimeMinutes / 1440.0f / 0.0008f / panSensibilityFactor;
}

void DesktopInput::handle(const InputEvent& e) {
  using T = InputEvent::Type;
  const Point p{e.x, e.y};
  if (e.type != T::Wheel && wheelPinch_) endWheel();
  switch (e.type) {
    case T::MouseDown:
      if (!e.leftButton) return;
      if (e.clicks == 2) t_.doubleTap();
      beginDrag(p, e.ctrl);
      break;
    case T::MouseMove:
      moveDrag(p);
      break;
    case T::MouseUp:
      if (!e.leftButton) return;
      endDrag(p);
      break;
    case T::Wheel: {
      if (e.wheel == 0 || drag_ != Drag::None) return;
      if (!wheelPinch_) {
        wheelPinch_ = true;
        wheelScale_ = 1;
        t_.pinchZoom(GesturePhase::Began, 1);
      }
      // One notch away from the user spreads the fingers to twice their distance, one towards
      // the user pinches them to half.
      wheelScale_ = e.wheel > 0 ? 1 + e.wheel : std::pow(2.0f, e.wheel);
      lastWheel_ = e.time;
      t_.pinchZoom(GesturePhase::Changed, wheelScale_);
      break;
    }
    case T::KeyDown:
      key(e.key, true, e.repeat);
      break;
    case T::KeyUp:
      key(e.key, false, false);
      break;
    case T::FingerDown:
      ++fingers_;
      if (fingers_ == 1) {
        finger_ = e.finger;
        beginDrag(p, false);
      }
      break;
    case T::FingerMove:
      if (e.finger == finger_ && !fingerPinch_) moveDrag(p);
      break;
    case T::FingerUp:
      fingers_ = std::max(0, fingers_ - 1);
      if (fingerPinch_ && fingers_ < 2) {
        fingerPinch_ = false;
        t_.pinchZoom(GesturePhase::Ended, fingerScale_);
      }
      if (e.finger == finger_) {
        finger_ = -1;
        if (drag_ != Drag::None) endDrag(p);
      }
      break;
    case T::MultiGesture:
      if (fingers_ < 2) return;
      if (!fingerPinch_) {
        // The second finger turns the one-finger drag into a pinch.
        if (drag_ == Drag::Touch) t_.touchesEnded(last_);
        drag_ = Drag::None;
        fingerPinch_ = true;
        fingerScale_ = 1;
        t_.pinchZoom(GesturePhase::Began, 1);
      }
      fingerScale_ = std::max(0.0f, fingerScale_ + 2 * e.distanceDelta);
      t_.pinchZoom(GesturePhase::Changed, fingerScale_);
      break;
  }
}

void DesktopInput::tick(double now) {
  if (wheelPinch_ && now - lastWheel_ >= kWheelRest) endWheel();
}

void DesktopInput::endWheel() {
  wheelPinch_ = false;
  t_.pinchZoom(GesturePhase::Ended, wheelScale_);
}

void DesktopInput::beginDrag(Point p, bool ctrl) {
  if (drag_ != Drag::None) endDrag(last_);
  start_ = last_ = p;
  if (ctrl) {
    drag_ = Drag::Pinch;
    t_.pinchZoom(GesturePhase::Began, 1);
  } else if (p.x <= strip_) {
    drag_ = Drag::Elevation;
    t_.panElevation(GesturePhase::Began, 0);
  } else if (p.x >= width_ - strip_) {
    drag_ = Drag::Lighting;
    t_.panLighting(GesturePhase::Began, 0);
  } else {
    drag_ = Drag::Touch;
    t_.touchesBegan(p);
  }
}

void DesktopInput::moveDrag(Point p) {
  const Point previous = last_;
  switch (drag_) {
    case Drag::None:
      return;
    case Drag::Touch:
      t_.touchesMoved(p, previous);
      break;
    case Drag::Elevation:
      t_.panElevation(GesturePhase::Changed, p.y - previous.y);
      break;
    case Drag::Lighting:
      t_.panLighting(GesturePhase::Changed, p.y - previous.y);
      break;
    case Drag::Pinch:
      // Dragging up spreads the fingers: the scale doubles every kCtrlDragPointsPerDoubling points.
      t_.pinchZoom(GesturePhase::Changed, std::exp2((start_.y - p.y) / kCtrlDragPointsPerDoubling));
      break;
  }
  last_ = p;
}

void DesktopInput::endDrag(Point p) {
  if (p.x != last_.x || p.y != last_.y) moveDrag(p);
  const Drag drag = drag_;
  drag_ = Drag::None;
  switch (drag) {
    case Drag::None:
      break;
    case Drag::Touch:
      t_.touchesEnded(p);
      break;
    case Drag::Elevation:
      t_.panElevation(GesturePhase::Ended, 0);
      break;
    case Drag::Lighting:
      t_.panLighting(GesturePhase::Ended, 0);
      break;
    case Drag::Pinch:
      t_.pinchZoom(GesturePhase::Ended, std::exp2((start_.y - p.y) / kCtrlDragPointsPerDoubling));
      break;
  }
}

void DesktopInput::key(Key k, bool down, bool repeat) {
  if (k == Key::Walk) {
    const Point control{width_ / 2, height_ - strip_};
    if (down && !walking_) {
      walking_ = true;
      t_.startMoveForward(control);
      t_.dragMoveForward({control.x, control.y - kWalkDragPoints});
    } else if (!down && walking_) {
      walking_ = false;
      t_.stopMoveForward();
    }
    return;
  }
  if (!down || drag_ != Drag::None) return;
  (void)repeat;  // held keys repeat their step
  const Point c = centre();
  auto turn = [&](float dx, float dy) {
    t_.touchesBegan(c);
    const Point to{c.x + dx, c.y + dy};
    t_.touchesMoved(to, c);
    t_.touchesEnded(to);
  };
  auto pinch = [&](float scale) {
    t_.pinchZoom(GesturePhase::Began, 1);
    t_.pinchZoom(GesturePhase::Changed, scale);
    t_.pinchZoom(GesturePhase::Changed, scale);
    t_.pinchZoom(GesturePhase::Ended, scale);
  };
  auto handle = [&](bool elevation, float dy) {
    auto f = [&](GesturePhase phase, float d) {
      if (elevation)
        t_.panElevation(phase, d);
      else
        t_.panLighting(phase, d);
    };
    f(GesturePhase::Began, 0);
    f(GesturePhase::Changed, dy);
    f(GesturePhase::Ended, 0);
  };
  switch (k) {
    // The landscape follows the finger: turning left is a drag to the right.
    case Key::Left:
      turn(kKeyTurnPoints, 0);
      break;
    case Key::Right:
      turn(-kKeyTurnPoints, 0);
      break;
    case Key::Up:
      turn(0, kKeyTurnPoints);
      break;
    case Key::Down:
      turn(0, -kKeyTurnPoints);
      break;
    case Key::ZoomIn:
      pinch(kKeyZoomInScale);
      break;
    case Key::ZoomOut:
      pinch(kKeyZoomOutScale);
      break;
    case Key::AltitudeUp:
      handle(true, -kKeyAltitudePoints);
      break;
    case Key::AltitudeDown:
      handle(true, kKeyAltitudePoints);
      break;
    case Key::TimeBack:
      handle(false, timeKeyDrag(panSensibilityFactor_));
      break;
    case Key::TimeForward:
      handle(false, -timeKeyDrag(panSensibilityFactor_));
      break;
    default:
      break;
  }
}

}  // namespace view
