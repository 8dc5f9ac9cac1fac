#pragma once
// One panorama with the GL renderer, as the window and the snapshot command run it: the
// controller's loading pipeline with the renderer on the given surface, the sun light for the
// chosen time and the render mode.
#include <memory>
#include <optional>

#include "engine/EngineViewController.h"
#include "platform/CivilTime.h"
#include "render/GlSurface.h"
#include "render/OpenGLView.h"
#include "render/RenderModes.h"

namespace app {

class PanoramaSession {
 public:
  // `width` × `height`: the view in points; `resolution` overrides the profile's scale when set.
  PanoramaSession(std::shared_ptr<render::GlSurface> surface, int width, int height,
                  std::optional<float> resolution = std::nullopt);
  ~PanoramaSession();

  // Creates the controller (its start runs 0.2 s later on the main run loop).
  void open(float latitude, float longitude, std::optional<platform::Instant> date);
  engine::EngineViewController& controller() { return *controller_; }
  bool ready() const { return controller_ && controller_->ready; }
  bool ended() const { return !controller_ || controller_->ended(); }
  // The renderer once the pipeline made it.
  render::OpenGLView* view() { return view_; }
  render::RenderModes* modes() { return modes_.get(); }

  // After "Ready": render mode (0 real, 1 design, 2 night design), light for the Manager's time,
  // the view direction the controller chose, a field of view that fits the picture's shape.
  void prepareView(int startingDisplayMode);
  // Sun light for a time of day (minutes), then the renderer's values.
  void setTimeOfDay(int minutes);
  int minutesOfDay() const { return minutes_; }
  // Camera: azimuth clockwise from north and elevation above the horizontal, radians.
  void look(float yaw, float elevation, float pictureRotation = 0);
  // Ends the panorama (every GL object of the renderer deleted).
  void close();

  // Terrain levels of detail of the renderer made by open(): on unless set off before it loads.
  bool levelsOfDetail = true;
  float levelOfDetailTolerance = 4.0f;  // pixels of height error a coarser level may make

 private:
  void applySunLight();

  std::shared_ptr<render::GlSurface> surface_;
  int width_, height_;
  std::optional<float> resolution_;
  std::unique_ptr<engine::EngineViewController> controller_;
  render::OpenGLView* view_ = nullptr;
  std::unique_ptr<render::RenderModes> modes_;
  float latitude_ = 0, longitude_ = 0;
  int minutes_ = 720;
};

}  // namespace app
