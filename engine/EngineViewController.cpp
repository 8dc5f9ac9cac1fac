#include "engine/EngineViewController.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "engine/PanoramaContent.h"
#include "labels/LabelOverlay.h"
#include "platform/LocaleText.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/Notifications.h"
#include "settings/Manager.h"
#include "terrain/Distance.h"
#include "terrain/TileGrid.h"

namespace engine {

using platform::format;
using platform::tr;

namespace {
settings::Manager& manager() { return settings::Manager::sharedInstance(); }

int randomHintNumber() {
  static std::mt19937 generator{std::random_device{}()};
  return static_cast<int>(generator() % 37);
}
}  // namespace

int EngineViewController::descentStepCount(float a) {
  float s = 0;
  int steps = 0;
  do {
    s = s + 100 * (1 - s / a) + 1000 * (s / a);
    if (a <= 0) s = 1;  // with no height to descend the loop runs once
    ++steps;
  } while (a >= s);
  return steps;
}

EngineViewController::EngineViewController(float latitude, float longitude, std::optional<platform::Instant> date,
                                           bool trueLocalization, bool performanceTest)
    : my_init_latitude(latitude), my_init_longitude(longitude), my_latitude(latitude), my_longitude(longitude) {
  opening_.isPerformanceTest = performanceTest;
  opening_.isTrueLocalization = trueLocalization;
  auto& m = manager();
  m.checkDate(date);
  year = m.myYear;
  month = m.myMonth;
  day = m.myDay;
  hour = init_hour = m.myHour;
  minute = init_minute = m.myMinute;
  horizontalHalfFOV = m.horizontalHalfFOV;
  verticalHalfFOV = m.verticalHalfFOV;
  opening_.updateMotionInterval = m.updateMotionInterval;
  planeGameMode = m.isPlaneGameMode();
  opening_.planeGame = m.planeGame;
  opening_.neighboorsImagesNumber = m.neighboorsImagesNumber;
  opening_.visibilityDistance = m.visibilityDistance;
  opening_.summerTexture = m.summerTexture;
  opening_.useBigText = m.useBigText;
  useLight = m.useLight;
  opening_.startMode = m.startMode;
  opening_.fastMode = m.fastMode;
  const auto metrics = labels::LabelMetrics::forDevice(m.environment().phoneIdiom, opening_.useBigText);
  opening_.sensibilityFactor = metrics.sensibilityFactor;
  opening_.panSensibilityFactor = metrics.panSensibilityFactor;
  opening_.nbreTarget = m.targetNumber * 2 + 4;

  loadingScreen.loadingLabel = format(tr("loading %f").c_str(), opening_.visibilityDistance / 1000.0);
  loadingScreen.randomHint = randomHintNumber();
  loadingScreen.hint = tr(format("hint %d", loadingScreen.randomHint));

  memoryMonitor_ = std::make_unique<platform::MemoryPressureMonitor>();
  memoryMonitor_->setHandler([this] { didReceiveMemoryWarning(); });
  memoryMonitor_->start();
  createAnimations();
  timers_.push_back(platform::RunLoop::main().schedule(0.2, [this] { start(); }));
}

void EngineViewController::createAnimations() {
  animationCamera_ = std::make_unique<SceneAnimationCamera>(scene_);
  animationTerrain_ =
      std::make_unique<HeightFieldAnimationTerrain>([this] { return heightMap_.get(); }, distXPixel, distYPixel);
  animations_ = std::make_unique<animation::CameraAnimations>(*animationCamera_, *animationTerrain_);
  auto& h = animations_->hooks;
  h.observerAltitude = [this](float altitude) {
    my_altitude = altitude;
    if (heightMap_) heightMap_->setMyAltitude(altitude);
  };
  h.gesturesEnabled = [this](bool enabled) { disableGesture = !enabled; };
  h.viewDirection = [this](float y, float r) {
    yaw = y;
    roll = r;
  };
  h.observerMoved = [this](float latitude, float longitude, float, float, float) {
    my_latitude = latitude;
    my_longitude = longitude;
    if (heightMap_) heightMap_->updatePositionWithLatitude(latitude, longitude);
  };
  h.observerReset = [this] {
    my_latitude = my_init_latitude;
    my_longitude = my_init_longitude;
    if (heightMap_) heightMap_->resetToInitPosition();
  };
  h.alert = [this](const std::string& title, const std::string& message, const std::string& button) {
    showAlert(Alert{title, message, {{button, false, nullptr}}});
  };
}

void EngineViewController::syncAnimationState() {
  auto& a = *animations_;
  a.yaw = yaw;
  a.roll = roll;
  a.newAltitude = newAltitude;
  a.my_altitude = my_altitude;
  a.my_init_altitude = my_init_altitude;
  a.my_latitude = my_latitude;
  a.my_longitude = my_longitude;
  a.my_init_latitude = my_init_latitude;
  a.my_init_longitude = my_init_longitude;
  a.visibilityDistance = opening_.visibilityDistance;
  a.startSatelliteAltitude = startSatelliteAltitude;
  a.altitudeElevationStepNumber = altitudeElevationStepNumber;
  a.horizontalHalfFOV = horizontalHalfFOV;
  a.verticalHalfFOV = verticalHalfFOV;
  a.distXPixel = distXPixel;
  a.distYPixel = distYPixel;
  a.startMode = opening_.startMode;
  a.planeGameMode = planeGameMode;
  a.isTrueLocalization = opening_.isTrueLocalization;
  a.zoomScale = zoomScale;
  a.pauseMode = pauseMode;
  a.dynamicMode = dynamicMode;
  a.disableGesture = disableGesture;
  a.startElevationPause = startElevationPause;
}

void EngineViewController::setContent(std::unique_ptr<PanoramaContent> content) { content_ = std::move(content); }

void EngineViewController::setMemoryPressureSource(platform::MemoryPressureMonitor::Source source, double interval) {
  memoryMonitor_ = std::make_unique<platform::MemoryPressureMonitor>(std::move(source), interval);
  memoryMonitor_->setHandler([this] { didReceiveMemoryWarning(); });
  memoryMonitor_->start();
}

EngineViewController::~EngineViewController() {
  content_.reset();
  for (auto id : timers_) platform::RunLoop::main().cancel(id);
  if (memoryMonitor_) memoryMonitor_->stop();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  platform::log("--> dealloc EngineViewController");
}

void EngineViewController::report(const std::string& stage, float percent) { heightMapLoadingStatus(stage, percent); }

void EngineViewController::heightMapLoadingStatus(const std::string& stage, float percent) {
  progressLog_.emplace_back(stage, percent);
  progressSeconds_.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime_).count());
  if (percent < 0) {
    loadingScreen.statusLabel = "\xCF\x80";  // π
    return;
  }
  loadingScreen.statusLabel = format("%.0f", percent * 100.0);
  auto& m = manager();
  loadingScreen.memoryLabel = platform::formatGigabytes(m.getUsedMemory(), m.getTotalMemory());
}

