#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "animation/CameraAnimations.h"
#include "engine/AnimationAdapters.h"
#include "engine/LoadingScreen.h"
#include "engine/LoadingSteps.h"
#include "platform/CivilTime.h"
#include "platform/Memory.h"
#include "platform/RunLoop.h"
#include "scene/PanoramaRenderer.h"
#include "scene/SceneModel.h"
#include "terrain/HeightMap.h"

namespace engine {

class PanoramaContent;

// What the panorama tells its owner (the main menu).
class EngineViewControllerDelegate {
 public:
  virtual ~EngineViewControllerDelegate() = default;
  virtual void engineViewControllerDidFinish() {}
  virtual void engineViewControllerMemoryWarning() {}
  virtual void engineViewControllerRestartWithLat(float latitude, float longitude, bool withStartCalibration) {}
  virtual void engineViewControllerPerformanceTestFinished(bool passed, float fps) {}
};

// The work of the loading stages that other subsystems provide. Each hook may be empty: the
// stage is then called in its place and does nothing beyond the progress it must report.
struct PanoramaStages {
  // Sun, moon and light for the panorama's time (t = −1 keeps the time, −2 resets it).
  std::function<void(float t)> getSunLight;
  std::function<void()> findStarsPosition;
  // The sky arrays the renderer is created with.
  std::function<void(scene::RendererCreation&)> fillRendererCreation;
  // Loading-screen facts; each returns nothing when its subsystem is not there.
  std::function<std::optional<std::pair<float, std::string>>()> nearestCity;  // metres, name
  std::function<std::optional<int>()> userPlacesNumber;
  std::function<std::optional<std::string>()> upperNearestPeak;
  std::function<std::optional<std::string>()> sunStats;  // "up / down / total"
  std::function<std::optional<std::string>()> moonPhaseInfo;
  // Colour texture k: returns the RGBA image and its size (the progress of the colour stage is
  // reported by the hook when it exists).
  std::function<bool(int k, std::vector<uint8_t>& rgba, int& width, int& height)> computeColorMap;
  // Mesh: vertex sizing, then one block at a time.
  std::function<void(float distXPixel, float distYPixel)> getVertexSize;
  std::function<bool(int block, std::vector<float>& vertices, int& vertexCount, std::vector<uint32_t>& indices,
                     int& indexCount, terrain::MeshBounds& bounds)>
      getMeshBlock;
  // Places of the start kind, sorted, with visibility.
  std::function<void(int targetMode)> selectStartPlaces;
  // The far field beyond the loaded block: its heights for the lines of sight and its mesh for the
  // renderer (none: the view ends with the block). `prepareFarField`, called once the height field
  // is there, may start making it away from the loading's thread for buildFarField to take.
  std::function<void()> prepareFarField;
  std::function<void(scene::PanoramaRenderer* renderer)> buildFarField;
  // A time of day (`lighting`, fraction of the day; negative: keep the current time): sun, moon,
  // stars and light values recomputed, returned for the renderer. False without a sky.
  std::function<bool(float lighting, scene::SkyUpdate& out)> skyForLighting;
  // Distance to the terrain under the screen centre for a view direction (metres; −1 when the
  // centre ray meets no terrain).
  std::function<float(float yaw, float roll)> centreScreenDistance;
};

// One opened panorama: takes an observer position and date, runs the loading pipeline on the
// main run loop, owns the per-view state, and ends or restarts the view.
// What a panorama was opened with: the settings of that moment and the device's, fixed for its life.
struct OpeningSettings {
  bool isPerformanceTest = false, isTrueLocalization = false;
  float updateMotionInterval = 0;  // seconds between motion updates
  int planeGame = 0;
  int neighboorsImagesNumber = 0;
  float visibilityDistance = 0;  // metres
  bool summerTexture = true, useBigText = false, fastMode = false;
  int startMode = 0;
  // Drag sensitivities of the device class (the desktop counts as a tablet).
  float sensibilityFactor = 1.2f, panSensibilityFactor = 1;
  int nbreTarget = 0;
};

// What loading found out of the view, as the loading screen states it.
struct LoadingTexts {
  std::string altitude, nearestCity, upperNearestPeak, sunStats, moonPhase, userPlaces;
};

class EngineViewController : public terrain::LoadingStatusDelegate {
 public:
  // Makes the renderer, which draws what the panorama's scene model holds; the factory gives the
  // model its renderer's first values.
  using RendererFactory =
      std::function<std::unique_ptr<scene::PanoramaRenderer>(const scene::RendererCreation&, scene::SceneModel&)>;

