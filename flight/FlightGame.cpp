#include "flight/FlightGame.h"

#include <cmath>
#include <limits>
#include <map>
#include <numbers>

#include "flight/PlaneCamera.h"
#include "platform/Localization.h"
#include "platform/Math.h"
#include "terrain/Distance.h"

namespace flight {

namespace {
constexpr float kQuizRadius = 15375.442f;                    // metres
constexpr float kPickUpDistance = 100.0f;                    // metres, 3D
constexpr float kPlaneAboveObserver = 200.0f;                // metres
constexpr float kOrbAboveTerrain = 50.0f;                    // metres
constexpr float kLowFlightHeight = 200.0f;                   // free flight earns boost below this height
constexpr double kCrashSequence = 1.2, kCrashFadeOut = 0.2;  // seconds
constexpr double kBoostStep = 0.1, kTrackTick = 0.1;         // seconds

float wrapTwoPi(float a) {
  a = std::fmod(a, math::kTwoPiF);
  return a < 0 ? a + math::kTwoPiF : a;
}

const char* viewNameKey(int view) {
  switch (view) {
    case kViewAirshow:
      return "airshow view";
    case kViewOrbital:
      return "orbital view";
    case kViewBehind:
      return "behind view";
    case kViewCockpit:
      return "cockpit view";
    default:
      return "";
  }
}
}  // namespace

std::vector<bool> quizCandidates(const QuizNeighbours& n, int& count) {
  std::map<std::string, int> names;
  for (const auto& name : n.name) ++names[name];
  std::vector<bool> possible(n.distance.size(), false);
  count = 0;
  for (size_t i = 0; i < n.distance.size(); ++i) {
    possible[i] = n.distance[i] < kQuizRadius && i < n.name.size() && names[n.name[i]] == 1;
    count += possible[i] ? 1 : 0;
  }
  return possible;
}

float relativeBearing(float px, float pz, float headingYaw, float ox, float oz) {
  const float dx = ox - px;
  const float dn = pz - oz;
  const float length = std::sqrt(dx * dx + dn * dn);
  float b = length > 0 ? std::acos(std::clamp(dn / length, -1.0f, 1.0f)) : 0.0f;
  if (dx <= 0) b = -b;
  b = wrapTwoPi(b);
  return wrapTwoPi(b - headingYaw);
}

FlightGame::FlightGame(FlightModel& plane, terrain::HeightMap& map, platform::RunLoop& loop, int game,
                       std::optional<PlaneTrack> track)
    : planeGame(game),
      planeTrack(game == kGameTrack ? std::move(track) : std::nullopt),
      distXPixel(map.metresPerPixelX()),
      distYPixel(map.metresPerPixelY()),
      plane_(plane),
      map_(map),
      queries_(map),
      loop_(loop) {
  my_init_altitude = map.myAltitude();
  // The plane's world frame sits 200 m above the observer from the start, so orbs placed before
  // the first start pose share the frame of the plane.
  my_altitude = my_init_altitude + kPlaneAboveObserver;
  map_.setMyAltitude(my_altitude);
  my_latitude = map.myLatitude;
  my_longitude = map.myLongitude;
  plane_.planeGame = game;
  plane_.visibilityOrbDistance = planeTrack ? std::numeric_limits<float>::infinity() : 3000.0f;
}

FlightGame::~FlightGame() {
  for (auto id : {boostTimer_, trackTimer_, boostLabelTimer_}) loop_.cancel(id);
  for (auto id : crashTimers_) loop_.cancel(id);
}

void FlightGame::startGame() {
  restartPlane(true, false);
  selectView(kViewCockpit);
  playPlane();
}

void FlightGame::restartPlane(bool reset, bool crash) {
  if (reset && planeGame != kGameFree) findOrbPosition();
  glm::vec3 position(0.0f);
  if (planeTrack) {
    const auto& s = planeTrack->startCoordinate;
    const auto lat = static_cast<float>(s.latitude), lon = static_cast<float>(s.longitude);
    // Where the scene has the start: on the curved earth, seen from the observer's start.
    const terrain::FramePoint p = map_.scenePoint(lat, lon, map_.returnElevation(lat, lon));
    position = {static_cast<float>(p.x), static_cast<float>(p.y) - my_altitude + kPlaneAboveObserver,
                static_cast<float>(p.z)};
  }
  plane_.joystickThrottle = 0.3f;
  plane_.reInitPlane(crash, position);
  my_altitude = my_init_altitude + kPlaneAboveObserver;
  map_.setMyAltitude(my_altitude);
  if (altitudeChanged) altitudeChanged(my_altitude);
  stopDecreaseBoost();
  if (!crash && plane_.planeState == kPaused) pausePlayButtonPressed();
}

void FlightGame::pausePlane(bool selectButton) {
  plane_.pausePlane();
  pauseButtonSelected = selectButton;
  if (planeTrack) pauseTrackTimer();
}

void FlightGame::playPlane() {
  plane_.playPlane();
  pauseButtonSelected = false;
  if (planeTrack) dePauseTrackTimer();
}

void FlightGame::pausePlayButtonPressed() {
  if (plane_.planeState == kPaused)
    playPlane();
  else
    pausePlane(true);
}

void FlightGame::gamepadHelpButtonPressed() { showHelp("gamepad help detail"); }

void FlightGame::planeHelpButtonPressed() { showHelp("gamepad help recommanded"); }

void FlightGame::showHelp(const char* messageKey) {
  const bool selected = pauseButtonSelected;
  pausePlane(false);
  pauseButtonSelected = selected;
  helpAlertTitle = platform::tr("gamepad help");
  helpAlertMessage = platform::tr(messageKey);
  helpAlertVisible = true;
}

void FlightGame::helpAlertDismissed() {
  if (!helpAlertVisible) return;
  helpAlertVisible = false;
  if (!pauseButtonSelected && !planeCrash) playPlane();
}

void FlightGame::restartTrackButtonPressed() {
  gamePositionRun = 0;
  restartPlane(true, false);
}

void FlightGame::selectView(int view) {
  actionLabel = platform::tr(viewNameKey(view));
  plane_.planeView = view;
  if (view == kViewAirshow) plane_.camera = glm::vec3(0.0f);
  if (viewSelected) viewSelected(view);
}

void FlightGame::planeChangeViewImageViewPressed() { selectView(nextPlaneView(plane_.planeView)); }

void FlightGame::placeOrb(float latitude, float longitude) {
  orbLatitude = latitude;
  orbLongitude = longitude;
  const terrain::FramePoint p = map_.scenePoint(latitude, longitude, map_.returnElevation(latitude, longitude));
  orbPositionX = static_cast<float>(p.x);
  orbPositionY = static_cast<float>(p.y) - my_altitude + kOrbAboveTerrain;
  orbPositionZ = static_cast<float>(p.z);
  plane_.orbPositionX = orbPositionX;
  plane_.orbPositionY = orbPositionY;
  plane_.orbPositionZ = orbPositionZ;
}

void FlightGame::findOrbPosition() {
  float latitude = 0, longitude = 0;
  const int r = gamePositionRun;
  if (planeGame == kGameQuiz) {
    QuizNeighbours n = refreshNeighbours ? refreshNeighbours() : QuizNeighbours{};
    neighbor_gamePossibleArray = quizCandidates(n, gameTotalRun);
    if (gameTotalRun >= 1) {
      const int count = static_cast<int>(n.distance.size());
      int m = 0;
      do {
        m = randomRow ? randomRow(count) : std::rand() % count;
      } while (m < 0 || m >= count || !neighbor_gamePossibleArray[static_cast<size_t>(m)]);
      gameIndexArray = {m};
      gameSelectedIndex = m < static_cast<int>(n.index.size()) ? n.index[static_cast<size_t>(m)] : -1;
      detail_name = n.name[static_cast<size_t>(m)];
      latitude = static_cast<float>(n.position[static_cast<size_t>(m)].latitude);
      longitude = static_cast<float>(n.position[static_cast<size_t>(m)].longitude);
    }
  } else if (planeGame == kGameTrack && planeTrack) {
    if (r > 0 && r == gameTotalRun) {
      stopTrackTimer();
      detail_name.clear();
      return;
    }
    if (r == 0) {
      startTrackTimer();
      my_altitude = my_init_altitude + kPlaneAboveObserver;
      map_.setMyAltitude(my_altitude);
      gameTotalRun = static_cast<int>(planeTrack->orbArray.size());
      plane_.startYaw = planeTrack->startYaw;
      plane_.startRoll = planeTrack->startRoll;
    }
    const auto& orb = planeTrack->orbArray[static_cast<size_t>(r)];
    latitude = static_cast<float>(orb.latitude);
    longitude = static_cast<float>(orb.longitude);
    detail_name = platform::format("%d/%d", r, gameTotalRun);
  } else {
    return;  // free flight has no orbs
  }

  if (gameTotalRun < 1) {
    orbReady = false;
    if (showAlert) showAlert(platform::tr("information"), platform::tr("game not possible"));
    return;
  }
  placeOrb(latitude, longitude);
  if (orbPlaced) orbPlaced();
  plane_.drawOrb = true;
  orbReady = true;
  if (r > 0 || planeGame == kGameQuiz) {
    if (planeGame == kGameTrack)
      eventLabel = platform::tr("bravo");
    else
      eventLabel = platform::tr("where is") + " :  " + detail_name + " ?";
  }
  gamePositionRun += 1;
}

void FlightGame::drawCenterInformationCockpit(float width, float height, bool arMode) {
  cockpitLabelsVisible = !arMode;
  if (arMode) return;
  placeCockpitLabels(plane_.cockpitMatrix, plane_, width, height, cockpitLabels);
  cockpitPlaneSpeedLabel = platform::format("| %.0f", plane_.planeSpeed * 3.6f);
  cockpitPlaneAltitudeLabel = platform::format("%.0f |", planeAltitude);
  cockpitPlaneHeadingLabel = platform::format("%.0f°", plane_.planeHeadingYaw * math::kDegreesPerRadianF);
}

void FlightGame::motionUpdate() {
  const glm::vec3 p = plane_.planePosition;
  const float* latLon = queries_.returnPlaneLatLon(p.x, p.z, distXPixel, distYPixel);
  my_latitude = latLon[0];
  my_longitude = latLon[1];
  planeAltitude = queries_.returnPlaneAltitude(p.x, p.z, p.y, distXPixel, distYPixel);
  plane_.planeAltitude = p.y + my_altitude;
  touchLightPosition = {p.x, p.y + my_altitude - planeAltitude + 2400.0f, p.z};

  if (planeAltitude <= 0 && !planeCrash) {
    planeCrash = true;
    ++crashes;
    pausePlane(false);
    restartPlane(false, true);
    crashViewVisible = true;
    crashTimers_.push_back(loop_.schedule(kCrashSequence, [this] {
      playPlane();
      crashTimers_.push_back(loop_.schedule(kCrashFadeOut, [this] {
        crashViewVisible = false;
        planeCrash = false;
        crashTimers_.clear();
      }));
    }));
  }

  if (plane_.planeState != kFlying) return;
  planeInfoLabel = platform::format(platform::tr("altitude %.0f\nspeed %.0f\nheading %.0f").c_str(), planeAltitude,
                                    plane_.planeSpeed * 3.6f, plane_.planeHeadingYaw * math::kDegreesPerRadianF);

  cockpitLabelsVisible = false;
  if (plane_.planeView == kViewCockpit && viewWidth > 0 && viewHeight > 0)
    drawCenterInformationCockpit(viewWidth, viewHeight);

  if (planeGame == kGameFree) {
    if (planeAltitude <= kLowFlightHeight && !planeCrash)
      fillBoost((kLowFlightHeight - planeAltitude) * 3e-8f * plane_.planeSpeed);
    return;
  }
  if (!orbReady) {
    nextOrbInfoLabel = platform::tr("game not possible");
    return;
  }
  const glm::vec3 orb(orbPositionX, orbPositionY, orbPositionZ);
  const float d = glm::length(orb - p);
  const float b = relativeBearing(p.x, p.z, plane_.planeHeadingYaw, orb.x, orb.z);
  if (!detail_name.empty()) {
    nextOrbInfoLabel = platform::format("%s:\n> %s\nheading %.0f\ndistance %.0f", platform::tr("orb position").c_str(),
                                        detail_name.c_str(), b * math::kDegreesPerRadianF, d);
  } else if (planeTrack && gamePositionRun == gameTotalRun) {
    nextOrbInfoLabel = platform::format("%s!\n%s:\n> %.1f", platform::tr("bravo").c_str(),
                                        platform::tr("your time").c_str(), trackTime);
  }
  if (d < kPickUpDistance && plane_.drawOrb) {
    plane_.orbCollected = true;
    plane_.drawOrb = false;
    ++orbsCollected;
    fillBoost(0.5f);
    findOrbPosition();
  }
}

void FlightGame::fillBoost(float amount) {
  boostNumber += amount;
  fullBoostNumber = boostNumber;
  if (boostNumber >= 0.1f) {
    boostFillFraction = 1;
    boostNumberLabel = platform::format("%.1f", boostNumber);
  } else {
    boostFillFraction = 0;
    boostNumberLabel = "0.0";
  }
}

void FlightGame::boostPressBegan() {
  if (plane_.planeState != kFlying) return;
  if (boostNumber >= 0.1f)
    decreaseBoost();
  else if (!boostAlreadyPressed)
    showBoostInfoLabel(platform::tr(planeGame == kGameFree ? "lowpass for boost" : "find orb for boost"));
}

void FlightGame::decreaseBoost() {
  if (boostNumber >= 0.1f) {
    boostAlreadyPressed = true;
    boostFillFraction = fullBoostNumber > 0 ? boostNumber / fullBoostNumber : 0;
    boostNumber = std::max(0.0f, boostNumber - 0.1f);
    boostNumberLabel = platform::format("%.1f", boostNumber);
    plane_.boostValue = 1;
    loop_.cancel(boostTimer_);
    boostTimer_ = loop_.schedule(kBoostStep, [this] {
      boostTimer_ = 0;
      decreaseBoost();
    });
  } else {
    boostFillFraction = 0;
    boostNumber = 0;
    boostNumberLabel = platform::format("%.1f", 0.0);
    stopDecreaseBoost();
  }
}

void FlightGame::stopDecreaseBoost() {
  loop_.cancel(boostTimer_);
  boostTimer_ = 0;
  plane_.boostValue = 0;
}

void FlightGame::showBoostInfoLabel(const std::string& text) {
  boostInfoLabel = text.find('\n') == std::string::npos ? "\n" + text : text;
  boostInfoLabelVisible = true;
  loop_.cancel(boostLabelTimer_);
  boostLabelTimer_ = loop_.schedule(3.0, [this] {
    boostLabelTimer_ = 0;
    boostInfoLabelVisible = false;
  });
}

void FlightGame::startTrackTimer() {
  stopTrackTimer();
  trackTime = 0;
  trackTick = 0.1f;
  trackTimeLabelVisible = true;
  trackTimeLabel.clear();
  trackTimer_ = loop_.scheduleRepeating(kTrackTick, [this] { increaseTrackTimer(); });
}

void FlightGame::increaseTrackTimer() {
  trackTime += trackTick;
  trackTimeLabel = platform::format("%.1f", trackTime);
}

void FlightGame::stopTrackTimer() {
  trackTimeLabelVisible = false;
  loop_.cancel(trackTimer_);
  trackTimer_ = 0;
}

}  // namespace flight