void EngineViewController::showAlert(Alert alert) {
  if (alertPresenter_) {
    alertPresenter_(alert);
    return;
  }
  platform::log("alert: %s - %s", alert.title.c_str(), alert.message.c_str());
}

// ---- loading ------------------------------------------------------------------------------------

void EngineViewController::start() {
  if (started_ || ended_) return;
  started_ = true;
  startTime_ = std::chrono::steady_clock::now();
  platform::log("start");
  loading_.add([this] { prepareLoading(); });
  loading_.add([this] { buildHeightField(); });
  loading_.start();
}

void EngineViewController::prepareLoading() {
  auto& m = manager();
  zoomScale = 1;
  screenWidth = m.environment().screenWidth;
  screenHeight = m.environment().screenHeight;
  screenWidthCenter = screenWidth / 2.0f;
  screenHeightCenter = screenHeight / 2.0f;

  startSatelliteAltitude = opening_.fastMode ? 0 : opening_.visibilityDistance;
  altitudeElevationStepNumber = descentStepCount(startSatelliteAltitude);

  distXPixel = terrain::gridMetresPerPixelX();
  distYPixel = terrain::gridMetresPerPixelY();
  auto index = terrain::lookForIndex(my_latitude, my_longitude);
  index_x = index.x;
  index_y = index.y;
  neighboors = terrain::neighbourTiles(index, opening_.neighboorsImagesNumber);

  loadingScreen.values.clear();
  if (opening_.fastMode)
    loadingScreen.values.emplace_back(tr("information"), tr("not in fast mode"));
  else
    loadingScreen.values.emplace_back(tr("computed position"), format("%.3f° - %.3f°", my_latitude, my_longitude));
  loadingScreen.valuesVisible = true;
}

