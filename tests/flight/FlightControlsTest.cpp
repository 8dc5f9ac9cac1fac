#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "flight/FlightControls.h"

#ifdef FLIGHT_TESTS_HAVE_SDL
#include <SDL_gamecontroller.h>
#endif

namespace {

using flight::FlightControls;
using flight::GamepadElement;
using flight::GamepadState;

constexpr double kPi = std::numbers::pi;

TEST(FlightControls, OnScreenStickResponseCurve) {
  struct Case {
    float L, M;  // finger offset in units of the travel
    float inputX, inputY;
  } cases[] = {
      {0, 0.5f, 0, 0.1984f},   // half forward: 0.4 × 0.4 + 0.6 × 0.064
      {0, -0.5f, 0, -0.275f},  // half back
      {1, 0, 1, 0},            // full right
      {1.5f, -1.9f, 1, -1},    // beyond the travel but within twice of it: clamped
      {-0.5f, 0, -0.275f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.L << "," << c.M);
    FlightControls controls;
    controls.stickTouchBegan();
    ASSERT_TRUE(controls.stickMoved(c.L * controls.maxJoystickBound, c.M * controls.maxJoystickBound));
    EXPECT_NEAR(controls.inputX, c.inputX, 1e-5);
    EXPECT_NEAR(controls.inputY, c.inputY, 1e-5);
  }
}

TEST(FlightControls, FullRightStickRollsAtOnePointSixFiveDegreesPerFrameAndReleasingCentres) {
  FlightControls controls;
  flight::FlightModel plane;
  controls.stickTouchBegan();
  controls.stickMoved(controls.maxJoystickBound, 0);
  controls.applyToPlane(plane, nullptr);
  EXPECT_FLOAT_EQ(plane.joystickRoll, 1.65f);
  EXPECT_FALSE(plane.joystickReleased);
  controls.stickReleased();
  controls.applyToPlane(plane, nullptr);
  EXPECT_EQ(plane.joystickRoll, 0);
  EXPECT_TRUE(plane.joystickReleased);
}

TEST(FlightControls, MovesBeyondTwiceTheTravelAreIgnored) {
  FlightControls controls;
  const float K = controls.maxJoystickBound;
  controls.stickTouchBegan();
  controls.stickMoved(0.5f * K, 0);
  EXPECT_FALSE(controls.stickMoved(2 * K, 0));
  EXPECT_FALSE(controls.stickMoved(0, -2.5f * K));
  EXPECT_NEAR(controls.inputX, 0.275f, 1e-5);
  EXPECT_FALSE(controls.rudderMoved(2 * controls.maxRudderBound));
  EXPECT_TRUE(controls.rudderMoved(controls.maxRudderBound));
  EXPECT_FLOAT_EQ(controls.currentYawAdd, -1);  // dragging right yaws right
}

TEST(FlightControls, TiltOfASixteenthOfPiGivesFullRollOnAPhoneAndLessSufficesOnATablet) {
  struct Case {
    bool tablet;
    double pitch;
    float expected;
  } cases[] = {{false, kPi / 16, 1},
               {true, 0.7 * kPi / 16, 1},
               {false, kPi / 32, 0.7f * 0.5f + 0.3f * 0.125f},
               {false, -kPi / 8, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pitch);
    FlightControls controls(c.tablet);
    controls.enableTiltControl(true);
    controls.tiltUpdate({0.2f, 0.1f}, true);
    controls.doTiltCalibration();  // the attitude just held becomes neutral
    controls.tiltUpdate({0.2f, static_cast<float>(0.1 - c.pitch)}, true);
    EXPECT_NEAR(std::fabs(controls.inputX), std::fabs(c.expected), 1e-4);
    EXPECT_EQ(controls.inputX<0, c.expected> 0);  // nose of the device down: roll left
  }
}

TEST(FlightControls, TiltIsIgnoredWhileAControllerIsConnected) {
  FlightControls controls;
  controls.enableTiltControl(true);
  controls.controllerDidConnected();
  controls.tiltUpdate({0.5f, 0.5f}, true);
  EXPECT_EQ(controls.inputX, 0);
  EXPECT_EQ(controls.inputY, 0);
}

TEST(FlightControls, AControllersOwnMotionSensorSteersWhileItIsConnected) {
  FlightControls controls;
  controls.enableTiltControl(true);
  controls.controllerDidConnected();
  controls.tiltFromController = true;
  controls.tiltUpdate({0, 0.3f}, true);  // turned like a wheel beyond the full travel
  EXPECT_FLOAT_EQ(controls.inputX, 1);
}

TEST(FlightControls, TriggersSetTheThrottleRateTheLastReportedWins) {
  FlightControls controls;
  controls.controllerDidConnected();
  GamepadState pad;
  auto change = [&](GamepadElement e) { return controls.gamepadValueChanged(pad, e, false, true, false, false); };
  pad.rightTrigger = 0.8f;
  change(GamepadElement::kRightTrigger);
  EXPECT_FLOAT_EQ(controls.currentThrottleAdd, 0.8f);
  pad.leftTrigger = 0.5f;  // both held: the left one reported last
  change(GamepadElement::kLeftTrigger);
  EXPECT_FLOAT_EQ(controls.currentThrottleAdd, -0.5f);
  pad.leftTrigger = pad.rightTrigger = 0;
  change(GamepadElement::kRightTrigger);
  change(GamepadElement::kLeftTrigger);
  EXPECT_EQ(controls.currentThrottleAdd, 0);

  flight::FlightModel plane;
  plane.joystickThrottle = 0.3f;
  pad.rightTrigger = 1;
  change(GamepadElement::kRightTrigger);
  controls.applyToPlane(plane, nullptr);
  EXPECT_FLOAT_EQ(plane.joystickThrottle, 0.3f + 0.008f * 2);  // phone sensitivity 2
}

TEST(FlightControls, TriggersAndStickChangeNothingWhilePaused) {
  FlightControls controls;
  GamepadState pad;
  pad.rightTrigger = 1;
  pad.leftX = 1;
  controls.gamepadValueChanged(pad, GamepadElement::kRightTrigger, true, true, false, false);
  controls.gamepadValueChanged(pad, GamepadElement::kLeftThumbstick, true, true, false, false);
  EXPECT_EQ(controls.currentThrottleAdd, 0);
  EXPECT_EQ(controls.inputX, 0);
}

TEST(FlightControls, TheViewButtonChangesTheViewOncePerPress) {
  FlightControls controls;
  GamepadState pad;
  int changes = 0;
  auto press = [&](bool down) {
    pad.buttonX = down;
    changes += controls.gamepadValueChanged(pad, GamepadElement::kButtonX, false, true, false, false).nextView;
  };
  press(true);
  press(true);  // still held: reported again without a release
  EXPECT_EQ(changes, 1);
  press(false);
  press(true);
  EXPECT_EQ(changes, 2);
}

TEST(FlightControls, ShouldersSteerTheRudderAndButtonABoosts) {
  FlightControls controls;
  GamepadState pad;
  pad.leftShoulder = 1;
  controls.gamepadValueChanged(pad, GamepadElement::kLeftShoulder, false, true, false, false);
  EXPECT_EQ(controls.currentYawAdd, 1);
  pad.leftShoulder = 0;
  pad.rightShoulder = 1;
  controls.gamepadValueChanged(pad, GamepadElement::kRightShoulder, false, true, false, false);
  EXPECT_EQ(controls.currentYawAdd, -1);
  pad.buttonA = true;
  EXPECT_TRUE(controls.gamepadValueChanged(pad, GamepadElement::kButtonA, false, true, false, false).startBoost);
  pad.buttonA = false;
  EXPECT_TRUE(controls.gamepadValueChanged(pad, GamepadElement::kButtonA, false, true, false, true).stopBoost);
}

// Y switches between stick and tilt steering and Back opens the help, once per press, whether the
// game flies or waits paused; releasing them does nothing, and no other element asks for either.
TEST(FlightControls, ButtonsYAndBackSwitchTiltAndOpenTheHelp) {
  constexpr int kA = 0, kX = 2, kY = 3, kBack = 4;  // SDL's standard layout
  struct Press {
    int sdlButton;
    bool pressed, paused;
    bool switchTilt, help;
  } presses[] = {
      {kY, true, false, true, false},    {kY, false, false, false, false},    {kY, true, true, true, false},
      {kBack, true, false, false, true}, {kBack, false, false, false, false}, {kBack, true, true, false, true},
      {kA, true, false, false, false},   {kX, true, false, false, false},
  };
  FlightControls controls;
  GamepadState pad;
  for (const auto& p : presses) {
    const GamepadElement e = flight::updateGamepadButton(pad, p.sdlButton, p.pressed);
    const auto actions = controls.gamepadValueChanged(pad, e, p.paused, true, false, false);
    EXPECT_EQ(actions.switchTilt, p.switchTilt) << p.sdlButton << " " << p.pressed << " " << p.paused;
    EXPECT_EQ(actions.help, p.help) << p.sdlButton << " " << p.pressed << " " << p.paused;
  }
}

TEST(FlightControls, KeyboardEasesToFullDeflectionAndBack) {
  FlightControls controls;
  flight::KeyboardKeys keys;
  keys.right = true;
  controls.keyboardUpdate(keys, 0.1f);
  EXPECT_GT(controls.inputX, 0);
  EXPECT_LT(controls.inputX, 1);
  controls.keyboardUpdate(keys, 0.2f);
  EXPECT_FLOAT_EQ(controls.inputX, 1);
  keys.right = false;
  controls.keyboardUpdate(keys, 0.3f);
  EXPECT_EQ(controls.inputX, 0);
}

#ifdef FLIGHT_TESTS_HAVE_SDL
TEST(FlightControls, SdlStandardLayoutMapsOntoTheGameElements) {
  struct Button {
    int sdl;
    GamepadElement element;
  } buttons[] = {{SDL_CONTROLLER_BUTTON_A, GamepadElement::kButtonA},
                 {SDL_CONTROLLER_BUTTON_X, GamepadElement::kButtonX},
                 {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, GamepadElement::kLeftShoulder},
                 {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, GamepadElement::kRightShoulder},
                 {SDL_CONTROLLER_BUTTON_Y, GamepadElement::kButtonY},
                 {SDL_CONTROLLER_BUTTON_BACK, GamepadElement::kButtonBack},
                 {SDL_CONTROLLER_BUTTON_B, GamepadElement::kNone},
                 {SDL_CONTROLLER_BUTTON_START, GamepadElement::kNone}};
  for (const auto& b : buttons) EXPECT_EQ(flight::gamepadButtonElement(b.sdl), b.element) << b.sdl;
  struct Axis {
    int sdl;
    GamepadElement element;
  } axes[] = {{SDL_CONTROLLER_AXIS_LEFTX, GamepadElement::kLeftThumbstick},
              {SDL_CONTROLLER_AXIS_LEFTY, GamepadElement::kLeftThumbstick},
              {SDL_CONTROLLER_AXIS_RIGHTX, GamepadElement::kRightThumbstick},
              {SDL_CONTROLLER_AXIS_RIGHTY, GamepadElement::kRightThumbstick},
              {SDL_CONTROLLER_AXIS_TRIGGERLEFT, GamepadElement::kLeftTrigger},
              {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, GamepadElement::kRightTrigger}};
  for (const auto& a : axes) EXPECT_EQ(flight::gamepadAxisElement(a.sdl), a.element) << a.sdl;

  // SDL's stick y grows downward; pushing the stick up is up positive for the game.
  GamepadState pad;
  EXPECT_EQ(flight::updateGamepadAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768), GamepadElement::kLeftThumbstick);
  EXPECT_FLOAT_EQ(pad.leftY, 1);
  flight::updateGamepadAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  EXPECT_TRUE(pad.rightTriggerPressed());
  EXPECT_EQ(flight::updateGamepadButton(pad, SDL_CONTROLLER_BUTTON_X, true), GamepadElement::kButtonX);
  EXPECT_TRUE(pad.buttonX);
}
#endif

}  // namespace
