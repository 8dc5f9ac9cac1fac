#pragma once
// The panorama's view control: the motion handler that turns the device attitude or the touch
// targets into filtered camera angles, the compass north alignment and its calibration, and the
// touch navigation (drag, pinch zoom, altitude and time-of-day handles, walking, taps).
// Pure logic: what it needs from the rest of the panorama comes through `ViewHooks`.
#include <functional>
#include <numbers>
#include <optional>
#include <string>

#include "animation/Orbit360.h"
#include "platform/Math.h"
#include "platform/Sensors.h"

namespace scene {
class SceneModel;
}

namespace view {

// A point in view points (x to the right, y down).
struct Point {
  float x = 0, y = 0;
};

enum class GesturePhase { Began, Changed, Ended };

// Sizes that differ between phones and tablets; the desktop counts as a tablet.
struct DeviceSizes {
  float sensibilityFactor = 1.2f;  // drag sensitivity
  float panSensibilityFactor = 1;  // handle sensitivity
  static DeviceSizes phone() { return {0.95f, 2}; }
  static DeviceSizes tablet() { return {1.2f, 1}; }
};

// What the view control asks of the panorama around it. Every hook may be empty.
struct ViewHooks {
  // Lays out the labels after a camera update (auto focus and drawing of the labels).
  std::function<void()> layoutLabels;
  // Hides and clears the labels (a gesture under program control begins).
  std::function<void()> hideLabels;
  // Reselects the places and shows the labels (the gesture ended).
  std::function<void()> reselectLabels;
  // A tap that is not a drag, for the labels' hit test.
  std::function<void(Point)> tapLabels;
  // Localized action label text.
  std::function<void(const std::string&)> showAction;
  // Time of day changed to `lighting` (fraction of the day): sun, moon, stars and light again.
  std::function<void(float lighting)> lightingChanged;
  // Fog level changed (fraction 0 … 1).
  std::function<void(float fogAltitude)> fogChanged;
  // Terrain altitude in metres at a position (nothing outside the loaded field).
  std::function<std::optional<float>(float latitude, float longitude)> terrainAltitude;
  // Distance (metres) and terrain altitude of the point at the screen centre; nothing when the
  // centre ray meets no terrain.
  std::function<std::optional<std::pair<float, float>>()> centrePoint;
  // The observer's altitude changed (metres; height field and renderer follow).
  std::function<void(float altitude)> altitudeChanged;
  // One walking step on the height field: the new latitude and longitude, or nothing.
  std::function<std::optional<std::pair<float, float>>(float stepX, float stepY)> moveOneStep;
  // The walking step (height-field pixels) was taken: the new scene offset of the observer
  // (metres) and the new position.
  std::function<void(float stepX, float stepY, float glOriginX, float glOriginY, float latitude, float longitude)>
      moved;
  // Double tap on the centre cursor (the move to the centre point).
  std::function<void()> centreDoubleTap;
};

class ViewControl {
 public:
  explicit ViewControl(DeviceSizes sizes = DeviceSizes::tablet());

  // The scene whose camera the view control turns (nothing: the angles stay its own).
  void setScene(scene::SceneModel* scene) { scene_ = scene; }
  ViewHooks hooks;

  // ---- motion handler -------------------------------------------------------------------------
  // One motion sample; without an attitude (no sensor) the touch targets alone drive the view.
  void motionUpdate(const platform::Attitude* attitude);
  // The steps of the handler, in order.
  void rawAngles(const platform::Attitude& attitude);
  void computeTargets();
  void normaliseAngles();
  void applyFilter();
  void outputAndChain();
  // Filter factor for the low-pass settings, zoom and sample period.
  static float lowPassFactor(float defaultFactor, float zoomInfluence, float zoom, float interval);
  // Compass reading (degrees, accuracy ≤ 0 ignored).
  void locationManagerDidUpdateHeading(const platform::Heading& heading);
  // Whether the panorama wants compass headings now (loading and calibration).
  bool headingUpdatesWanted() const { return headingUpdates; }

