#pragma once
// AR mode in a headless snapshot: the camera (a still picture or a webcam) opened before the
// renderer exists, then the AR controller on the desktop tracker, run on the manual clock until
// the picture is there and the overlay or the miniature is placed.
#include <CLI/CLI.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "ar/ARViewController.h"
#include "ar/DesktopArProvider.h"

namespace app {

class PanoramaSession;

struct ArSnapshotOptions {
  std::string mode;  // "", "overlay" or "table"
  std::string cameraImage, cameraDevice;
  std::optional<double> cameraFov;  // degrees, horizontal
  double tableDistance = 0.8;       // metres from the camera to the surface's centre, horizontally
};

void addArSnapshotOptions(CLI::App& cli, ArSnapshotOptions& options);

class ArSnapshot : public ar::ARViewControllerDelegate {
 public:
  // Checks the options and opens the camera; prints a clear message and gives the exit status on
  // bad options (2) or when AR cannot be had (2: "ar unavailable" and why). Null when no AR was asked.
  static std::unique_ptr<ArSnapshot> open(const ArSnapshotOptions& options, int& status);
  ~ArSnapshot() override;

  bool tableMode() const { return tableMode_; }
  // After the view is prepared: the controller created, frames run until the picture is there and
  // the overlay or the miniature is placed. False (with a message printed) when that fails.
  bool enter(PanoramaSession& session);
  // The AR values of the frame as JSON (mode, camera, viewport, projection, placement).
  nlohmann::ordered_json summary() const;
  // Leaves AR mode: the renderer's planes restored.
  void leave();

  void arViewControllerObjectPlaced() override { ++placedCalls_; }
  void arViewControllerDidFinish() override { ++finishedCalls_; }

 private:
  bool tableMode_ = false;
  ArSnapshotOptions options_;
  std::unique_ptr<platform::CameraSource> camera_;
  std::string cameraName_;
  std::unique_ptr<ar::DesktopArProvider> tracker_;
  std::unique_ptr<ar::ARViewController> controller_;
  PanoramaSession* session_ = nullptr;
  float zNearBefore_ = 0, zFarBefore_ = 0;
  int placedCalls_ = 0, finishedCalls_ = 0;
};

}  // namespace app
