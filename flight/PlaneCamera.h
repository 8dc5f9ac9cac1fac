#pragma once
#include <glm/glm.hpp>

#include "flight/FlightModel.h"

namespace flight {

// Where the camera of a plane view stands and looks, and how much the field of view narrows.
struct CameraPose {
  glm::vec3 eye{0.0f};
  glm::vec3 target{0.0f, 0.0f, -1.0f};
  glm::vec3 up{0.0f, 1.0f, 0.0f};
  float fovScale = 1;  // the frustum uses fovx × fovScale and fovy × fovScale
};

// The orbit angles of the orbital view: α round the vertical, β from the zenith, followed with a
// low-pass like the panorama's view angles.
struct OrbitAngles {
  float moveAlpha = 0, moveBeta = 1.5707964f;  // targets
  float alpha = 0, beta = 1.5707964f;          // smoothed
  // Selecting the orbital view: α 0 and β the start roll.
  void reset(float startRoll);
  // One smoothing step with the low-pass factor (wrap-around at 2π for α).
  void follow(float lowPassFactor);
  // A one-finger drag of (dx, dy) points (dy up positive).
  void drag(float dx, float dy, float sensibilityFactor);
  // The controller's right stick, once per motion update.
  void addRates(float moveAlphaAdd, float moveBetaAdd, float panSensibilityFactor);
};

// `viewAngle` is the field-of-view choice 1 … 4 of the settings; zFar the renderer's far plane.
CameraPose planeCameraPose(const FlightModel& plane, int view, float viewAngle, const OrbitAngles& orbit, float zFar);

// Field of view of the cockpit view (radians) for a screen of width × height points.
struct FieldOfView {
  float fovx, fovy;
};
FieldOfView cockpitFieldOfView(float width, float height);

// Screen positions (points, origin top-left) of the cockpit head-up labels: each anchor (model
// axes) through `cockpitMatrix` (projection · model-view · T · R · S), divided by w. A position
// that comes out as not-a-number keeps its previous value.
struct CockpitLabels {
  glm::vec2 speed{0.0f}, altitude{0.0f}, heading{0.0f};  // left, right and centre anchors
};
void placeCockpitLabels(const glm::mat4& cockpitMatrix, const FlightModel& plane, float width, float height,
                        CockpitLabels& labels);

// The next view of the view button: airshow → cockpit → behind → orbital → airshow.
int nextPlaneView(int view);

}  // namespace flight
