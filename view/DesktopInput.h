#pragma once
// The desktop's input turned into the panorama's gestures. Mouse, wheel, keys and touch-screen
// fingers arrive as plain `InputEvent`s (the window's SDL adapter makes them) and leave as the
// touch and gesture calls of `GestureTarget`:
//   mouse drag between the strips = one-finger drag; drag on the left strip = altitude handle,
//   on the right strip = time-of-day (or fog) handle; wheel and Ctrl+drag = pinch zoom; a
//   double click = double tap; a click = tap (the labels' hit test);
//   arrows turn, +/- zoom, PgUp/PgDn altitude, [ and ] time of day by 15 minutes, W walks forward
//   while held; touch-screen fingers are touches and the two-finger gesture a pinch.
#include <cstdint>

#include "view/ViewControl.h"

namespace view {

class GestureTarget {
 public:
  virtual ~GestureTarget() = default;
  virtual void touchesBegan(Point location) = 0;
  virtual void touchesMoved(Point location, Point previous) = 0;
  virtual void touchesEnded(Point location) = 0;
  virtual void panElevation(GesturePhase phase, float dy) = 0;
  virtual void panLighting(GesturePhase phase, float dy) = 0;
  virtual void pinchZoom(GesturePhase phase, float scale) = 0;
  virtual void doubleTap() = 0;
  virtual void startMoveForward(Point location) = 0;
  virtual void dragMoveForward(Point location) = 0;
  virtual void stopMoveForward() = 0;
};

// Forwards the gestures to the panorama's view control.
class ViewControlTarget : public GestureTarget {
 public:
  explicit ViewControlTarget(ViewControl& control) : c_(control) {}
  void touchesBegan(Point p) override { c_.touchesBegan(p); }
  void touchesMoved(Point p, Point previous) override { c_.touchesMoved(p, previous); }
  void touchesEnded(Point p) override { c_.touchesEnded(p); }
  void panElevation(GesturePhase phase, float dy) override { c_.panElevationGestureDetected(phase, dy); }
  void panLighting(GesturePhase phase, float dy) override { c_.panLightingGestureDetected(phase, dy); }
  void pinchZoom(GesturePhase phase, float scale) override { c_.pinchZoomGestureDetected(phase, scale); }
  void doubleTap() override { c_.centerCursorButtonDoubleClick(); }
  void startMoveForward(Point p) override { c_.startMoveForward(p); }
  void dragMoveForward(Point p) override { c_.dragMoveForward(p); }
  void stopMoveForward() override { c_.stopMoveForward(); }

 private:
  ViewControl& c_;
};

enum class Key { Left, Right, Up, Down, ZoomIn, ZoomOut, AltitudeUp, AltitudeDown, TimeBack, TimeForward, Walk, Other };

struct InputEvent {
  enum class Type {
    MouseDown,
    MouseMove,
    MouseUp,
    Wheel,
    KeyDown,
    KeyUp,
    FingerDown,
    FingerMove,
    FingerUp,
    MultiGesture
  };
  Type type = Type::MouseMove;
  float x = 0, y = 0;      // view points (fingers already converted)
  int clicks = 1;          // MouseDown: 2 for a double click
  bool ctrl = false;       // Ctrl held (MouseDown)
  bool leftButton = true;  // MouseDown/Up/Move: the left button (others are ignored)
  float wheel = 0;         // Wheel: notches, positive away from the user
  Key key = Key::Other;
  bool repeat = false;      // KeyDown: auto-repeat
  int64_t finger = 0;       // Finger*: the finger's id
  float distanceDelta = 0;  // MultiGesture: change of the fingers' spread (fraction of the screen)
  double time = 0;          // seconds on the run loop's clock
};

class DesktopInput {
 public:
  // Screen size in view points and the width of each handle strip.
  DesktopInput(GestureTarget& target, float width, float height, float stripWidth);

  void handle(const InputEvent& event);
  // Ends a wheel zoom that has rested for `kWheelRest` seconds.
  void tick(double now);

  // Drag (points) a turning key stands for; one key press of +/- is a pinch held for two
  // updates at these scales; a PgUp/PgDn press drags the altitude handle by this much.
  static constexpr float kKeyTurnPoints = 10;
  static constexpr float kKeyZoomInScale = 3, kKeyZoomOutScale = 0;
  static constexpr float kKeyAltitudePoints = 10;
  static constexpr float kKeyTimeMinutes = 15;
  static constexpr double kWheelRest = 0.25;
  static constexpr float kCtrlDragPointsPerDoubling = 150;
  static constexpr float kWalkDragPoints = 30;

  // The handle drag of one key press of [ or ] (15 minutes with the given handle sensitivity).
  static float timeKeyDrag(float panSensibilityFactor);
  void setPanSensibilityFactor(float f) { panSensibilityFactor_ = f; }

 private:
  enum class Drag { None, Touch, Elevation, Lighting, Pinch };
  void beginDrag(Point p, bool ctrl);
  void moveDrag(Point p);
  void endDrag(Point p);
  void endWheel();
  void key(Key k, bool down, bool repeat);
  Point centre() const { return {width_ / 2, height_ / 2}; }

  GestureTarget& t_;
  float width_, height_, strip_;
  float panSensibilityFactor_ = 1;
  Drag drag_ = Drag::None;
  Point last_, start_;
  bool wheelPinch_ = false;
  double lastWheel_ = 0;
  float wheelScale_ = 1;
  int64_t finger_ = -1;  // the finger that acts as the one touch
  int fingers_ = 0;
  bool fingerPinch_ = false;
  float fingerScale_ = 1;
  bool walking_ = false;
};

}  // namespace view
