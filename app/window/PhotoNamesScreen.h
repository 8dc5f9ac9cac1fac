#pragma once
// The window's screen of the names on a photo: the photo fitted to the window with the visible
// summits' names at their places, its camera found from its skyline (or its recorded heading when
// the skyline does not match) and the confidence in a line. Reading the photo, loading the terrain
// and aligning run on a worker thread; the window keeps drawing meanwhile. The user nudges the
// camera: a drag turns it (yaw across, pitch up and down) so that the names follow the pointer,
// the wheel changes the field of view; the names are projected again and laid out at once, the
// alignment is not searched again. "Save" writes the annotated picture next to the photo as
// NAME-names.jpg (a numbered name when that exists: nothing is written over); Escape or "back"
// returns to the photo picker. A photo that cannot be named is said on the screen.
#include <SDL2/SDL.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/PhotoNames.h"
#include "app/window/WindowShell.h"
#include "render/PictureTexture.h"

namespace app {

class PhotoNamesScreen : public ShellScreen {
 public:
  PhotoNamesScreen(ShellContext& context, std::filesystem::path photo);
  ~PhotoNamesScreen() override;

  void route(const SDL_Event& event) override;
  bool ended() const override { return closed_; }
  ShellTransition tick(double now) override;
  void drawOverlay(double now) override;
  std::optional<nlohmann::ordered_json> state() const override;
  void present(bool frameWanted) override;
  ShellTransition afterFrame() override;
  bool working() const override { return !done_; }

  // A notch of the wheel multiplies the field of view by this (away from the user: divides).
  static constexpr double kWheelFactor = 1.02;
  // The field of view the wheel keeps within, degrees.
  static constexpr double kMinFovDegrees = 1, kMaxFovDegrees = 170;

 private:
  // What the worker made: the photo, its camera and the summits seen from its position.
  struct Prepared {
    PhotoToName photo;
    FoundCamera found;
    std::vector<SeenSummit> summits;
  };
  void prepare();
  // Once the worker is done: the picture's texture, the font and the first layout.
  void takePrepared();
  // The labels for the current camera.
  void layOut();
  void turn(float dxPoints, float dyPoints);
  void zoom(float notches);
  void save();
  void drawPhoto();
  void drawLabels();
  void drawBar();
  // The picture's scale and top-left in the window (points).
  struct Fit {
    float scale = 1, left = 0, top = 0;
  };
  Fit fit() const;

  ShellContext& c_;
  std::filesystem::path path_;
  std::thread worker_;
  std::atomic<bool> done_{false};
  std::unique_ptr<Prepared> prepared_;  // written by the worker before done_
  std::string error_;                   // likewise: why the photo cannot be named
  bool taken_ = false, closed_ = false;

  photo::Camera camera_;
  std::optional<photo::AnnotationFont> font_;
  labels::SkylineLayout layout_;
  labels::SkylineMetrics metrics_;
  std::vector<labels::SkylineCandidate> candidates_;
  std::vector<PhotoLabel> labels_;
  render::PictureTexture texture_;
  float barBottom_ = 0;  // points: a press above it is the bar's, not a drag
  std::optional<std::pair<float, float>> dragFrom_;
  std::string saved_, saveError_;
};

}  // namespace app