// Loading takes its own reading of the memory pressure before each of its three large
// allocations (the height field, the colour textures, the mesh), besides the monitor's periodic
// one: a loading that needs no time on the loop's clock still meets lasting pressure.
void EngineViewController::readMemoryPressure() {
  if (memoryMonitor_) memoryMonitor_->poll();
}

void EngineViewController::buildHeightField() {
  readMemoryPressure();
  terrain::HeightMapSettings hs = terrain::HeightMapSettings::from(settings::Manager::sharedInstance());
  hs.neighboorsImagesNumber = opening_.neighboorsImagesNumber;
  heightMap_ = std::make_unique<terrain::HeightMap>(opening_.neighboorsImagesNumber, hs);
  heightMap_->setDelegate(this);
  if (heightMap_->error()) {
    loading_.cancel();
    fileError(heightMap_->error()->message);
    return;
  }
  heightMap_->computeHeightMap(my_latitude, my_longitude, neighboors);
  // The true metres of a pixel where the observer stands (a degree of longitude shrinks northwards).
  distXPixel = heightMap_->metresPerPixelX();
  distYPixel = heightMap_->metresPerPixelY();
  // The far field is made meanwhile, while the colours and the mesh load.
  if (stages_.prepareFarField && !memoryWarningReceived) stages_.prepareFarField();
  loading_.add([this] { createSkyAndRenderer(); });
  for (int k = 0; k < heightMap_->texCount; ++k) loading_.add([this, k] { buildColorTexture(k); });
  loading_.add([this] { buildNormalsAndVertexSize(); });
  for (int b = 0; b < opening_.neighboorsImagesNumber; ++b) loading_.add([this, b] { buildMeshBlock(b); });
  loading_.add([this] { buildFarField(); });
  loading_.add([this] { finishStarting(); });
}

void EngineViewController::createSkyAndRenderer() {
  // Sun, moon and stars (nothing until the astronomy is wired in).
  if (stages_.getSunLight) stages_.getSunLight(-1);
  if (stages_.findStarsPosition) stages_.findStarsPosition();

  scene::RendererCreation creation;
  creation.meshSize = opening_.neighboorsImagesNumber;
  if (stages_.fillRendererCreation) stages_.fillRendererCreation(creation);
  if (rendererFactory_) renderer_ = rendererFactory_(creation, scene_);
  my_altitude = my_init_altitude = newAltitude = heightMap_->myAltitude();
  if (!opening_.fastMode) computeLoadingScreenValues();
  platform::log("buildColorMap & textures");
}

void EngineViewController::buildNormalsAndVertexSize() {
  if (memoryWarningReceived) return;
  heightMap_->computeNormalMap();
  if (memoryWarningReceived) return;
  if (stages_.getVertexSize)
    stages_.getVertexSize(distXPixel, distYPixel);
  else
    report("Generate 3D points", 0.6f);
}

