#pragma once
// AR mode's controller: overlay mode (the panorama over the camera picture at the true position)
// or table mode (a miniature of the central landscape on a detected surface). It runs the tracker,
// turns each frame into the renderer's AR values (picture planes, viewport, projection, correction,
// camera and model matrices), places and scales the miniature, zooms, freezes the picture, and
// restores the renderer's clipping planes when it hides or closes.
#include <glm/glm.hpp>
#include <optional>
#include <string>

#include "ar/ArProvider.h"
#include "scene/ArState.h"
#include "scene/FrameState.h"

namespace ar {

class ARViewControllerDelegate {
 public:
  virtual ~ARViewControllerDelegate() = default;
  virtual void arViewControllerObjectPlaced() = 0;
  virtual void arViewControllerDidFinish() = 0;
};

// The renderer's values the controller writes: its frame state and its AR values.
struct ArRendererTarget {
  scene::FrameState& state;
  scene::ArState& ar;
};

inline constexpr float kPlaneModeVisibilityDistance = 5000;

class ARViewController : public ArProviderDelegate {
 public:
  // `viewSize`: the view in pixels (points × quality resolution).
  ARViewController(ArRendererTarget glView, ArProvider& arSession, bool usePlanMode, float visibilityDistance,
                   glm::vec2 viewSize, bool landscape = true);
  ~ARViewController() override;
  ARViewController(const ARViewController&) = delete;
  ARViewController& operator=(const ARViewController&) = delete;

  void setDelegate(ARViewControllerDelegate* delegate) { delegate_ = delegate; }
  void viewDidLoad();
  // Runs the tracker in the mode's configuration; false when it cannot run (the background stays cleared).
  bool viewDidAppear();
  void hide();
  void show();
  bool hidden() const { return hidden_; }

  // Tracker callbacks.
  void sessionDidUpdateFrame(const ArFrame& frame) override;
  void sessionDidAddAnchors(const std::vector<ArAnchor>& anchors) override;
  void sessionDidUpdateAnchors(const std::vector<ArAnchor>& anchors) override;

  void setCameraProjection(glm::vec2 viewportSize);
  void setupViewport(glm::vec2 pictureSize);
  void createPlaneWithAnchor(const ArAnchor& anchor);
  void updatePlaneWithAnchor(const ArAnchor& anchor);
  void createObjectWithAnchor(const ArAnchor& anchor);
  void updateObjectWithAnchor(const ArAnchor& anchor);

  void zoomScaleBy(float factor);
  void zoomBy(float factor);
  // Anchors the miniature (table mode: where the screen centre meets the surface) or the overlay;
  // false when nothing was placed.
  bool placeObject();
  void pause();
  // Freezes the picture (overlay pause mode) at the renderer's angles: elevation `roll`, azimuth
  // `yaw`, picture rotation `pitch` (the panorama's angles, radians).
  void pauseWithAngles(float roll, float yaw, float pitch);
  void stopAndClose();

  // Where a point of the landscape (mesh coordinates, metres) shows on screen in pixels from the
  // top left, through the AR projection, camera and model; none behind the camera.
  std::optional<glm::vec2> projectToScreen(const glm::vec3& meshPoint) const;
  // Where a point of the AR world (the tracker's metres, e.g. a point of the placed miniature)
  // shows on screen in pixels from the top left; none behind the camera.
  std::optional<glm::vec2> projectArPoint(const glm::vec3& arPoint) const;

  // State.
  bool arWithPlaneMode() const { return arWithPlaneMode_; }
  float visibilityDistance() const { return visibilityDistance_; }
  float nearPlane() const { return near_; }
  float farPlane() const { return far_; }
  float previousZNear() const { return previous_zNear_; }
  float previousZFar() const { return previous_zFar_; }
  const scene::ArViewport& viewport() const { return viewport_; }
  double viewRatioW() const { return viewRatioW_; }
  double viewRatioH() const { return viewRatioH_; }
  bool planeDetection() const { return planeDetection_; }
  bool planeCreated() const { return planeCreated_; }
  bool objectPlaced() const { return objectPlaced_; }
  bool cameraProjectionDone() const { return cameraProjectionDone_; }
  float scale() const { return scale_; }
  float scaleFactor() const { return scaleFactor_; }
  const std::optional<ArAnchor>& planeAnchor() const { return planeAnchor_; }
  const glm::mat4& worldProjectionMatrix() const { return worldProjectionMatrix_; }
  const glm::mat4& cameraMatrix() const { return cameraMatrix_; }
  // The miniature's placement (model matrix of the landscape).
  const glm::mat4& positionMatrix() const { return positionMatrix_; }
  // The feature-point label ("%d"; empty when hidden).
  const std::string& featurePointText() const { return featurePointText_; }
  bool closed() const { return closed_; }

 private:
  int orientation() const { return landscape_ ? kOrientationLandscapeRight : kOrientationPortrait; }
  void applyPlane(const ArAnchor& anchor);
  void restorePlanes();

  ArRendererTarget glView_;
  ArProvider& arSession_;
  ARViewControllerDelegate* delegate_ = nullptr;
  bool arWithPlaneMode_;
  bool landscape_;
  float visibilityDistance_;
  float near_, far_;
  float previous_zNear_, previous_zFar_;
  glm::vec2 viewSize_;
  scene::ArViewport viewport_;
  double viewRatioW_ = 1, viewRatioH_ = 1;
  bool planeDetection_ = true, planeCreated_ = false, objectPlaced_ = false, cameraProjectionDone_ = false;
  float scale_ = 1, scaleFactor_ = 1;
  std::optional<ArAnchor> planeAnchor_;
  glm::mat4 worldProjectionMatrix_{1.0f}, cameraMatrix_{1.0f}, positionMatrix_{0.0f}, lastCameraTransform_{1.0f};
  std::string featurePointText_;
  bool featurePointLabelHidden_ = false;
  bool hidden_ = false, closed_ = false;
};

}  // namespace ar
