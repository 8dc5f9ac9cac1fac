#include "flight/FlightModel.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>

#include "platform/Math.h"

namespace flight {

namespace {

glm::mat4 rotateX(const glm::mat4& m, float degrees) {
  return glm::rotate(m, degrees * math::kRadiansPerDegreeF, glm::vec3(1, 0, 0));
}
glm::mat4 rotateY(const glm::mat4& m, float degrees) {
  return glm::rotate(m, degrees * math::kRadiansPerDegreeF, glm::vec3(0, 1, 0));
}
glm::mat4 rotateZ(const glm::mat4& m, float degrees) {
  return glm::rotate(m, degrees * math::kRadiansPerDegreeF, glm::vec3(0, 0, 1));
}
}  // namespace

SoundSink& FlightModel::silentSink() {
  static SoundSink silent;
  return silent;
}

FlightModel::FlightModel(SoundSink* sounds) : sounds_(sounds ? sounds : &silentSink()) {}

int FlightModel::stallNoise() {
  // xorshift32: cheap, allocation-free and repeatable.
  noise_ ^= noise_ << 13;
  noise_ ^= noise_ >> 17;
  noise_ ^= noise_ << 5;
  return static_cast<int>(noise_ % 3u) - 1;
}

void FlightModel::setCockpitTextureBound(float bound) {
  cockpitTextureBound = bound;
  const float b = bound;
  cockpitCenter = {0.005f * b, 18.0f, 0.11f * b};
  cockpitCenterLeft = {-0.085f * b, 18.0f, 0.073f * b};
  cockpitCenterRight = {0.088f * b, 18.0f, 0.073f * b};
}

void FlightModel::prepareCockpitFrame() {
  if (planeState == kPaused) return;
  std::rotate(accelerationMedian.begin(), accelerationMedian.begin() + 1, accelerationMedian.end());
  accelerationMedian.back() = acceleration;
  float sum = 0;
  for (float a : accelerationMedian) sum += a;
  const float scale = std::max(std::pow(sum / accelerationMedian.size(), 0.1f), 1.0f);
  planeScaleAxisGL = glm::scale(planeScaleAxisGL, glm::vec3(scale));
}

void FlightModel::setCockpitMatrix(const glm::mat4& projection, const glm::mat4& modelView) {
  cockpitMatrix = projection * modelView * planeTranslationAxisGL * planeRotationAxisGL * planeScaleAxisGL;
}

void FlightModel::reInitPlane(bool crash, glm::vec3 position) {
  if (crash) sounds_->playSound("crash");
  acceleration = 0;
  planeSpeed = 0;
  joystickThrottle = throttle = 0.3f;
  planeRotationAxisGL = planeTranslationAxisGL = planeARTranslationAxisGL = planeScaleAxisGL = glm::mat4(1.0f);
  planeRotationAxisGL = rotateX(planeRotationAxisGL, -90.0f);
  planeRotationAxisGL = rotateZ(planeRotationAxisGL, 360.0f - startYaw / math::kRadiansPerDegreeF);
  planeRotationAxisGL = rotateY(planeRotationAxisGL, startRoll / math::kRadiansPerDegreeF - 90.0f);
  cockpitMatrix = glm::mat4(1.0f);
  planePosition = glm::vec3(0.0f);
  planeTranslation = position;
  // The previous position is the start itself: measuring the first step from the world origin
  // would read the jump to the start as speed and height change.
  oldPlanePosition = position;
  soundBarrierPassed = false;
  secCount = 0;
  angleRoll = anglePitch = angleYaw = 0;
  joystickRoll = joystickPitch = 0;
  boostValue = 0;
  joystickReleased = true;
  setCockpitTextureBound(cockpitTextureBound);
}

void FlightModel::pausePlane() {
  planeState = kPaused;
  sounds_->pauseAllSound();
  acceleration = 0;
  angleRoll = anglePitch = angleYaw = 0;
}

void FlightModel::playPlane() {
  planeState = kFlying;
  sounds_->stopSound("start");
}

float FlightModel::meanFrameTime(float dt) {
  std::copy(timeIntervalArray.begin() + 1, timeIntervalArray.end(), timeIntervalArray.begin());
  timeIntervalArray.back() = dt;
  float sum = 0;
  for (float t : timeIntervalArray) sum += t;
  return sum / static_cast<float>(timeIntervalArray.size());
}

float FlightModel::advance(float d) {
  // Throttle and boost follow their targets.
  throttle += (joystickThrottle - throttle) * 0.08f * d;
  boost += (boostValue - boost) * d;

  // Turning loss and its slow average.
  const glm::vec3 headingChange = planeHeading - oldPlaneHeading;
  planeHeadingChangeFactor = glm::dot(headingChange, headingChange);
  const double u = std::sqrt(static_cast<double>(planeHeadingChangeFactor)) * 200.0 * planeSpeed * d;
  const float B = static_cast<float>(oldRotationDeceleration * 0.97 + u * 0.03);
  rotationDeceleration = static_cast<float>(u + B);
  oldRotationDeceleration = B;

  // Along the nose this frame.
  float a = (std::tan(throttle) * 360.0f - rotationDeceleration + 3.0f * altitudeChangeFactor) * d;
  if (a < 0) a = 0;
  if (50.0f * boost > a) a = 50.0f * boost;
  acceleration = a;
  return a;
}

void FlightModel::followStick(float d) {
  // Stick shaping.
  const float K = 20.0f * d * 0.32222223f;
  float p = joystickPitch;
  if (p < 0) p *= 0.8f;
  p *= 1.0f - std::fabs(0.02f * std::sqrt(planeSpeed) - 0.1f);

  // Rotation increments follow the targets, more gently without a finger on the stick.
  const float follow = joystickReleased ? 0.4f * K : K;
  angleRoll += (joystickRoll - angleRoll) * follow;
  anglePitch += (p - anglePitch) * follow;
  angleYaw += (joystickYaw - angleYaw) * follow;
}

void FlightModel::stall(float a, float d) {
  stallTranslation = 0;
  if (a < 55.0f * d) {
    sounds_->playSound("stall");
    const float s = (55.0f * d - a) * 0.2f;
    stallTranslation = 6.0f * s;
    const float M = planeUp.y;
    float N = std::cos(M * math::kPiF / 2.0f);
    if (M > 0)
      anglePitch += s * (1.0f - N);
    else
      anglePitch -= s * (1.0f - N);
    if ((planeHeading.x < 0 && planeUp.z <= 0) || (planeHeading.x >= 0 && planeUp.z > 0)) N = -N;
    angleRoll += N * s;
    anglePitch += static_cast<float>(stallNoise()) * 0.1f * s;
    angleRoll += static_cast<float>(stallNoise()) * 0.3f * s;
  }
}

void FlightModel::rotateAndMove(float a) {
  // Rotate by the Euler vector (pitch about X, roll about the nose Y, yaw about Z).
  planeRotationAxisGL = rotateY(planeRotationAxisGL, angleRoll);
  planeRotationAxisGL = rotateX(planeRotationAxisGL, anglePitch);
  planeRotationAxisGL = rotateZ(planeRotationAxisGL, angleYaw);

  // Move.
  planeTranslation += planeHeading * a;
  planeTranslation.y -= stallTranslation;
  planeTranslationAxisGL = glm::translate(glm::mat4(1.0f), planeTranslation);
  planePosition = glm::vec3(planeTranslationAxisGL[3]);
  planeScaleAxisGL = glm::mat4(1.0f);
}

void FlightModel::measureMotion(float d) {
  altitudeChangeFactor = oldPlanePosition.y - planePosition.y;
  planeHeadingYaw = math::kPiF - std::atan2(planeHeading.x, planeHeading.z);

  // Distance to the camera and measured speed.
  planeDistance = glm::length(planePosition - camera);
  planeSpeed = d > 0 ? glm::length(oldPlanePosition - planePosition) / d : 0.0f;
  negativeSpeed = planeDistance < glm::length(oldPlanePosition - camera);
}

void FlightModel::playFlightSounds() {
  // Engine sound.
  sounds_->playSoundWithSpeed(planeSpeed, negativeSpeed && planeView != kViewOrbital, planeDistance, throttlePosition,
                              boost, planeView == kViewCockpit ? 0.4f : 1.0f);

  // Sonic bang, heard by the airshow spectator only.
  if (planeView == kViewAirshow) {
    if (planeSpeed < kSpeedOfSound) {
      soundBarrierPassed = false;
    } else if (!soundBarrierPassed && planeSpeed > oldPlaneSpeed) {
      soundBarrierPassed = true;
      sounds_->playSound("sonicBang");
    }
  }
  oldPlaneSpeed = planeSpeed;

  if (orbCollected) {
    orbCollected = false;
    sounds_->playSound("orb");
  }
}

void FlightModel::updateLightsAndEffects(float dt) {
  // Beacon light counter.
  secCount += dt;
  if (secCount >= 1.0f) secCount = 0;

  // Slow throttle copy for the engine sound.
  throttlePosition += (joystickThrottle - throttlePosition) * 0.018f;

  // Boost effects.
  vignetteIntensityAdd = 1.4f * boost;
  blurValueAdd = 800.0f * boost;
  const float g = std::ceil(boostValue);
  touchLightColor = kTouchLightNormalColor + (kTouchLightBoostColor - kTouchLightNormalColor) * g;
  touchLightIntensity = (1.0f - g) * kTouchLightNormalIntensity + g * kTouchLightBoostIntensity;
}

void FlightModel::computeLoop(float dt) {
  const float d = meanFrameTime(dt);
  if (planeState != kFlying) return;

  planeTranslationAxisGL = glm::mat4(1.0f);
  const glm::mat4& R = planeRotationAxisGL;
  planeHeading = glm::vec3(R[1]);
  planeUp = -glm::vec3(R[2]);

  const float a = advance(d);
  followStick(d);
  stall(a, d);
  rotateAndMove(a);
  measureMotion(d);
  playFlightSounds();
  updateLightsAndEffects(dt);

  oldPlanePosition = planePosition;
  oldPlaneHeading = planeHeading;
}

}  // namespace flight