  // Schedules start() 0.2 s later on the main run loop.
  EngineViewController(float latitude, float longitude, std::optional<platform::Instant> date, bool isTrueLocalization,
                       bool isPerformanceTest);
  ~EngineViewController() override;
  EngineViewController(const EngineViewController&) = delete;
  EngineViewController& operator=(const EngineViewController&) = delete;

  void setDelegate(EngineViewControllerDelegate* delegate) { delegate_ = delegate; }
  void setRendererFactory(RendererFactory factory) { rendererFactory_ = std::move(factory); }
  void setStages(PanoramaStages stages) { stages_ = std::move(stages); }
  PanoramaStages& stages() { return stages_; }
  // The objects behind the stages; released before the height field.
  void setContent(std::unique_ptr<PanoramaContent> content);
  PanoramaContent* content() { return content_.get(); }
  // Shows alerts; without one, alerts are logged.
  void setAlertPresenter(std::function<void(const Alert&)> presenter) { alertPresenter_ = std::move(presenter); }
  // What a missing or broken resource the view cannot work without leads to, once its alert is
  // acknowledged (at once without an alert presenter): the application decides (it ends the
  // program). Without a handler the panorama ends.
  void setFatalErrorHandler(std::function<void(const std::string& message)> handler) {
    fatalErrorHandler_ = std::move(handler);
  }
  // Replaces the system's memory-pressure reading (tests), read every `interval` seconds.
  void setMemoryPressureSource(platform::MemoryPressureMonitor::Source source, double interval = 1.0);

  // ---- pipeline ---------------------------------------------------------------------------
  // Starts the loading stages, one step a turn of the main run loop (see LoadingSteps).
  void start();
  // Whether loading stages are still to run.
  bool loading() const { return loading_.running(); }
  void finishStarting();
  void endingStarting();
  void startAfterLoading();
  void testFinished();
  void displayFinalUsedMemory();
  void removeAll();
  // A resource the view cannot work without is missing or broken (`cause` for the log).
  void fileError(const std::string& cause = {});
  void didReceiveMemoryWarning();
  void heightMapLoadingStatus(const std::string& stage, float percent) override;

  // Time of day from the lighting handle (fraction of the day, 0 … 1): sun, moon, stars,
  // planets and light recomputed and handed to the renderer. A negative value hands over the
  // sky of the current time again.
  void changeLighting(float lighting);
  float lighting() const { return lighting_; }

  // Menu actions.
  void backToMenuButtonPressed();
  void restartFastModeButtonPressed();
  void restartWithSlopeButtonPressed();
  void restartWithIlluminationButtonPressed();
  void loadingHintButtonClicked();

  // Descent step count from the altitude of the top of the descent.
  static int descentStepCount(float startSatelliteAltitude);

  const OpeningSettings& opening() const { return opening_; }