void EngineViewController::computeLoadingScreenValues() {
  platform::log("loading view data");
  loadingTexts_.altitude = format("%0.0f m", heightMap_->myAltitude() - heightMap_->addedAltitudeViewElevation());
  if (stages_.nearestCity) {
    if (auto city = stages_.nearestCity())
      loadingTexts_.nearestCity = format(tr("near city").c_str(), city->first / 1000.0, city->second.c_str());
  }
  if (stages_.userPlacesNumber) {
    if (auto count = stages_.userPlacesNumber()) loadingTexts_.userPlaces = format("%d", *count);
  }
  if (stages_.upperNearestPeak) {
    if (auto peak = stages_.upperNearestPeak()) loadingTexts_.upperNearestPeak = *peak;
  }
  if (stages_.sunStats) {
    if (auto stats = stages_.sunStats()) loadingTexts_.sunStats = *stats;
  }
  if (stages_.moonPhaseInfo) {
    if (auto phase = stages_.moonPhaseInfo()) loadingTexts_.moonPhase = *phase;
  }
  loadingScreen.values.emplace_back(tr("computed altitude"), loadingTexts_.altitude);
  loadingScreen.values.emplace_back(tr("computed nearest"), loadingTexts_.nearestCity);
  loadingScreen.values.emplace_back(tr("computed upper nearest peak"), loadingTexts_.upperNearestPeak);
  loadingScreen.values.emplace_back(tr("computed sun all"), loadingTexts_.sunStats);
  loadingScreen.values.emplace_back(tr("moon phase"), loadingTexts_.moonPhase);
  loadingScreen.values.emplace_back(tr("user shared near"), loadingTexts_.userPlaces);
}

void EngineViewController::buildColorTexture(int k) {
  if (k == 0) readMemoryPressure();
  if (memoryWarningReceived) return;
  if (stages_.computeColorMap) {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (stages_.computeColorMap(k, rgba, width, height) && renderer_)
      renderer_->createLandscapeTexture(k, std::move(rgba), width, height, opening_.neighboorsImagesNumber);
    return;
  }
  // Without the colour work the stage still reports where the loading screen expects it.
  const int texCount = heightMap_->texCount;
  float fraction = -2;
  if (k == 0)
    fraction = 0.2f;
  else if (texCount == 9 && k == 4)
    fraction = 0.3f;
  else if ((texCount == 9 && k == 8) || (texCount == 4 && k == 3))
    fraction = 0.4f;
  if (fraction > -2) report("Build colors", fraction);
  auto& m = manager();
  if (!m.fastMode && m.showDayLight)
    report("Computing illumination - please be patient", -1);
  else if (!m.fastMode && m.showSlope)
    report("Computing slope - please be patient", -1);
}

void EngineViewController::buildFarField() {
  if (memoryWarningReceived || !stages_.buildFarField) return;
  stages_.buildFarField(renderer_.get());
}

void EngineViewController::buildMeshBlock(int b) {
  if (b == 0) readMemoryPressure();
  if (memoryWarningReceived) return;
  if (stages_.getMeshBlock) {
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    int vertexCount = 0, indexCount = 0;
    terrain::MeshBounds bounds = heightMap_->meshFrustumArray[static_cast<size_t>(b)];
    if (stages_.getMeshBlock(b, vertices, vertexCount, indices, indexCount, bounds)) {
      scene_.includeMeshHeights(vertices, vertexCount);
      if (renderer_)
        renderer_->initVertexArray(b, std::move(vertices), vertexCount, std::move(indices), indexCount, bounds);
    }
  }
  // The progress of the mesh: 0.7 after the first fifth of the blocks, then 0.8, 0.9 and 1.
  const int q = opening_.neighboorsImagesNumber / 5;
  float fraction = -1;
  if (q == 0) {
    if (b == 0) fraction = 0.7f;
  } else if (b == q)
    fraction = 0.7f;
  else if (b == 2 * q)
    fraction = 0.8f;
  else if (b == 3 * q)
    fraction = 0.9f;
  else if (b == 4 * q)
    fraction = 1.0f;
  if (fraction > 0) report("Generate 3D points", fraction);
}

