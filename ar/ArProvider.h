#pragma once
// The AR tracker as the AR controller sees it: it runs in one of two configurations, delivers per
// frame the camera picture, the camera's pose and the anchors, gives the camera's projection and
// the display transform, hit-tests the screen against detected surfaces and takes new anchors.
// Callbacks arrive on the main run loop.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "platform/CameraFrame.h"

namespace ar {

// Interface orientations passed to the tracker.
inline constexpr int kOrientationPortrait = 1;
inline constexpr int kOrientationLandscapeRight = 3;

enum class ArConfiguration {
  Orientation,    // orientation only (overlay mode)
  WorldTracking,  // position and orientation with horizontal surface detection (table mode)
};

struct ArAnchor {
  uint64_t identifier = 0;
  bool isPlane = false;
  glm::mat4 transform{1.0f};
  glm::vec3 center{0.0f};  // surfaces: centre and extent in the anchor's own axes
  glm::vec3 extent{0.0f};
};

struct ArFrame {
  std::shared_ptr<const platform::CameraFrame> capturedImage;  // null: no picture (fewer than two planes)
  glm::mat4 cameraTransform{1.0f};                             // camera to world
  std::vector<ArAnchor> anchors;
  int rawFeaturePoints = 0;
  double timestamp = 0;
};

// Maps normalised picture coordinates to normalised view coordinates: x' = a x + c y + tx,
// y' = b x + d y + ty.
struct DisplayTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

struct HitResult {
  glm::mat4 worldTransform{1.0f};
  uint64_t anchor = 0;
};

class ArProviderDelegate {
 public:
  virtual ~ArProviderDelegate() = default;
  virtual void sessionDidUpdateFrame(const ArFrame& frame) = 0;
  virtual void sessionDidAddAnchors(const std::vector<ArAnchor>& anchors) = 0;
  virtual void sessionDidUpdateAnchors(const std::vector<ArAnchor>& anchors) = 0;
};

class ArProvider {
 public:
  virtual ~ArProvider() = default;
  void setDelegate(ArProviderDelegate* delegate) { delegate_ = delegate; }
  virtual bool supports(ArConfiguration configuration) const = 0;
  // Starts (or restarts) the tracker; false when the configuration cannot run.
  virtual bool run(ArConfiguration configuration) = 0;
  virtual void pause() = 0;
  virtual bool running() const = 0;
  // The camera's projection for a picture shown aspect-filled in `viewportSize` pixels.
  virtual glm::mat4 projectionMatrix(int orientation, glm::vec2 viewportSize, float zNear, float zFar) const = 0;
  virtual DisplayTransform displayTransform(int orientation, glm::vec2 viewportSize) const = 0;
  // The normalised screen point (0…1, y down) against the detected surfaces, within their extent.
  virtual std::optional<HitResult> hitTest(glm::vec2 point) const = 0;
  virtual void addAnchor(const glm::mat4& transform) = 0;

 protected:
  ArProviderDelegate* delegate_ = nullptr;
};

}  // namespace ar
