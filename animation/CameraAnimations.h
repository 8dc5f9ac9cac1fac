#pragma once
// The camera moving on its own: the descent from above onto the observer once a view is loaded,
// the flight to a described point that ends in the 360° view around it (or, for a double tap on
// the centre cursor, with the observer standing there), leaving the 360° view, going back to the
// opening position and restoring the view after the map picker. Every step runs on the main run
// loop's 0.005 s one-shot timers, so a manual clock drives it. Pure logic: the camera, the
// terrain, the screen furniture and the rest of the panorama come through interfaces and hooks.
#include <functional>
#include <string>
#include <vector>

#include "animation/AnimationCamera.h"
#include "animation/CameraTables.h"
#include "animation/Orbit360.h"
#include "animation/Target360Screen.h"
#include "info/DescribedPoint.h"
#include "platform/Math.h"
#include "platform/RunLoop.h"

namespace animation {

inline constexpr double kAnimationStepSeconds = 0.005;

// What the animations ask of the rest of the panorama. Every hook may be empty.
struct AnimationHooks {
  // The observer's altitude changed (the panorama's and the height field's; the camera's is set).
  std::function<void(float altitude)> observerAltitude;
  // The view direction changed (yaw clockwise from north, roll from straight down): the view
  // control's angles and move direction follow.
  std::function<void(float yaw, float roll)> viewDirection;
  std::function<void(bool enabled)> gesturesEnabled;
  // Places of the kind selected again with sorting and visibility (`fresh`: new neighbours).
  std::function<void(bool fresh)> selectPlaces;
  std::function<void()> fadeOutLabels, hideLabels, showLabels, clearLabels;
  // The view ray of the point information set up for a direction (the rows read it later).
  std::function<void(float yaw, float roll)> setUpViewRay;
  // The 360° orbit opened (the view control drags it) or closed.
  std::function<void(const Orbit360&)> orbitOpened;
  std::function<void()> orbitClosed;
  // The observer stands somewhere new: position, altitude and scene offset.
  std::function<void(float latitude, float longitude, float altitude, float glOriginX, float glOriginY)> observerMoved;
  // Back at the opening position.
  std::function<void()> observerReset;
  std::function<void()> refreshRenderValues;
  std::function<void(bool shown)> arOverlay;
  std::function<void()> hideSearchArrow, showCentreCursor, closeFunctionMenu, restoreFocusFov, rebuildLabelRecords;
  std::function<void(float value)> elevationHandle;
  // Search mode back on: its action label and the searched place.
  std::function<void()> restoreSearchMode;
  std::function<void(const std::string& text)> showAction;
  std::function<void()> hideAction;
  // Control modes after the descent.
  std::function<void()> startSensorMode, startManualMode, hideCalibration, startPlane;
  // AR mode; returns false when there is none (the sensor mode and an alert stand in).
  std::function<bool()> startARMode;
  std::function<void(const std::string& title, const std::string& message, const std::string& button)> alert;
};

class CameraAnimations {
 public:
  CameraAnimations(AnimationCamera& camera, AnimationTerrain& terrain, Target360Screen* screen = nullptr);
  ~CameraAnimations();
  CameraAnimations(const CameraAnimations&) = delete;
  CameraAnimations& operator=(const CameraAnimations&) = delete;

  void setScreen(Target360Screen* screen) { screen_ = screen; }
  AnimationHooks hooks;

  // ---- descent ----------------------------------------------------------------------------------
  // Fills the descent tables for `altitudeElevationStepNumber` steps from the current direction.
  void computeSatelliteElevationParameters();
  // Shows step `satelliteElevationIndex` and counts down; schedules the next unless the loading
  // screen holds the view (`startElevationPause`); after the last, the start mode decides.
  void elevateToSatelliteView();
  // The descent tables filled and the view put at its top (index = step count − 1).
  void startDescent();
  bool descending() const { return satelliteElevationIndex >= 0 && !altitudeSatelliteElevation.empty(); }

  // ---- flights ----------------------------------------------------------------------------------
  // Flies to the point (from the bottom bar, or a double tap with `moveToNewPosition` set first).
  void animateToTarget360ViewMode(const info::DescribedPoint& point);
  void computeCameraAnimationParameters();
  // One flight step.
  void cameraAnimationToTarget();
  bool flying() const { return flying_; }
  // The 360° view's back button.
  void bottom360BackButtonPressed() { reEnableAfterAnimationToTarget(true); }
  void reEnableAfterAnimationToTarget(bool showLabelsAgain);
  void resetAfterAnimationToTarget();
  // Moves the observer to the described point.
  void defineTargetPosition();
  void resetToInitPositionAfterMove(bool showLabelsAgain);
  void restoreDefaultAfterMap();

  // ---- state ------------------------------------------------------------------------------------
  // The panorama's view (the owner keeps these current before each entry point).
  float yaw = 0, roll = math::kHalfPiF;
  float zoomScale = 1;
  float horizontalHalfFOV = 0.5f, verticalHalfFOV = 0.3f;
  float visibilityDistance = 30000;
  float newAltitude = 0, my_altitude = 0, my_init_altitude = 0, altitudeBeforeMap = 0;
  float my_latitude = 0, my_longitude = 0, my_init_latitude = 0, my_init_longitude = 0;
  float glOriginX = 0, glOriginY = 0;
  float distXPixel = 1, distYPixel = 1;  // metres per height-field pixel (the ray set-up)
  float startSatelliteAltitude = 0;
  int altitudeElevationStepNumber = 1;
  int startMode = 1;
  bool startElevationPause = false;
  bool pauseMode = true, wasPauseMode = true, searchMode = false, wasSearchMode = false;
  bool disableGesture = true, target360ViewMode = false, myPositionMode = false, moveToNewPosition = false;
  bool dynamicMode = false, arMode = false, planeGameMode = false, isTrueLocalization = false;
  bool labelsAllowed = true;

  // Descent.
  std::vector<float> satelliteParametersElevation, altitudeSatelliteElevation, rollSatelliteElevation;
  int satelliteElevationIndex = -1;
  DescentTables descent;
  // Flight.
  FlightTables flight;
  int cameraAnimationIndex = 0;
  float cameraDistance = 0;
  info::DescribedPoint point;
  std::string nameLabel360;  // the 360° view's name label, while it is open
  Orbit360 orbit;

 private:
  void schedule(void (CameraAnimations::*step)());
  void turnView(float newYaw, float newRoll);
  void applyZoom(float zoom);
  void open360View();
  void afterDescent();
  void showLabelsNowAndLater();
  template <typename... A, typename F>
  static void call(const F& f, A&&... args) {
    if (f) f(std::forward<A>(args)...);
  }

  AnimationCamera& camera_;
  AnimationTerrain& terrain_;
  Target360Screen* screen_;
  platform::RunLoop::TimerId timer_ = 0, labelsTimer_ = 0;
  bool flying_ = false;
};

}  // namespace animation
