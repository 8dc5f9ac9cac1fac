#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "flight/FlightModel.h"
#include "flight/PlaneCamera.h"
#include "flight/PlaneTrack.h"
#include "platform/RunLoop.h"
#include "terrain/HeightMap.h"
#include "terrain/TerrainQueries.h"

namespace flight {

// Game kinds (`planeGame`).
enum PlaneGame : int { kGameQuiz = 0, kGameFree = 1, kGameTrack = 2 };

// The neighbours the orb quiz draws from (parallel arrays of the place selection).
struct QuizNeighbours {
  std::vector<float> distance;  // metres
  std::vector<std::string> name;
  std::vector<int> index;
  std::vector<LatLon> position;
};

// Rows that may carry a quiz orb: nearer than 15375.442 m and with a name no other row carries.
std::vector<bool> quizCandidates(const QuizNeighbours& neighbours, int& count);

// Relative bearing (radians, [0, 2π), 0 straight ahead, π/2 to the right) from a plane at (px, pz)
// with compass heading `headingYaw` to a point at (ox, oz), world axes x east, z south.
float relativeBearing(float px, float pz, float headingYaw, float ox, float oz);

// The panorama's side of the flight game: start pose and crash sequence, orbs and their pick-up,
// guidance texts, boost tank and race clock. Timers run on the given run loop (the main one, or
// a manual clock headless). Texts are the labels' contents; the window shows them.
class FlightGame {
 public:
  FlightGame(FlightModel& plane, terrain::HeightMap& map, platform::RunLoop& loop, int planeGame,
             std::optional<PlaneTrack> track);
  ~FlightGame();
  FlightGame(const FlightGame&) = delete;
  FlightGame& operator=(const FlightGame&) = delete;

  // ---- hooks (each may be empty) ------------------------------------------------------------
  std::function<QuizNeighbours()> refreshNeighbours;                      // quiz: neighbours of the place kind
  std::function<void()> orbPlaced;                                        // the star buffer takes the orb
  std::function<void(float altitude)> altitudeChanged;                    // the renderer's altitude
  std::function<void(const std::string&, const std::string&)> showAlert;  // title, message
  std::function<void(int view)> viewSelected;                             // the camera view changed
  std::function<int(int count)> randomRow;                                // quiz: a row in 0 … count − 1

  // ---- game flow ------------------------------------------------------------------------------
  // Start of the game after the opening animation: start pose, cockpit view, flying.
  void startGame();
  void restartPlane(bool reset, bool crash);
  void pausePlane(bool selectButton);
  void playPlane();
  void pausePlayButtonPressed();
  void restartTrackButtonPressed();
  void selectView(int view);
  void planeChangeViewImageViewPressed();

  // One motion update of the plane branch, after the controls were applied: position, height
  // above the terrain, crash test, texts, and the orb guidance and pick-up.
  void motionUpdate();

  // The cockpit head-up labels: their texts from the plane and the height above the terrain, and
  // their places from the last cockpit frame's matrix over a view of width × height points.
  // Hidden in AR mode.
  void drawCenterInformationCockpit(float width, float height, bool arMode = false);

  // ---- help ----------------------------------------------------------------------------------
  // The controls' help alert, the controller's (gamepad…) or the one recommending a controller
  // (plane…): the plane pauses, leaving the pause button as it was, until the alert's "OK"
  // (helpAlertDismissed), which resumes unless the pause button is selected.
  void gamepadHelpButtonPressed();
  void planeHelpButtonPressed();
  void helpAlertDismissed();
  std::string helpAlertTitle, helpAlertMessage;
  bool helpAlertVisible = false;

  // ---- orbs -----------------------------------------------------------------------------------
  void findOrbPosition();

  // ---- boost tank -----------------------------------------------------------------------------
  void fillBoost(float amount);
  void boostPressBegan();
  void boostPressEnded() { stopDecreaseBoost(); }
  void decreaseBoost();
  void stopDecreaseBoost();
  bool boostDraining() const { return boostTimer_ != 0; }
  void showBoostInfoLabel(const std::string& text);

  // ---- race clock -----------------------------------------------------------------------------
  void startTrackTimer();
  void increaseTrackTimer();
  void pauseTrackTimer() { trackTick = 0; }
  void dePauseTrackTimer() { trackTick = 0.1f; }
  void stopTrackTimer();

  // ---- state ------------------------------------------------------------------------------------
  int planeGame;
  std::optional<PlaneTrack> planeTrack;
  int gamePositionRun = 0, gameTotalRun = 0;
  float orbLatitude = 0, orbLongitude = 0;
  float orbPositionX = 0, orbPositionY = 0, orbPositionZ = 0;
  bool orbReady = false;
  std::string detail_name;
  std::vector<int> gameIndexArray;
  int gameSelectedIndex = -1;
  std::vector<bool> neighbor_gamePossibleArray;
  float boostNumber = 0, fullBoostNumber = 0;
  bool boostAlreadyPressed = false;
  float trackTime = 0, trackTick = 0;
  bool planeCrash = false;
  bool pauseButtonSelected = false;
  float my_altitude = 0, my_init_altitude = 0;
  float my_latitude = 0, my_longitude = 0;
  float distXPixel, distYPixel;
  float planeAltitude = 0;  // height above the terrain, metres (−1 outside the height field)
  glm::vec3 touchLightPosition{0.0f};

  // Label texts.
  std::string actionLabel, planeInfoLabel, nextOrbInfoLabel, eventLabel, boostInfoLabel, boostNumberLabel = "0.0",
                                                                                         trackTimeLabel;
  float boostFillFraction = 0;  // bar width over the full width
  // Cockpit head-up labels: speed (its left edge at `cockpitLabels.speed`), height above the
  // terrain (its right edge at `.altitude`), heading (centred on `.heading`).
  std::string cockpitPlaneSpeedLabel, cockpitPlaneAltitudeLabel, cockpitPlaneHeadingLabel;
  CockpitLabels cockpitLabels;
  bool cockpitLabelsVisible = false;
  float viewWidth = 0, viewHeight = 0;  // points; the labels are placed once both are set
  bool trackTimeLabelVisible = false, crashViewVisible = false, boostInfoLabelVisible = false;

  // Counts for headless runs.
  int orbsCollected = 0;
  int crashes = 0;

 private:
  void placeOrb(float latitude, float longitude);
  void showHelp(const char* messageKey);

  FlightModel& plane_;
  terrain::HeightMap& map_;
  terrain::TerrainQueries queries_;
  platform::RunLoop& loop_;
  platform::RunLoop::TimerId boostTimer_ = 0, trackTimer_ = 0, boostLabelTimer_ = 0;
  std::vector<platform::RunLoop::TimerId> crashTimers_;
};

}  // namespace flight
