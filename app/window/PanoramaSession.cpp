#include "app/window/PanoramaSession.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/Command.h"
#include "engine/PanoramaContent.h"
#include "engine/PanoramaWiring.h"
#include "labels/LabelOverlay.h"
#include "places/NeighborSelection.h"
#include "platform/LocaleText.h"
#include "platform/Localization.h"
#include "platform/Math.h"
#include "settings/DeviceProfile.h"
#include "settings/Manager.h"

namespace app {

namespace {}

PanoramaSession::PanoramaSession(std::shared_ptr<render::GlSurface> surface, int width, int height,
                                 std::optional<float> resolution)
    : surface_(std::move(surface)), width_(width), height_(height), resolution_(resolution) {}

PanoramaSession::~PanoramaSession() { close(); }

void PanoramaSession::open(float latitude, float longitude, std::optional<platform::Instant> date,
                           bool trueLocalization, bool isPerformanceTest) {
  // The context is current: what renders is now known for the next choice of a preset.
  if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
    settings::DeviceCapabilities::rememberRenderer(name);
  controller_ =
      std::make_unique<engine::EngineViewController>(latitude, longitude, date, trueLocalization, isPerformanceTest);
  controller_->setFatalErrorHandler([](const std::string& message) { app::endForMissingResource(message); });
  bindEnding();
  engine::wirePanoramaStages(*controller_);
  controller_->setRendererFactory([this](const scene::RendererCreation& creation, scene::SceneModel& model) {
    auto settings = render::RendererSettings::from(settings::Manager::sharedInstance());
    if (resolution_) settings.resolution = *resolution_;
    settings.lod = levelsOfDetail;
    settings.lodTolerance = levelOfDetailTolerance;
    settings.lodSkylineTolerance = levelOfDetailSkylineTolerance;
    settings.occlusionCulling = occlusionCulling;
    model.state() = render::initialFrameState(settings, creation);
    auto view = std::make_unique<render::OpenGLView>(surface_, width_, height_, creation, model, settings);
    if (view->startError()) app::endForMissingResource(view->startError()->message);
    view_ = view.get();
    view_->setSkyLightHandler([this](const scene::SkyUpdate& sky) { applySky(sky); });
    return view;
  });
  bindAnimations();
  bindSearch();
  labelLayout_ = settings::Manager::sharedInstance().labelLayout == 1 ? labels::LabelLayout::kSkyline
                                                                      : labels::LabelLayout::kFocus;
}

void PanoramaSession::switchLabelLayout() {
  const bool skyline = labelLayout_ != labels::LabelLayout::kSkyline;
  labelLayout_ = skyline ? labels::LabelLayout::kSkyline : labels::LabelLayout::kFocus;
  settings::Manager::sharedInstance().changeLabelLayout(skyline ? 1 : 0);
  actionText_ = platform::tr(skyline ? "label layout skyline" : "label layout focus");
  actionTime_ = platform::RunLoop::main().now();
}

void PanoramaSession::prepareView(int startingDisplayMode) {
  if (!view_ || !controller_) return;
  auto& m = settings::Manager::sharedInstance();
  auto& s = controller_->scene().state();
  modes_ = std::make_unique<render::RenderModes>(s);
  modes_->summerTexture = m.summerTexture;
  modes_->showDayLight = m.showDayLight;
  modes_->showSlope = m.showSlope;
  modes_->fastMode = m.fastMode;
  modes_->observerAltitude = controller_->my_altitude;
  s.altitude = controller_->my_altitude;
  s.x = s.y = s.z = 0;
  // The torch stands 7000 m above the observer until a focus point moves it.
  s.lightTouch_x = 0;
  s.lightTouch_y = controller_->my_altitude + 7000.0f;
  s.lightTouch_z = 0;
  bindViewControl();
  applyViewSize();
  // The sky and light of the panorama's own time, through the same path as a time change.
  controller_->changeLighting(-1);
  control_.lighting = controller_->lighting();
  modes_->applyStartMode(startingDisplayMode);
  // Waiting at the top of the descent: the view looks as the descent's step does.
  auto& descent = controller_->animations();
  look(controller_->yaw, (descent.descending() ? descent.roll : controller_->roll) - math::kHalfPiF);
}

void PanoramaSession::resize(int width, int height) {
  if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
  width_ = width;
  height_ = height;
  if (view_) view_->resize(width, height);
  if (modes_) applyViewSize();  // once prepared; before, prepareView applies it
}

// Field of view: the profile's horizontal one, the vertical one from the picture's shape.
void PanoramaSession::applyViewSize() {
  auto& s = controller_->scene().state();
  const float fovx = s.fovx > 0 ? s.fovx : 1.0f;
  const float halfY = std::atan(std::tan(fovx / 2) * static_cast<float>(height_) / static_cast<float>(width_));
  control_.horizontalHalfFOV = fovx / 2;
  control_.verticalHalfFOV = halfY;
  control_.screenWidth = static_cast<float>(width_);
  control_.screenHeight = static_cast<float>(height_);
  s.fovy = 2 * halfY / std::max(control_.zoomScale, 1e-3f);
  auto& c = *controller_;
  c.verticalHalfFOV = halfY;
  c.animations().verticalHalfFOV = halfY;
  c.screenWidth = width_;
  c.screenHeight = height_;
  c.screenWidthCenter = width_ / 2.0f;
  c.screenHeightCenter = height_ / 2.0f;
  if (auto* labels = overlay()) labels->setScreenSize(static_cast<float>(width_), static_cast<float>(height_));
  if (view_) view_->viewJumped();
}

void PanoramaSession::applySky(const scene::SkyUpdate& sky) {
  if (!modes_) return;
  render::SunLightValues& v = modes_->light;
  v.lightX = sky.lightX;
  v.lightY = sky.lightY;
  v.lightZ = sky.lightZ;
  v.luminosity = sky.luminosity;
  v.skyLuminosity = sky.skyLuminosity;
  v.lightSpecular = sky.lightSpecular;
  v.sunsetIntensity = sky.sunsetIntensity;
  v.star_alpha = sky.star_alpha;
  v.sunSetColorX = sky.sunSetColorX;
  v.sunSetColorY = sky.sunSetColorY;
  v.sunSetColorZ = sky.sunSetColorZ;
  modes_->lighting = sky.lighting;
  if (!modes_->changeRunning()) modes_->setGlRenderValues();
}

void PanoramaSession::bindViewControl() {
  auto& c = *controller_;
  auto& v = control_;
  v.setScene(view_ ? &controller_->scene() : nullptr);
  v.screenWidth = static_cast<float>(width_);
  v.screenHeight = static_cast<float>(height_);
  v.updateMotionInterval = c.opening().updateMotionInterval;
  // The device class's drag and handle sensitivities (the desktop counts as a tablet).
  v.sensibilityFactor = c.opening().sensibilityFactor;
  v.panSensibilityFactor = c.opening().panSensibilityFactor;
  v.visibilityDistance = c.opening().visibilityDistance;
  v.my_latitude = v.my_init_latitude = c.my_latitude;
  v.my_longitude = v.my_init_longitude = c.my_longitude;
  v.my_altitude = v.newAltitude = c.my_altitude;  // the top of the descent until it lands
  v.my_init_altitude = c.my_init_altitude;
  v.distXPixel = c.distXPixel;
  v.distYPixel = c.distYPixel;
  if (auto* map = c.heightMap()) v.addedAltitudeViewElevation = map->addedAltitudeViewElevation();
  v.disableGesture = c.disableGesture;
  v.startMode = settings::Manager::sharedInstance().startMode;

  auto show = [this](const std::string& text) {
    actionText_ = text;
    actionTime_ = platform::RunLoop::main().now();
  };
  v.hooks.showAction = show;
  v.hooks.lightingChanged = [this, show](float lighting) {
    controller_->changeLighting(lighting);
    show(platform::formatTime(controller_->hour, controller_->minute));
  };
  v.hooks.fogChanged = [this, show](float fog) {
    if (!modes_) return;
    modes_->fogAltitude = fog;
    show(modes_->setFogLabel());
  };
  v.hooks.terrainAltitude = [this](float latitude, float longitude) -> std::optional<float> {
    auto* map = controller_->heightMap();
    if (!map) return std::nullopt;
    return map->returnElevation(latitude, longitude);
  };
  v.hooks.altitudeChanged = [this](float altitude) {
    controller_->my_altitude = altitude;
    if (auto* map = controller_->heightMap()) map->setMyAltitude(altitude);
    if (view_) controller_->scene().setAltitude(altitude);
    if (modes_) modes_->observerAltitude = altitude;
  };
  v.hooks.moveOneStep = [this](float dx, float dy) -> std::optional<std::pair<float, float>> {
    auto* map = controller_->heightMap();
    if (!map) return std::nullopt;
    const float* p = map->moveMyPositionOneStepLatLong(dx, dy);
    if (p[0] == -1 || p[1] == -1) return std::nullopt;
    return std::pair{p[0], p[1]};
  };
  v.hooks.moved = [this](float dx, float dy, float originX, float originY, float latitude, float longitude) {
    if (auto* map = controller_->heightMap()) map->updateMovedPosition(dx, dy);
    controller_->my_latitude = latitude;
    controller_->my_longitude = longitude;
    if (view_) {
      controller_->scene().state().x = originX;
      controller_->scene().state().z = originY;
    }
    if (modes_) {
      modes_->glOriginX = originX;
      modes_->glOriginY = originY;
    }
  };
  v.hooks.centreDoubleTap = [this, show] {
    if (auto point = centrePoint())
      moveToPoint(*point);
    else
      show(platform::tr("move impossible"));
  };
  v.hooks.layoutLabels = [this] { layoutLabels(); };
  v.hooks.hideLabels = [this] {
    if (auto* o = overlay()) o->setNullAlphaTargets(true);
  };
  v.hooks.reselectLabels = [this] { reselectLabels(); };
  v.hooks.tapLabels = [this](view::Point p) { tapLabels(p); };
}

labels::LabelOverlay* PanoramaSession::overlay() {
  auto* content = controller_ ? controller_->content() : nullptr;
  return content ? content->overlay() : nullptr;
}

labels::ViewState PanoramaSession::labelViewState() const {
  labels::ViewState st;
  st.yaw = control_.yaw;
  st.roll = control_.roll;
  st.zoomScale = control_.zoomScale;
  st.targetRefreshCount = control_.targetRefreshCount;
  st.displayTarget = control_.displayTarget;
  st.ready = controller_ && controller_->ready;
  st.disableGesture = control_.disableGesture;
  st.zooming = control_.zoomMode;
  st.calibrating = control_.calibrateMode;
  st.useLight = controller_ && controller_->useLight;
  st.searchMode = searchMode();
  st.mapOpen = mapOpen_;
  return st;
}

// Auto focus and the layout of the labels after the camera angles reached the renderer.
void PanoramaSession::layoutLabels() {
  auto* o = overlay();
  if (!o || !view_) return;
  o->setScreenSize(static_cast<float>(width_), static_cast<float>(height_));
  o->setCamera(controller_->scene().state());
  o->setLabelLayout(labelLayout_);
  const auto st = labelViewState();
  o->autoFocus(st);
  if (st.displayTarget && !labelsHidden_)
    o->draw(st);
  else
    o->setNullAlphaTargets(true);
}

// The places of the kind selected again for the new position, altitude or time.
void PanoramaSession::reselectLabels() {
  auto* content = controller_ ? controller_->content() : nullptr;
  if (!content) return;
  controller_->yaw = control_.yaw;
  controller_->roll = control_.roll;
  if (!content->ensurePlaces()) return;
  content->places()->findNeighborsArrays(true, true, true);
}

void PanoramaSession::tapLabels(view::Point p) {
  auto* o = overlay();
  if (!o || labelsHidden_) return;
  const int slot = o->detectWhichLabelHasBeenTouched(p.x, p.y);
  if (slot < 0) {
    // A tap on the centre cursor describes the terrain there.
    const auto& cursor = o->focusCursor();
    const bool placed = cursor.x != 0 || cursor.y != 0;
    const float cx = placed ? cursor.x : static_cast<float>(width_) / 2,
                cy = placed ? cursor.y : static_cast<float>(height_) / 2;
    if (centreDetailRequested && std::hypot(p.x - cx, p.y - cy) <= o->metrics().sizeTargetButton / 2)
      centreDetailRequested();
    return;
  }
  const auto result = o->targetButtonPressed(slot, labelViewState());
  for (const auto& widget : o->widgets())
    if (widget.slot == slot) lastTapped_ = widget.name;
  if (result.outcome != labels::TapOutcome::kIgnored) {
    actionText_ = lastTapped_;
    actionTime_ = platform::RunLoop::main().now();
  }
  if (result.outcome == labels::TapOutcome::kOpenDetail && labelDetailRequested) labelDetailRequested(slot);
}

void PanoramaSession::startViewControl(platform::Sensors sensors) {
  if (!controller_ || !view_) return;
  sensors_ = std::move(sensors);
  input_ = std::make_unique<view::DesktopInput>(target_, static_cast<float>(width_), static_cast<float>(height_),
                                                control_.stripWidth);
  input_->setPanSensibilityFactor(control_.panSensibilityFactor);
  // The compass runs from the end of loading until touch navigation begins or a calibration ends.
  control_.headingUpdates = true;
  if (sensors_.location && sensors_.location->available())
    sensors_.location->start(nullptr,
                             [this](const platform::Heading& h) { control_.locationManagerDidUpdateHeading(h); });
  auto step = [this](const platform::Attitude* attitude) {
    control_.disableGesture = controller_->disableGesture;
    control_.motionUpdate(attitude);
    if (modes_) {
      modes_->yaw = control_.yaw;
      if (!modes_->changeRunning()) modes_->setGlRenderValues();
    }
  };
  // Updates run from the end of loading until the panorama ends, in both modes; without a
  // motion source the touch targets drive them at the same rate.
  if (motionAvailable()) {
    sensors_.motion->setUpdateInterval(controller_->opening().updateMotionInterval);
    sensors_.motion->start([step](const platform::Attitude& a) { step(&a); });
  } else {
    motionTimer_ = platform::RunLoop::main().scheduleRepeating(controller_->opening().updateMotionInterval,
                                                               [step] { step(nullptr); });
  }
}

void PanoramaSession::tick(double now) {
  if (!controller_) return;
  control_.disableGesture = controller_->disableGesture;
  if (!started_ && input_ && controller_->ready && controller_->loadingScreen.hidden && !controller_->disableGesture) {
    started_ = true;
    control_.startWithMode(descentStartMode_.value_or(settings::Manager::sharedInstance().startMode),
                           motionAvailable());
  }
  if (input_) input_->tick(now);
}

void PanoramaSession::handleInput(const view::InputEvent& event) {
  if (input_ && started_) input_->handle(event);
}

int PanoramaSession::minutesOfDay() const { return controller_ ? controller_->hour * 60 + controller_->minute : 0; }

void PanoramaSession::look(float yaw, float elevation, float pictureRotation) {
  if (!view_) return;
  auto& c = control_;
  c.yaw = c.oldYaw = c.moveYaw = yaw;
  c.roll = c.oldRoll = c.moveRoll = elevation + math::kHalfPiF;
  c.pitch = c.oldPitch = -pictureRotation;
  auto& scene = controller_->scene();
  scene.setYaw(yaw);
  scene.setRoll(elevation);
  scene.setPitch(pictureRotation);
  view_->viewJumped();
  if (modes_) {
    modes_->yaw = yaw;
    if (!modes_->changeRunning()) modes_->setGlRenderValues();
  }
}

nlohmann::ordered_json PanoramaSession::state() const {
  nlohmann::ordered_json j;
  const auto& c = control_;
  j["ready"] = ready();
  j["started"] = started_;
  j["yaw_deg"] = c.yaw * math::kDegreesPerRadianF;
  j["pitch_deg"] = (c.roll - math::kHalfPiF) * math::kDegreesPerRadianF;  // elevation above the horizontal
  j["roll_deg"] = c.pitch * math::kDegreesPerRadianF;                     // picture rotation
  j["zoom"] = c.zoomScale;
  if (view_) {
    const auto& s = controller_->scene().state();
    j["renderer"] = {{"yaw_deg", s.yaw * math::kDegreesPerRadianF},
                     {"pitch_deg", s.roll * math::kDegreesPerRadianF},
                     {"fovx_deg", s.fovx * math::kDegreesPerRadianF},
                     {"fovy_deg", s.fovy * math::kDegreesPerRadianF},
                     {"zoom", s.zoom},
                     {"x", s.x},
                     {"z", s.z},
                     {"altitude_m", s.altitude}};
  }
  j["altitude_m"] = c.my_altitude;
  j["latitude"] = c.my_latitude;
  j["longitude"] = c.my_longitude;
  j["time"] = render::RenderModes::timeText(controller_ ? controller_->hour : 0, controller_ ? controller_->minute : 0);
  j["lighting"] = c.lighting;
  j["mode"] = c.calibrateMode ? (c.manualCalibrateMode ? "manual calibration" : "calibration")
                              : (c.pauseMode ? "touch" : "sensor");
  j["motion_sensor"] = motionAvailable();
  j["north_offset_deg"] = c.northOffset * math::kDegreesPerRadianF;
  int kind = -1;
  if (controller_ && controller_->content() && controller_->content()->places())
    kind = controller_->content()->places()->mode.targetMode;
  j["kind"] = kind;
  j["display_mode"] = modes_ ? modes_->displayMode : 0;
  j["labels_shown"] = c.displayTarget;
  auto labels = nlohmann::json::array();
  if (controller_ && controller_->content() && controller_->content()->overlay()) {
    const auto& o = *controller_->content()->overlay();
    for (const auto& w : o.widgets()) {
      if (w.alpha <= 0 || w.x == labels::kOffScreen || w.name.empty()) continue;
      labels.push_back({{"name", w.name}, {"x", w.x}, {"y", w.y}, {"alpha", w.alpha}});
    }
    const auto& skyline = o.skylineLabels();
    for (size_t i = 0; i < skyline.size(); ++i)
      labels.push_back({{"name", skyline[i].text.substr(0, skyline[i].nameBytes)},
                        {"x", skyline[i].summitX},
                        {"y", skyline[i].summitY},
                        {"alpha", o.skylineAlpha(i)}});
  }
  j["labels"] = labels;
  j["label_layout"] = labels::labelLayoutName(labelLayout_);
  j["last_tap"] = lastTapped_;
  j["action"] = actionText_;
  animationState(j);
  searchState(j);
  if (bottomBarText) j["bottom_bar"] = bottomBarText();
  return j;
}

void PanoramaSession::close() {
  if (motionTimer_) platform::RunLoop::main().cancel(motionTimer_);
  motionTimer_ = 0;
  if (sensors_.motion) sensors_.motion->stop();
  if (sensors_.location) sensors_.location->stop();
  input_.reset();
  control_.setScene(nullptr);
  modes_.reset();
  if (controller_ && !controller_->ended()) controller_->removeAll();
  view_ = nullptr;
  controller_.reset();
}

}  // namespace app
