#pragma once
#include <array>
#include <cstdint>
#include <glm/glm.hpp>

#include "flight/SoundSink.h"

namespace flight {

// Camera views of the flight game (`planeView`).
enum PlaneView : int { kViewNone = 0, kViewAirshow = 1, kViewOrbital = 2, kViewBehind = 3, kViewCockpit = 4 };
// `planeState`.
enum PlaneState : int { kNotStarted = 0, kFlying = 1, kPaused = 2 };

// The plane of the flight game: a kinematic model that moves along its nose by a per-frame
// distance from throttle, turning loss, altitude change and boost, turns by per-frame rotation
// increments that follow the control targets, and sinks nose-down when too slow. World frame:
// metres, x east, y up, z south, y = 0 at the panorama altitude. Model axes: nose +Y, right wing
// +X, top +Z. Single precision throughout, like the renderer that owns it.
class FlightModel {
 public:
  explicit FlightModel(SoundSink* sounds = nullptr);

  void setSoundSink(SoundSink* sounds) { sounds_ = sounds ? sounds : &silentSink(); }
  // Seeds the random nudges of a stall (tests and headless runs repeat exactly).
  void seedStallNoise(uint32_t seed) { noise_ = seed ? seed : 1; }

  // Back to a start pose at `position`, level when startRoll is π/2, nose along startYaw; plays
  // "crash" when the reset follows a crash.
  void reInitPlane(bool crash, glm::vec3 position);
  // One step of dt seconds (the time since the previous rendered frame).
  void computeLoop(float dt);
  void pausePlane();
  void playPlane();

  // Half size of the cockpit quad; recomputes the head-up anchors.
  void setCockpitTextureBound(float bound);
  // Before the cockpit is drawn: unless paused, the advance joins the ring of the last ten and S
  // grows uniformly by max(mean^0.1, 1) (the cockpit swells a little under acceleration).
  void prepareCockpitFrame();
  // After it is drawn: cockpitMatrix ← projection · model-view · T · R · S.
  void setCockpitMatrix(const glm::mat4& projection, const glm::mat4& modelView);

  // ---- state (read by the camera, the game, the sound and the drawing) ----------------------
  int planeGame = 1;
  int planeState = kNotStarted;
  int planeView = kViewNone;
  glm::mat4 planeRotationAxisGL{1.0f};
  glm::mat4 planeTranslationAxisGL{1.0f};
  glm::mat4 planeARTranslationAxisGL{1.0f};
  glm::mat4 planeScaleAxisGL{1.0f};
  glm::mat4 cockpitMatrix{1.0f};
  glm::vec3 planeTranslation{0.0f};
  glm::vec3 planePosition{0.0f}, oldPlanePosition{0.0f};
  glm::vec3 planeHeading{0.0f, 0.0f, -1.0f}, oldPlaneHeading{0.0f, 0.0f, -1.0f};
  glm::vec3 planeUp{0.0f, -1.0f, 0.0f};
  float planeHeadingYaw = 0;
  float planeSpeed = 0, oldPlaneSpeed = 0;
  float acceleration = 0;
  float throttle = 0, throttlePosition = 0;
  float joystickThrottle = 0, joystickRoll = 0, joystickPitch = 0, joystickYaw = 0;
  bool joystickReleased = true;
  float angleRoll = 0, anglePitch = 0, angleYaw = 0;
  float boostValue = 0, boost = 0;
  float rotationDeceleration = 0, oldRotationDeceleration = 0;
  float planeHeadingChangeFactor = 0;
  float altitudeChangeFactor = 0;
  float stallTranslation = 0;
  float planeDistance = 0;
  bool negativeSpeed = false;
  bool soundBarrierPassed = false;
  float secCount = 0;
  float startYaw = 0, startRoll = 1.5707964f;
  std::array<float, 30> timeIntervalArray{};
  std::array<float, 10> accelerationMedian{};
  float planeAltitude = 0;
  float cockpitTextureBound = 0;
  glm::vec3 cockpitCenter{0.0f}, cockpitCenterLeft{0.0f}, cockpitCenterRight{0.0f};

  // The camera position (the renderer's x, y, z), set by the camera views.
  glm::vec3 camera{0.0f};

  // The current orb (set by the game).
  bool drawOrb = false, orbCollected = false;
  float orbPositionX = 0, orbPositionY = 0, orbPositionZ = 0;
  float visibilityOrbDistance = 3000;

  // Boost effects for the post-process and the touch light.
  float vignetteIntensityAdd = 0, blurValueAdd = 0;
  glm::vec3 touchLightColor{0.71875f, 0.90234375f, 0.99609375f};
  float touchLightIntensity = 3e-7f;
  static constexpr glm::vec3 kTouchLightNormalColor{0.71875f, 0.90234375f, 0.99609375f};
  static constexpr glm::vec3 kTouchLightBoostColor{1.0f, 0.8f, 0.4f};
  static constexpr float kTouchLightNormalIntensity = 3e-7f;
  static constexpr float kTouchLightBoostIntensity = 5e-8f;

  static constexpr float kSpeedOfSound = 340.0f;

 private:
  int stallNoise();  // −1, 0 or 1

  // The steps of computeLoop, in its order. d is the mean frame time, a the advance along the nose.
  float meanFrameTime(float dt);          // dt joins the ring of the last thirty frame times
  float advance(float d);                 // throttle, boost and turning loss give a
  void followStick(float d);              // the rotation increments follow the shaped stick
  void stall(float a, float d);           // too slow: nose down, sink and shake
  void rotateAndMove(float a);            // by the rotation increments, then a along the nose
  void measureMotion(float d);            // height change, heading, camera distance and speed
  void playFlightSounds();                // engine, sonic bang, orb
  void updateLightsAndEffects(float dt);  // beacon counter, throttle copy, boost effects

  static SoundSink& silentSink();

  SoundSink* sounds_;
  uint32_t noise_ = 1;
};

}  // namespace flight