  // ---- per-view state ---------------------------------------------------------------------
  float my_init_latitude, my_init_longitude;
  float my_latitude, my_longitude;
  float my_altitude = 0, my_init_altitude = 0, newAltitude = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  // The moment the panorama opened with (its civil date and init_hour:init_minute).
  platform::Instant openingInstant() const {
    return platform::instantFromSwissCivil({year, month, day, init_hour, init_minute, 0});
  }
  int init_hour = 0, init_minute = 0;
  bool memoryWarningReceived = false, memoryAlertDisplayed = false;
  int memoryWarningNumber = 0;
  bool ready = false;
  float horizontalHalfFOV, verticalHalfFOV;
  bool planeGameMode;
  bool useLight;
  float defaultStabilizatorLowPassFactor = 0.15f, stabilizatorZoomInfluence = 0.5f;
  int targetRefreshCount = 0;
  bool disableGesture = true;
  bool calibrateMode = false;
  float zoomScale = 1;
  int screenWidth = 0, screenHeight = 0;
  float screenWidthCenter = 0, screenHeightCenter = 0;
  float startSatelliteAltitude = 0;
  int altitudeElevationStepNumber = 0;
  bool startElevationPause = false;
  bool pauseMode = false;
  bool displayTarget = false, dynamicMode = false;
  int displayMode = 0;
  float northOffset = 0, manualYOffset = 0;
  float roll = 0, yaw = 0;
  // The opening view direction as chosen when loading ended (the flight game's start heading and
  // pitch outside a race), kept while the descent and the user turn the view.
  float startViewYaw = 0, startViewRoll = 1.5707964f;

  // The loaded tiles (the label records are the place selection's, content()->places(); the
  // descent and flight tables the animations').
  std::vector<std::pair<int, int>> neighboors;
  int index_x = 0, index_y = 0;
  float distXPixel = 0, distYPixel = 0;

  LoadingScreen loadingScreen;
  // What loading found out of the view, as the loading screen states it (empty until computed).
  const LoadingTexts& loadingTexts() const { return loadingTexts_; }
  // Every progress report, in order, and the wall-clock seconds since start() at each.
  const std::vector<std::pair<std::string, float>>& progressLog() const { return progressLog_; }
  const std::vector<double>& progressSeconds() const { return progressSeconds_; }

  terrain::HeightMap* heightMap() { return heightMap_.get(); }
  // The camera animations (descent, flights, 360° view) over this panorama's renderer and terrain.
  animation::CameraAnimations& animations() { return *animations_; }
  const animation::CameraAnimations& animations() const { return *animations_; }
  // The view's state handed to the animations before one of them starts.
  void syncAnimationState();
  scene::PanoramaRenderer* renderer() { return renderer_.get(); }
  // What the panorama's frames show: written by the view control, the animations, the time of
  // day, the render modes, AR and the flight game; read by the renderer once a frame.
  scene::SceneModel& scene() { return scene_; }
  const scene::SceneModel& scene() const { return scene_; }
  bool ended() const { return ended_; }

 private:
  void report(const std::string& stage, float percent);
  void showAlert(Alert alert);
  // The loading steps, in order.
  void prepareLoading();
  void readMemoryPressure();
  void buildHeightField();
  void createSkyAndRenderer();
  void buildColorTexture(int k);
  void buildNormalsAndVertexSize();
  void buildMeshBlock(int b);
  void buildFarField();
  void computeLoadingScreenValues();
  void chooseInitialViewDirection();
  void restartWith(const std::function<void()>& change);
  void createAnimations();

  EngineViewControllerDelegate* delegate_ = nullptr;
  RendererFactory rendererFactory_;
  PanoramaStages stages_;
  std::function<void(const Alert&)> alertPresenter_;
  std::function<void(const std::string&)> fatalErrorHandler_;
  std::unique_ptr<terrain::HeightMap> heightMap_;
  std::unique_ptr<PanoramaContent> content_;
  scene::SceneModel scene_;  // before the renderer, which reads it until it goes
  std::unique_ptr<scene::PanoramaRenderer> renderer_;
  std::unique_ptr<platform::MemoryPressureMonitor> memoryMonitor_;
  std::vector<platform::RunLoop::TimerId> timers_;
  LoadingSteps loading_;
  bool ended_ = false;
  bool started_ = false;
  float lighting_ = 0;
  std::chrono::steady_clock::time_point startTime_;
  OpeningSettings opening_;
  LoadingTexts loadingTexts_;
  std::vector<std::pair<std::string, float>> progressLog_;
  std::vector<double> progressSeconds_;
  // Last: their timers end before the renderer and the height field go.
  std::unique_ptr<SceneAnimationCamera> animationCamera_;
  std::unique_ptr<HeightFieldAnimationTerrain> animationTerrain_;
  std::unique_ptr<animation::CameraAnimations> animations_;
};

}  // namespace engine