void EngineViewController::finishStarting() {
  auto& m = manager();
  heightMap_->releaseHeightMapImages();
  scene_.setFovx(2 * horizontalHalfFOV);
  scene_.setFovy(2 * verticalHalfFOV);
  displayMode = opening_.fastMode ? 1 : m.startingDisplayMode;
  if (displayMode == 2) displayMode = 1;
  northOffset = manualYOffset = 0;
  if (stages_.getSunLight) stages_.getSunLight(-2);
  report("Ready", 1.0f);

  pauseMode = true;
  roll = 1.5707964f;
  yaw = 0;
  int startKind = planeGameMode ? 0 : m.startingTargetMode;
  if (stages_.selectStartPlaces) stages_.selectStartPlaces(startKind);

  if (renderer_) {
    renderer_->startRunLoop();
    if (m.useShadows) renderer_->computeShadowMap();
  }
  scene_.setAltitude(my_init_altitude);
  platform::log("Ready");

  if (!opening_.isPerformanceTest) {
    m.resetSlopeAndDayLightAccordingToSettings();
    if (memoryWarningReceived) {
      removeAll();
      if (delegate_) delegate_->engineViewControllerMemoryWarning();
    } else {
      endingStarting();
    }
    return;
  }
  if (memoryWarningReceived) {
    testFinished();
    return;
  }
  float top = 3 * opening_.visibilityDistance;
  scene_.setYaw(0);
  scene_.setRoll(-math::kHalfPiF);
  scene_.setAltitude(top);
  scene_.setZFar(top);
  heightMap_->setMyAltitude(top);
  timers_.push_back(platform::RunLoop::main().schedule(2.0, [this] { testFinished(); }));
}

void EngineViewController::chooseInitialViewDirection() {
  float bestDistance = 0;
  float bestRoll = 1.5707964f, bestYaw = 0;
  if (stages_.centreScreenDistance) {
    const float twoPi = 6.2831855f;
    for (float y = 0; y < twoPi; y += 0.08726646f) {
      for (float r = 1.3962634f; r <= 2.0943952f; r += 0.08726646f) {
        float distance = stages_.centreScreenDistance(y, r);
        if (distance > bestDistance && distance < opening_.visibilityDistance) {
          bestDistance = distance;
          bestRoll = r;
          bestYaw = y;
        }
      }
    }
  }
  roll = startViewRoll = bestRoll;
  yaw = startViewYaw = bestYaw;
}

void EngineViewController::endingStarting() {
  chooseInitialViewDirection();
  ready = true;
  if (!opening_.fastMode) startElevationPause = true;
  // The view put at the top of the descent; it waits there while the loading screen shows.
  syncAnimationState();
  animations_->startDescent();
  loadingScreen.wheelVisible = false;
  loadingScreen.statusVisible = false;
  if (opening_.fastMode) {
    loadingScreen.hidden = true;
    disableGesture = false;
  } else {
    loadingScreen.loadingLabel = tr("click to start");
    loadingScreen.clickToStartBlinking = true;
  }
  timers_.push_back(platform::RunLoop::main().schedule(1.0, [this] { displayFinalUsedMemory(); }));
}

void EngineViewController::displayFinalUsedMemory() {
  if (loadingScreen.hidden) return;
  auto& m = manager();
  loadingScreen.memoryLabel = "> " + platform::formatGigabytes(m.getUsedMemory(), m.getTotalMemory());
}

void EngineViewController::startAfterLoading() {
  if (!startElevationPause) return;
  startElevationPause = false;
  displayTarget = false;
  loadingScreen.hidden = true;
  loadingScreen.clickToStartBlinking = false;
  // Labels off during the descent; it goes on and clears disableGesture when it ends.
  if (animations_->hooks.hideLabels) animations_->hooks.hideLabels();
  animations_->startElevationPause = false;
  if (animations_->descending())
    animations_->elevateToSatelliteView();
  else
    disableGesture = false;
}

void EngineViewController::loadingHintButtonClicked() {
  loadingScreen.randomHint = randomHintNumber();
  loadingScreen.hint = tr(format("hint %d", loadingScreen.randomHint));
  if (startElevationPause) startAfterLoading();
}

