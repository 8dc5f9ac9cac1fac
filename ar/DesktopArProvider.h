#pragma once
// The AR tracker of a desktop: pictures from a camera source, the camera's orientation from the
// panorama's own motion path (whatever gives the view's angles: replay, gyroscope or mouse), a
// projection from the camera's field of view, and in world tracking a horizontal surface "found"
// at a set distance in front of and below the camera after a short search. Frames and the search
// run on the run loop's timers, so a manual clock replays them.
#include <functional>
#include <memory>
#include <string>

#include "ar/ArProvider.h"
#include "platform/CameraSource.h"
#include "platform/RunLoop.h"

namespace ar {

struct DesktopArSettings {
  float horizontalFieldOfView = 1.0471976f;  // radians (60°, a common webcam)
  float tableDistance = 0.8f;                // metres in front of the camera, horizontally
  float tableDrop = 0.4f;                    // metres below the camera
  float tableWidth = 1.2f, tableDepth = 0.8f;
  double searchSeconds = 1.5;  // until the surface is found
  double frameInterval = 1.0 / 30;
};

class DesktopArProvider : public ArProvider {
 public:
  // `cameraTransform` gives the camera's pose (camera to world) at each frame.
  DesktopArProvider(std::unique_ptr<platform::CameraSource> camera, std::function<glm::mat4()> cameraTransform,
                    DesktopArSettings settings = {}, platform::RunLoop& loop = platform::RunLoop::main());
  ~DesktopArProvider() override;

  bool supports(ArConfiguration configuration) const override { return camera_ != nullptr; }
  bool run(ArConfiguration configuration) override;
  void pause() override;
  bool running() const override { return frameTimer_ != 0; }
  glm::mat4 projectionMatrix(int orientation, glm::vec2 viewportSize, float zNear, float zFar) const override;
  DisplayTransform displayTransform(int orientation, glm::vec2 viewportSize) const override;
  std::optional<HitResult> hitTest(glm::vec2 point) const override;
  void addAnchor(const glm::mat4& transform) override;

  // One frame now: a new picture, the pose, the anchors (the frame timer calls this).
  void deliverFrame();
  // The last capture error (empty when the last picture came).
  const std::string& lastError() const { return lastError_; }
  const DesktopArSettings& settings() const { return settings_; }
  const std::vector<ArAnchor>& anchors() const { return anchors_; }

 private:
  void detectSurface();
  glm::vec2 pictureSize() const;

  std::unique_ptr<platform::CameraSource> camera_;
  std::function<glm::mat4()> cameraTransform_;
  DesktopArSettings settings_;
  platform::RunLoop& loop_;
  ArConfiguration configuration_ = ArConfiguration::Orientation;
  platform::RunLoop::TimerId frameTimer_ = 0, searchTimer_ = 0;
  std::vector<ArAnchor> anchors_;
  uint64_t nextAnchor_ = 1;
  std::shared_ptr<const platform::CameraFrame> lastPicture_;
  glm::mat4 lastCamera_{1.0f};
  std::string lastError_;
};

}  // namespace ar
