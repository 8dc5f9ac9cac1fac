#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "view/DesktopInput.h"

using view::DesktopInput;
using view::GesturePhase;
using view::InputEvent;
using view::Key;
using view::Point;
using Type = InputEvent::Type;

namespace {

std::string text(const char* format, double a = 0, double b = 0, double c = 0, double d = 0) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
  return buffer;
}
const char* phase(GesturePhase p) {
  return p == GesturePhase::Began ? "began" : p == GesturePhase::Changed ? "changed" : "ended";
}

// Writes every gesture as a line of text.
struct Recorder : view::GestureTarget {
  std::vector<std::string> calls;
  void touchesBegan(Point p) override { calls.push_back(text("touch began %.0f,%.0f", p.x, p.y)); }
  void touchesMoved(Point p, Point q) override {
    calls.push_back(text("touch moved %.0f,%.0f from %.0f,%.0f", p.x, p.y, q.x, q.y));
  }
  void touchesEnded(Point p) override { calls.push_back(text("touch ended %.0f,%.0f", p.x, p.y)); }
  void panElevation(GesturePhase ph, float dy) override {
    calls.push_back(std::string("altitude ") + phase(ph) + text(" %g", dy));
  }
  void panLighting(GesturePhase ph, float dy) override {
    calls.push_back(std::string("time ") + phase(ph) + text(" %.2f", dy));
  }
  void pinchZoom(GesturePhase ph, float s) override {
    calls.push_back(std::string("pinch ") + phase(ph) + text(" %.3g", s));
  }
  void doubleTap() override { calls.push_back("double tap"); }
  void startMoveForward(Point p) override { calls.push_back(text("walk start %.0f,%.0f", p.x, p.y)); }
  void dragMoveForward(Point p) override { calls.push_back(text("walk drag %.0f,%.0f", p.x, p.y)); }
  void stopMoveForward() override { calls.push_back("walk stop"); }
};

InputEvent mouse(Type type, float x, float y, int clicks = 1, bool ctrl = false) {
  InputEvent e;
  e.type = type;
  e.x = x;
  e.y = y;
  e.clicks = clicks;
  e.ctrl = ctrl;
  return e;
}
InputEvent key(Key k, bool down = true) {
  InputEvent e;
  e.type = down ? Type::KeyDown : Type::KeyUp;
  e.key = k;
  return e;
}
InputEvent wheel(float notches, double time) {
  InputEvent e;
  e.type = Type::Wheel;
  e.wheel = notches;
  e.time = time;
  return e;
}
InputEvent finger(Type type, int64_t id, float x, float y) {
  InputEvent e;
  e.type = type;
  e.finger = id;
  e.x = x;
  e.y = y;
  return e;
}
InputEvent spread(float delta) {
  InputEvent e;
  e.type = Type::MultiGesture;
  e.distanceDelta = delta;
  return e;
}

struct Case {
  const char* name;
  std::vector<InputEvent> events;
  std::vector<std::string> calls;
};

}  // namespace