void EngineViewController::testFinished() {
  bool passed = !memoryWarningReceived;
  removeAll();
  if (delegate_) delegate_->engineViewControllerPerformanceTestFinished(passed, 0);
}

void EngineViewController::changeLighting(float value) {
  if (!stages_.skyForLighting) return;
  scene::SkyUpdate sky;
  if (!stages_.skyForLighting(value, sky)) return;
  lighting_ = sky.lighting;
  hour = sky.hour;
  minute = sky.minute;
  if (renderer_) renderer_->updateSky(sky);
}

// ---- ending -------------------------------------------------------------------------------------

void EngineViewController::removeAll() {
  if (ended_) return;
  useLight = displayTarget = dynamicMode = ready = planeGameMode = false;
  pauseMode = true;
  loading_.cancel();
  if (memoryMonitor_) memoryMonitor_->stop();
  if (renderer_) {
    renderer_->stopRunLoop();
    renderer_.reset();
  }
  content_.reset();
  heightMap_.reset();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  ended_ = true;
}

void EngineViewController::fileError(const std::string& cause) {
  const std::string line = cause.empty() ? tr("file error") + ": " + tr("file error detail") : cause;
  platform::log("%s", line.c_str());
  auto fatal = [this, line] {
    if (fatalErrorHandler_) {
      fatalErrorHandler_(line);
      return;
    }
    // Nobody to decide: the panorama ends, as for "back".
    removeAll();
    if (delegate_) delegate_->engineViewControllerDidFinish();
  };
  if (!alertPresenter_) {
    fatal();
    return;
  }
  Alert alert{tr("file error"), tr("file error detail"), {}};
  alert.actions.push_back({tr("OK"), false, fatal});
  alertPresenter_(alert);
}

void EngineViewController::didReceiveMemoryWarning() {
  loadingScreen.memoryWarningVisible = true;
  ++memoryWarningNumber;
  if (memoryWarningNumber < 2) return;
  memoryWarningReceived = true;
  if (loadingScreen.hidden && !memoryAlertDisplayed && !ended_) {
    memoryAlertDisplayed = true;
    showAlert(Alert{tr("memory"), tr("low memory caution"), {{tr("OK"), false, nullptr}}});
  }
}

// ---- menu actions -------------------------------------------------------------------------------

void EngineViewController::backToMenuButtonPressed() {
  useLight = false;
  removeAll();
  if (delegate_) delegate_->engineViewControllerDidFinish();
}

void EngineViewController::restartWith(const std::function<void()>& change) {
  change();
  removeAll();
  if (delegate_) delegate_->engineViewControllerRestartWithLat(my_init_latitude, my_init_longitude, false);
}

void EngineViewController::restartFastModeButtonPressed() {
  Alert alert{tr("fast mode"), tr("fast mode question"), {}};
  alert.actions.push_back({tr("OK"), false, [this] {
                             restartWith([] {
                               manager().setFastMode(true);
                               manager().enableFastMode();
                             });
                           }});
  alert.actions.push_back({tr("cancel"), true, nullptr});
  showAlert(std::move(alert));
}

void EngineViewController::restartWithSlopeButtonPressed() {
  Alert alert{tr("slope"), tr("slope detail question"), {}};
  alert.actions.push_back({tr("OK"), false, [this] {
                             restartWith([] {
                               manager().setFastMode(false);
                               manager().setShowSlope(true);
                             });
                           }});
  alert.actions.push_back({tr("cancel"), true, nullptr});
  showAlert(std::move(alert));
}

void EngineViewController::restartWithIlluminationButtonPressed() {
  Alert alert{
      tr("day light"),
      format(tr("day light detail question %d").c_str(), static_cast<int>(opening_.visibilityDistance * 0.5f / 1000)),
      {}};
  alert.actions.push_back({tr("OK"), false, [this] {
                             restartWith([] {
                               manager().setFastMode(false);
                               manager().setShowDayLight(true);
                             });
                           }});
  alert.actions.push_back({tr("cancel"), true, nullptr});
  showAlert(std::move(alert));
}

}  // namespace engine
