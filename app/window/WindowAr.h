#pragma once
// AR mode in the window: the camera opened at start (a still picture, or a V4L2 webcam), then the
// "r" key enters and leaves overlay mode and the "t" key table mode. The camera's pose follows the
// panorama's own view (mouse, keys, gyroscope or a recording); in table mode the miniature is
// placed once the view's centre meets the surface found. In AR the zoom keys and the wheel are
// the pinch, and "p" freezes the overlay's picture. Without a camera AR stays unavailable.
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/window/ArSnapshot.h"

union SDL_Event;

namespace app {

class PanoramaSession;

// The camera options that the window and the snapshot share (--camera-image, --camera, …).
ArSnapshotOptions& arOptions();

// One step of the zoom keys or of the wheel, as the gesture scale of one pinch change: in gives
// +0.12, out −0.12 (a shrinking step counts double).
inline constexpr float kPinchStepIn = 2.0f, kPinchStepOut = 0.5f;

class WindowAr : public ar::ARViewControllerDelegate {
 public:
  // Opens the camera of the options (the first webcam when none is named). Call before the
  // panorama's renderer exists: it sets whether AR can be used.
  void openCamera();
  bool available() const { return cameraOpened_; }
  const std::string& unavailableReason() const { return error_; }

  // Enters AR in the mode (leaving the other), or leaves it. Returns the text to show.
  std::string toggle(PanoramaSession& session, bool tableMode);
  // Table mode for the quiz (staying in it when already there); `placed` runs once the miniature
  // stands on the table (at once when it already does). Returns the text to show; empty when the
  // table mode could not start.
  std::string enterTable(PanoramaSession& session, std::function<void()> placed);
  // Per window tick: table mode places the miniature once the view's centre meets the surface.
  void tick();
  bool active() const { return controller_ != nullptr; }
  bool tableMode() const { return active() && tableMode_; }
  bool tablePlaced() const { return tableMode() && controller_->objectPlaced(); }
  void leave();

  // The miniature's model matrix (renderer world to AR world); identity without a placed table.
  glm::mat4 miniatureModel() const;
  // Where a point of the AR world shows in the window, in points from the top left.
  std::optional<glm::vec2> projectArPoint(const glm::vec3& arPoint) const;

  // A pinch change of gesture scale `s`: the overlay's zoom (1 … 3) or the table's (1 … 20).
  // Returns the text to show ("%.1fx"); empty outside AR.
  std::string pinch(float s);
  float zoom() const { return tableMode_ ? arZoom_ : overlayZoom_; }
  // The zoom keys and the wheel in AR; true when the event was taken.
  bool handleZoomEvent(const SDL_Event& event, std::string& text);
  // Freezes the overlay's picture, or lets it run again. Returns the text to show.
  std::string togglePause(PanoramaSession& session);
  bool paused() const;
  // AR's state for the window's state line: mode, placed, zoom, paused, the last zoom or pause text.
  nlohmann::ordered_json state() const;

  void arViewControllerObjectPlaced() override;
  void arViewControllerDidFinish() override {}

 private:
  std::unique_ptr<platform::CameraSource> openSource(std::string& error) const;

  bool cameraOpened_ = false;
  std::string error_;
  std::unique_ptr<ar::DesktopArProvider> tracker_;
  std::unique_ptr<ar::ARViewController> controller_;
  scene::FrameState* renderer_ = nullptr;  // the renderer's values while AR is on
  scene::ArState* arState_ = nullptr;
  bool tableMode_ = false;
  float pointsPerPixel_ = 1;
  glm::ivec2 viewPoints_{0, 0};  // the view's size in points
  float arZoom_ = 1, overlayZoom_ = 1;
  std::function<void()> placed_;
  std::string text_;  // the last text shown for a zoom or a pause
};

}  // namespace app
