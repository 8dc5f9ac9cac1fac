#pragma once
#include <functional>
#include <glm/glm.hpp>

#include "flight/FlightControls.h"
#include "flight/FlightModel.h"

namespace flight {

// Flies the plane toward a target point through the game controller's inputs (left stick and
// shoulders), as a player would: it banks the target into the plane's pitch plane and pulls,
// levels the wings when the target is nearly ahead, and climbs over the terrain on the way. It is
// the headless demo pilot and the window's demo mode.
class Autopilot {
 public:
  // World y of the ground under (x, z), or NaN outside the height field.
  using GroundHeight = std::function<float(float x, float z)>;
  explicit Autopilot(GroundHeight ground) : ground_(std::move(ground)) {}

  // One motion update: steers `controls` toward `target` (world metres).
  void steer(const FlightModel& plane, glm::vec3 target, FlightControls& controls);

  // The flight-path angle it asked for last (radians), for inspection.
  float lastClimbAngle() const { return climb_; }

  static constexpr float kTargetAbove = 30.0f;          // aim this far over the target
  static constexpr float kTerrainMargin = 110.0f;       // keep this far over the ground on the way
  static constexpr float kTargetTerrainMargin = 60.0f;  // … and near the target

 private:
  float groundOrHigh(float x, float z) const;
  GroundHeight ground_;
  GamepadState pad_;
  float climb_ = 0;
};

}  // namespace flight