  // ---- mode buttons and calibration -----------------------------------------------------------
  void vrModeButtonPressed();
  void vrManualModeButtonPressed();
  void showCalibrateMode();
  void hideCalibrateMode();
  void calibrationOK();
  void calibrateOKButtonPressed() { calibrationOK(); }
  void calibrateBackButtonPressed();
  // Start of the panorama after the opening: 0 sensor (touch without a motion source), 1 touch.
  void startWithMode(int startMode, bool motionAvailable);
  // Compass rose rotation (radians, about the screen normal).
  float compassRotation() const { return -yaw; }

  // ---- touch navigation -------------------------------------------------------------------------
  void touchesBegan(Point location);
  void touchesMoved(Point location, Point previous);
  // Returns true when the touch was a tap on the labels.
  bool touchesEnded(Point location);
  void moveViewWithXY(int kind);
  void setMoveDirection();
  void panElevationGestureDetected(GesturePhase phase, float dy);
  void pinchZoomGestureDetected(GesturePhase phase, float scale);
  void panLightingGestureDetected(GesturePhase phase, float dy);
  void centerCursorButtonDoubleClick();
  void updateMoveForward();
  // Walking: the move-forward control was touched / released; `speedDrag` is the drag from where it
  // began (points, up positive).
  void startMoveForward(Point location);
  void dragMoveForward(Point location);
  void stopMoveForward();
  // Sets the zoom and the renderer's field of view.
  void setZoom(float zoom);

  // Screen layout (view points): the two handle strips on the left and right edges and the
  // centre region used by calibration.
  float screenWidth = 1280, screenHeight = 720;
  float stripWidth = 64;
  bool betweenStrips(Point p) const { return p.x > stripWidth && p.x < screenWidth - stripWidth; }

  // ---- state ------------------------------------------------------------------------------------
  float initRoll = 0, initPitch = 0, initYaw = 0, yaw0To2Pi = 0;
  float northHeading = 0, northOffset = 0, moveNorthOffset = 0, manualYOffset = 0, moveManualYOffset = 0;
  float roll = math::kHalfPiF, yaw = 0, pitch = 0;
  float oldRoll = math::kHalfPiF, oldYaw = 0, oldPitch = 0;
  float moveRoll = math::kHalfPiF, moveYaw = 0;
  bool pauseMode = true, elevationMode = false, disableGesture = false, zoomMode = false, lightingMode = false;
  bool calibrateMode = false, manualCalibrateMode = false, calibrationDone = false;
  bool vrModePressed = false, vrManualModePressed = false;
  bool headingUpdates = false, displayTarget = true;
  bool landscapeInterface = true;
  float defaultStabilizatorLowPassFactor = 0.15f, stabilizatorZoomInfluence = 0.5f, stabilizatorLowPassFactor = 0;
  float updateMotionInterval = 1.0f / 60;
  float horizontalHalfFOV = 0.5f, verticalHalfFOV = 0.3f;
  int targetRefreshCount = 0;
  int startMode = 1;  // the shared start mode: 0 sensor, 1 touch

  // Touch navigation.
  float sensibilityFactor, panSensibilityFactor;
  float moveX = 0, moveY = 0;
  Point touchBeganPoint;
  float zoomScale = 1, startPinchScale = 1;
  float newAltitude = 0, elevationStartDistance = -1, elevationStartPan = 0;
  float my_altitude = 0, my_init_altitude = 0, addedAltitudeViewElevation = 0;
  float my_latitude = 0, my_longitude = 0, my_init_latitude = 0, my_init_longitude = 0;
  float visibilityDistance = 30000;
  float zFar = 0;
  float lighting = 0.5f, fogAltitude = 0;
  bool fogMode = false;
  bool moveForward = false, hasMovedForward = false;
  float moveForwardSpeed = 0;
  Point moveForwardOriginTouchLocation;
  float glOriginX = 0, glOriginY = 0;
  // The 360° view's orbit around a point (active while it is open): in touch mode a drag moves
  // its angles, the filter smooths them and the camera stands on the orbit looking at the point.
  animation::Orbit360 orbit;
  // Metres per height-field pixel, for the scene offset of a walking step.
  float distXPixel = 37.7323f, distYPixel = 37.7323f;

 private:
  void call(const std::function<void()>& f) const {
    if (f) f();
  }
  void action(const std::string& text) const;
  void calibrationDrag();
  void filterOrbit(float f);
  void sensorOrbitTargets();

  scene::SceneModel* scene_ = nullptr;
};

}  // namespace view
