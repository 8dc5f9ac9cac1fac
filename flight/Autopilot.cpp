#include "flight/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Math.h"

namespace flight {

namespace {
constexpr float kMaxClimb = 40.0f / math::kDegreesPerRadianF;
constexpr float kMaxDive = -30.0f / math::kDegreesPerRadianF;
}  // namespace

float Autopilot::groundOrHigh(float x, float z) const {
  const float g = ground_(x, z);
  return std::isnan(g) ? 1e5f : g;
}

void Autopilot::steer(const FlightModel& plane, glm::vec3 target, FlightControls& controls) {
  const glm::vec3 p = plane.planePosition;
  const glm::vec3 aim = target + glm::vec3(0, kTargetAbove, 0);
  glm::vec2 flat(aim.x - p.x, aim.z - p.z);
  const float horizontal = std::max(glm::length(flat), 1.0f);
  const glm::vec2 along = flat / horizontal;

  // Climb angle: straight at the aim point, or steeper where the ground on the way asks for it.
  float climb = std::atan2(aim.y - p.y, horizontal);
  for (float s : {100.0f, 200.0f, 350.0f, 500.0f, 700.0f, 900.0f, 1200.0f, 1600.0f, 2000.0f, 2500.0f}) {
    if (s > horizontal) break;
    const float margin = horizontal - s < 400.0f ? kTargetTerrainMargin : kTerrainMargin;
    const float need = groundOrHigh(p.x + along.x * s, p.z + along.y * s) + margin;
    climb = std::max(climb, std::atan2(need - p.y, s));
  }
  // The ground ahead of the nose right now: pull up hard when it comes close.
  const glm::vec3 h = plane.planeHeading;
  for (float s : {50.0f, 120.0f, 200.0f, 300.0f, 450.0f}) {
    const glm::vec3 q = p + h * s;
    if (q.y - groundOrHigh(q.x, q.z) < 40.0f) {
      climb = std::max(climb, kMaxClimb);
      break;
    }
  }
  climb = std::clamp(climb, kMaxDive, kMaxClimb);
  climb_ = climb;
  const glm::vec3 want(std::cos(climb) * along.x, std::sin(climb), std::cos(climb) * along.y);

  // The wanted direction in the plane's axes: right wing, nose, top.
  const glm::mat4& R = plane.planeRotationAxisGL;
  const glm::vec3 right(R[0]), nose(R[1]), top(R[2]);
  const float tx = glm::dot(want, right), ty = glm::dot(want, nose), tz = glm::dot(want, top);
  const float error = std::acos(std::clamp(ty, -1.0f, 1.0f)) * math::kDegreesPerRadianF;

  // Roll: bring the wanted direction above the nose (bank toward it); nearly on target, level
  // the wings instead. The bank is the angle of the right wing under the horizon.
  const float bank = std::atan2(-right.y, top.y) * math::kDegreesPerRadianF;
  float rollError = std::atan2(tx, tz) * math::kDegreesPerRadianF;
  bool push = false;
  if (std::fabs(rollError) > 110.0f && error < 60.0f) {
    // Below and close to the nose: push rather than roll over.
    rollError = std::atan2(-tx, -tz) * math::kDegreesPerRadianF;
    push = true;
  }
  const float w = std::clamp((error - 1.5f) / 4.0f, 0.0f, 1.0f);
  rollError = w * rollError + (1 - w) * (-bank);
  const float rollRate = plane.angleRoll;  // degrees per frame now
  const float x = std::clamp(0.035f * rollError - 0.5f * rollRate / 1.65f, -1.0f, 1.0f);

  // Pitch: pull (or push) by the error once the bank is about right; fine corrections on the
  // small error go through pitch and rudder directly.
  const float aligned = std::clamp(1.0f - std::fabs(rollError) / 60.0f, 0.0f, 1.0f);
  float pull = std::clamp(error * 0.12f, 0.0f, 1.0f) * aligned * (push ? -1.0f : 1.0f);
  if (error < 6.0f) pull = std::clamp(tz * 40.0f, -1.0f, 1.0f);
  const float y = -pull;  // stick back is down on the stick
  const float rudder = error < 6.0f ? std::clamp(tx * 30.0f, -1.0f, 1.0f) : 0.0f;

  pad_.leftX = x;
  pad_.leftY = y;
  controls.gamepadValueChanged(pad_, GamepadElement::kLeftThumbstick, false, true, false, false);
  // Shoulders: left yaws left, right yaws right.
  pad_.leftShoulder = rudder < 0 ? -rudder : 0;
  pad_.rightShoulder = rudder > 0 ? rudder : 0;
  controls.gamepadValueChanged(pad_, rudder < 0 ? GamepadElement::kLeftShoulder : GamepadElement::kRightShoulder, false,
                               true, false, false);
  controls.touchOnJoystickDetected = true;  // a hand stays on the stick
}

}  // namespace flight
