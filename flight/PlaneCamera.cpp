#include "flight/PlaneCamera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Math.h"

namespace flight {

namespace {
constexpr float kMinBeta = 0.0001f, kMaxBeta = 3.1414926f;

float wrapTwoPi(float a) {
  a = std::fmod(a, math::kTwoPiF);
  return a < 0 ? a + math::kTwoPiF : a;
}
}  // namespace

void OrbitAngles::reset(float startRoll) {
  moveAlpha = alpha = 0;
  moveBeta = beta = std::clamp(startRoll, kMinBeta, kMaxBeta);
}

void OrbitAngles::follow(float f) {
  // Follow α the short way round.
  float delta = moveAlpha - alpha;
  if (delta > math::kPiF) delta -= math::kTwoPiF;
  if (delta < -math::kPiF) delta += math::kTwoPiF;
  alpha = wrapTwoPi(alpha + delta * f);
  beta = std::clamp(beta + (moveBeta - beta) * f, kMinBeta, kMaxBeta);
}

void OrbitAngles::drag(float dx, float dy, float sensibilityFactor) {
  moveAlpha = wrapTwoPi(moveAlpha - dx * sensibilityFactor * 0.6f * math::kRadiansPerDegreeF);
  moveBeta = std::clamp(moveBeta - dy * sensibilityFactor * 0.5f * math::kRadiansPerDegreeF, kMinBeta, kMaxBeta);
}

void OrbitAngles::addRates(float moveAlphaAdd, float moveBetaAdd, float panSensibilityFactor) {
  moveAlpha = wrapTwoPi(moveAlpha + 0.025f * panSensibilityFactor * moveAlphaAdd);
  moveBeta = std::clamp(moveBeta + 0.025f * panSensibilityFactor * moveBetaAdd, kMinBeta, kMaxBeta);
}

CameraPose planeCameraPose(const FlightModel& plane, int view, float viewAngle, const OrbitAngles& orbit, float zFar) {
  CameraPose pose;
  const glm::vec3 p = plane.planePosition;
  const float viewFactor = std::pow(std::max(viewAngle, 1.0f), 0.8f);
  switch (view) {
    case kViewAirshow: {
      const float horizontal = std::sqrt(p.x * p.x + p.z * p.z);
      const float length = glm::length(p);
      float phi = horizontal > 0 ? std::acos(std::clamp(-p.z / horizontal, -1.0f, 1.0f)) : 0.0f;
      if (p.x <= 0) phi = -phi;
      phi = wrapTwoPi(phi);
      float theta = length > 0 ? std::acos(std::clamp(horizontal / length, -1.0f, 1.0f)) : 0.0f;
      if (p.y <= 0) theta = -theta;
      pose.eye = glm::vec3(0.0f);
      const float distance = std::max(plane.planeDistance, 1.0f);
      pose.target = pose.eye + distance * glm::vec3(std::cos(theta) * std::sin(phi), std::sin(theta),
                                                    -std::cos(theta) * std::cos(phi));
      pose.fovScale = 1.0f / (length / zFar * 30.0f + 1.0f);
      break;
    }
    case kViewOrbital: {
      const float J = 100.0f / viewFactor;
      const float angleX = std::sin(orbit.beta) * std::cos(orbit.alpha);
      const float angleY = std::sin(orbit.beta) * std::sin(orbit.alpha);
      const float angleZ = std::cos(orbit.beta);
      pose.eye = p + J * glm::vec3(angleX, angleZ, angleY);
      pose.target = p;
      break;
    }
    case kViewBehind: {
      const float N = 0.042f * plane.planeSpeed + 65.0f / viewFactor;
      pose.eye = p - plane.planeHeading * N + glm::vec3(0, 2, 0);
      pose.target = p + 10.0f * plane.planeHeading;
      break;
    }
    case kViewCockpit:
      pose.eye = p + 13.0f * plane.planeHeading;
      pose.target = p + 15.0f * plane.planeHeading;
      pose.up = -plane.planeUp;
      break;
    default:
      break;
  }
  return pose;
}

FieldOfView cockpitFieldOfView(float width, float height) {
  if (width >= height) return {math::kPiF / 2, 90.0f * math::kRadiansPerDegreeF * height / width};
  return {45.0f * math::kRadiansPerDegreeF * width / height, math::kPiF / 4};
}

void placeCockpitLabels(const glm::mat4& m, const FlightModel& plane, float width, float height,
                        CockpitLabels& labels) {
  auto place = [&](const glm::vec3& anchor, glm::vec2& out) {
    const glm::vec4 clip = m * glm::vec4(anchor, 1.0f);
    const float x = clip.x / clip.w * width / 2 + width / 2;
    const float y = height / 2 - clip.y / clip.w * height / 2;
    if (std::isnan(x) || std::isnan(y)) return;
    out = {x, y};
  };
  place(plane.cockpitCenterLeft, labels.speed);
  place(plane.cockpitCenterRight, labels.altitude);
  place(plane.cockpitCenter, labels.heading);
}

int nextPlaneView(int view) {
  switch (view) {
    case kViewAirshow:
      return kViewCockpit;
    case kViewCockpit:
      return kViewBehind;
    case kViewBehind:
      return kViewOrbital;
    default:
      return kViewAirshow;
  }
}

}  // namespace flight
