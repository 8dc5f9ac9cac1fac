#pragma once
// AR mode in the window: the camera opened at start (a still picture, or a V4L2 webcam), then the
// "r" key enters and leaves overlay mode and the "t" key table mode. The camera's pose follows the
// panorama's own view (mouse, keys, gyroscope or a recording); in table mode the miniature is
// placed once the view's centre meets the surface found. Without a camera AR stays unavailable.
#include <memory>
#include <string>

#include "app/window/ArSnapshot.h"

namespace app {

class PanoramaSession;

// The camera options that the window and the snapshot share (--camera-image, --camera, …).
ArSnapshotOptions& arOptions();

class WindowAr : public ar::ARViewControllerDelegate {
 public:
  // Opens the camera of the options (the first webcam when none is named). Call before the
  // panorama's renderer exists: it sets whether AR can be used.
  void openCamera();
  bool available() const { return cameraOpened_; }
  const std::string& unavailableReason() const { return error_; }

  // Enters AR in the mode (leaving the other), or leaves it. Returns the text to show.
  std::string toggle(PanoramaSession& session, bool tableMode);
  // Per window tick: table mode places the miniature once the view's centre meets the surface.
  void tick();
  bool active() const { return controller_ != nullptr; }
  void leave();

  void arViewControllerObjectPlaced() override {}
  void arViewControllerDidFinish() override {}

 private:
  std::unique_ptr<platform::CameraSource> openSource(std::string& error) const;

  bool cameraOpened_ = false;
  std::string error_;
  std::unique_ptr<ar::DesktopArProvider> tracker_;
  std::unique_ptr<ar::ARViewController> controller_;
  bool tableMode_ = false;
};

}  // namespace app