// A 1280 × 720 screen with 64-point strips on both edges.
TEST(DesktopInput, EventsBecomeTheGesturesOfTheTouchScreen) {
  const Case cases[] = {
      {"mouse drag between the strips is a one-finger drag",
       {mouse(Type::MouseDown, 600, 300), mouse(Type::MouseMove, 620, 290), mouse(Type::MouseUp, 630, 290)},
       {"touch began 600,300", "touch moved 620,290 from 600,300", "touch moved 630,290 from 620,290",
        "touch ended 630,290"}},
      {"click is a touch that does not move (a tap)",
       {mouse(Type::MouseDown, 600, 300), mouse(Type::MouseUp, 600, 300)},
       {"touch began 600,300", "touch ended 600,300"}},
      {"double click is a double tap",
       {mouse(Type::MouseDown, 600, 300), mouse(Type::MouseUp, 600, 300), mouse(Type::MouseDown, 600, 300, 2),
        mouse(Type::MouseUp, 600, 300)},
       {"touch began 600,300", "touch ended 600,300", "double tap", "touch began 600,300", "touch ended 600,300"}},
      {"drag on the left strip moves the altitude handle",
       {mouse(Type::MouseDown, 30, 400), mouse(Type::MouseMove, 30, 380), mouse(Type::MouseUp, 30, 380)},
       {"altitude began 0", "altitude changed -20", "altitude ended 0"}},
      {"drag on the right strip moves the time handle",
       {mouse(Type::MouseDown, 1250, 400), mouse(Type::MouseMove, 1250, 410), mouse(Type::MouseUp, 1250, 420)},
       {"time began 0.00", "time changed 10.00", "time changed 10.00", "time ended 0.00"}},
      {"moving without a pressed button does nothing", {mouse(Type::MouseMove, 600, 300)}, {}},
      {"Ctrl+drag up spreads a pinch, doubling every 150 points",
       {mouse(Type::MouseDown, 600, 400, 1, true), mouse(Type::MouseMove, 600, 250), mouse(Type::MouseUp, 600, 100)},
       {"pinch began 1", "pinch changed 2", "pinch changed 4", "pinch ended 4"}},
      {"wheel away zooms in, towards zooms out, one pinch per burst",
       {wheel(1, 0), wheel(-1, 0.1), mouse(Type::MouseDown, 600, 300)},
       {"pinch began 1", "pinch changed 2", "pinch changed 0.5", "pinch ended 0.5", "touch began 600,300"}},
      {"arrows turn: left is a drag to the right",
       {key(Key::Left), key(Key::Up)},
       {"touch began 640,360", "touch moved 650,360 from 640,360", "touch ended 650,360", "touch began 640,360",
        "touch moved 640,370 from 640,360", "touch ended 640,370"}},
      {"plus and minus are pinches held for two updates",
       {key(Key::ZoomIn), key(Key::ZoomOut)},
       {"pinch began 1", "pinch changed 3", "pinch changed 3", "pinch ended 3", "pinch began 1", "pinch changed 0",
        "pinch changed 0", "pinch ended 0"}},
      {"page up raises, page down lowers",
       {key(Key::AltitudeUp), key(Key::AltitudeDown)},
       {"altitude began 0", "altitude changed -10", "altitude ended 0", "altitude began 0", "altitude changed 10",
        "altitude ended 0"}},
      {"] moves the time handle up by 15 minutes, [ down",
       {key(Key::TimeForward), key(Key::TimeBack)},
       {"time began 0.00", "time changed -13.02", "time ended 0.00", "time began 0.00", "time changed 13.02",
        "time ended 0.00"}},
      {"W walks while held",
       {key(Key::Walk), key(Key::Walk), key(Key::Walk, false)},
       {"walk start 640,656", "walk drag 640,626", "walk stop"}},
      {"one finger is a touch, the second turns it into a pinch",
       {finger(Type::FingerDown, 7, 500, 300), finger(Type::FingerMove, 7, 510, 300),
        finger(Type::FingerDown, 8, 700, 300), spread(0.1f), finger(Type::FingerMove, 7, 520, 300),
        finger(Type::FingerUp, 8, 700, 300), finger(Type::FingerUp, 7, 520, 300)},
       {"touch began 500,300", "touch moved 510,300 from 500,300", "touch ended 510,300", "pinch began 1",
        "pinch changed 1.2", "pinch ended 1.2"}},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    DesktopInput input(recorder, 1280, 720, 64);
    for (const auto& e : c.events) input.handle(e);
    EXPECT_EQ(recorder.calls, c.calls) << c.name;
  }
}

TEST(DesktopInput, WheelPinchEndsAfterAQuarterSecondOfRest) {
  Recorder recorder;
  DesktopInput input(recorder, 1280, 720, 64);
  input.handle(wheel(2, 10.0));
  input.tick(10.2);
  EXPECT_EQ(recorder.calls.size(), 2u);
  input.tick(10.3);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"pinch began 1", "pinch changed 3", "pinch ended 3"}));
}

TEST(DesktopInput, TimeKeysMoveTheViewControlByFifteenMinutes) {
  view::ViewControl control;
  std::vector<float> lightings;
  control.hooks.lightingChanged = [&](float l) { lightings.push_back(l); };
  control.lighting = 0.5f;
  view::ViewControlTarget target(control);
  DesktopInput input(target, 1280, 720, 64);
  input.setPanSensibilityFactor(control.panSensibilityFactor);
  input.handle(key(Key::TimeForward));
  input.handle(key(Key::TimeForward));
  input.handle(key(Key::TimeBack));
  ASSERT_EQ(lightings.size(), 3u);
  EXPECT_NEAR(lightings[0] * 1440, 735, 1e-3);
  EXPECT_NEAR(lightings[1] * 1440, 750, 1e-3);
  EXPECT_NEAR(lightings[2] * 1440, 735, 1e-3);
}
