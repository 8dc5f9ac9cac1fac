#include "app/window/PanoramaSession.h"

#include <cmath>

#include "astro/Illumination.h"
#include "astro/LightValues.h"
#include "engine/PanoramaWiring.h"
#include "settings/DeviceProfile.h"
#include "settings/Manager.h"

namespace app {

PanoramaSession::PanoramaSession(std::shared_ptr<render::GlSurface> surface, int width, int height,
                                 std::optional<float> resolution)
    : surface_(std::move(surface)), width_(width), height_(height), resolution_(resolution) {}

PanoramaSession::~PanoramaSession() { close(); }

void PanoramaSession::open(float latitude, float longitude, std::optional<platform::Instant> date) {
  // The context is current: what renders is now known for the next choice of a preset.
  if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
    settings::DeviceCapabilities::rememberRenderer(name);
  latitude_ = latitude;
  longitude_ = longitude;
  controller_ = std::make_unique<engine::EngineViewController>(latitude, longitude, date, false, false);
  engine::wirePanoramaStages(*controller_);
  controller_->setRendererFactory([this](const engine::RendererCreation& creation) {
    auto settings = render::RendererSettings::fromManager();
    if (resolution_) settings.resolution = *resolution_;
    settings.lod = levelsOfDetail;
    settings.lodTolerance = levelOfDetailTolerance;
    auto view = std::make_unique<render::OpenGLView>(surface_, width_, height_, creation, settings);
    view_ = view.get();
    return view;
  });
}

void PanoramaSession::prepareView(int startingDisplayMode) {
  if (!view_ || !controller_) return;
  auto& m = settings::Manager::sharedInstance();
  auto& s = view_->state();
  modes_ = std::make_unique<render::RenderModes>(s);
  modes_->summerTexture = m.summerTexture;
  modes_->showDayLight = m.showDayLight;
  modes_->showSlope = m.showSlope;
  modes_->fastMode = m.fastMode;
  modes_->observerAltitude = controller_->my_altitude;
  // Field of view: the profile's horizontal one, the vertical one from the picture's shape.
  const float fovx = s.fovx > 0 ? s.fovx : 1.0f;
  s.fovy = 2 * std::atan(std::tan(fovx / 2) * static_cast<float>(height_) / static_cast<float>(width_));
  s.altitude = controller_->my_altitude;
  s.x = s.y = s.z = 0;
  minutes_ = m.myHour * 60 + m.myMinute;
  // The torch stands 7000 m above the observer until a focus point moves it.
  s.lightTouch_x = 0;
  s.lightTouch_y = controller_->my_altitude + 7000.0f;
  s.lightTouch_z = 0;
  applySunLight();
  modes_->applyStartMode(startingDisplayMode);
  look(controller_->yaw, controller_->roll - static_cast<float>(M_PI / 2));
}

void PanoramaSession::applySunLight() {
  if (!modes_ || !controller_ || !controller_->heightMap()) return;
  auto& m = settings::Manager::sharedInstance();
  astro::Illumination illumination(*controller_->heightMap());
  const float hour = static_cast<float>(minutes_ / 60), minute = static_cast<float>(minutes_ % 60);
  auto sun = illumination.getSunLight(hour, minute, latitude_, longitude_);
  astro::LightValues light =
      astro::computeLightValues(sun[0], sun[1], minutes_ / 60, controller_->visibilityDistance - 3000);
  render::SunLightValues& v = modes_->light;
  v.lightX = light.lightX;
  v.lightY = light.lightY;
  v.lightZ = light.lightZ;
  v.luminosity = light.luminosity;
  v.skyLuminosity = light.skyLuminosity;
  v.lightSpecular = light.lightSpecular;
  v.sunsetIntensity = light.sunsetIntensity;
  v.star_alpha = light.star_alpha;
  v.sunSetColorX = light.sunSetColorX;
  v.sunSetColorY = light.sunSetColorY;
  v.sunSetColorZ = light.sunSetColorZ;
  modes_->lighting = static_cast<float>(minutes_) / 1440.0f;
  (void)m;
}

void PanoramaSession::setTimeOfDay(int minutes) {
  minutes_ = ((minutes % 1440) + 1440) % 1440;
  auto& m = settings::Manager::sharedInstance();
  m.myHour = minutes_ / 60;
  m.myMinute = minutes_ % 60;
  applySunLight();
  if (modes_) modes_->setGlRenderValues();
}

void PanoramaSession::look(float yaw, float elevation, float pictureRotation) {
  if (!view_) return;
  auto& s = view_->state();
  s.yaw = yaw;
  s.roll = elevation;
  s.pitch = pictureRotation;
  if (modes_) {
    modes_->yaw = yaw;
    if (!modes_->changeRunning()) modes_->setGlRenderValues();
  }
}

void PanoramaSession::close() {
  modes_.reset();
  if (controller_ && !controller_->ended()) controller_->removeAll();
  view_ = nullptr;
  controller_.reset();
}

}  // namespace app
