#include "app/shell/MainMenu.h"

#include <algorithm>
#include <cstdio>

#include "pickers/PlaceSearch.h"

namespace app {

void LocationState::restart(bool allowed) {
  localizationAccuracy = kUnknownAccuracy;
  localizationUpdate = 0;
  localizationFounded = false;
  isLocalizationAllowed = allowed;
}

bool LocationState::addFix(const platform::LocationFix& fix) {
  myLatitude = fix.latitude;
  myLongitude = fix.longitude;
  myAltitude = fix.altitude;
  localizationFounded = true;
  // The first two fixes of a start often come from the network with a poor accuracy.
  if (localizationUpdate >= 2 && fix.horizontalAccuracy >= 0) localizationAccuracy = fix.horizontalAccuracy;
  ++localizationUpdate;
  return localizationAccuracy <= kGoodAccuracy;
}

AccuracyIndicator AccuracyIndicator::forAccuracy(double accuracy) {
  AccuracyIndicator indicator;
  indicator.title = "GPS";
  if (accuracy >= LocationState::kUnknownAccuracy) return indicator;
  if (accuracy <= LocationState::kGoodAccuracy) {
    indicator.title = "GPS OK";
    indicator.progress = 1;
    indicator.stopTimer = true;
    return indicator;
  }
  indicator.barVisible = true;
  indicator.progress = static_cast<float>(1.0 - (std::clamp(accuracy, 10.0, 500.0) - 10.0) / 490.0);
  char text[64];
  std::snprintf(text, sizeof text, "%.0fm", accuracy);
  indicator.title = text;  // shown after the text of "GPS accuracy" and ": "
  return indicator;
}

bool MainMenu::takeFlag(const char* key) {
  if (!defaults_.boolForKey(key)) return false;
  defaults_.setBool(key, false);
  defaults_.synchronize();
  return true;
}

std::vector<MenuAlert> MainMenu::firstAppearanceMessages(int month, int day, bool dataFileMissing) {
  std::vector<MenuAlert> alerts;
  if (defaults_.boolForKey("firstTimeLaunch")) {
    alerts.push_back({"firstTime", "firstTime detail", ""});
    defaults_.setBool("firstTimeLaunch", false);
    defaults_.setBool("firstVersionLaunch", false);
    defaults_.synchronize();
  } else if (takeFlag("firstVersionLaunch")) {
    alerts.push_back({"new version", "%@ new version detail", "whats new"});
  } else if (month == 12 && day == 25) {
    alerts.push_back({"information", "noel", ""});
  } else if (month == 1 && day == 1) {
    alerts.push_back({"information", "nouvel an", ""});
  }
  if (dataFileMissing) alerts.push_back({"file error", "file error detail", ""});
  return alerts;
}

std::optional<MenuAlert> MainMenu::startMyPosition(const LocationState& location) {
  startDate.reset();
  if (!location.isLocalizationAllowed || !location.localizationFounded)
    return MenuAlert{"no gps localization", "how active localization", ""};
  if (!pickers::insidePickerArea(location.myLatitude, location.myLongitude))
    return MenuAlert{"unknown location", "detail unknown location", ""};
  return startAt(location.myLatitude, location.myLongitude, std::nullopt, true);
}

std::optional<MenuAlert> MainMenu::startAt(double latitude, double longitude, std::optional<platform::Instant> date,
                                           bool trueLocalization) {
  if (!pickers::insidePickerArea(latitude, longitude))
    return MenuAlert{"unknown location", "detail unknown location", ""};
  startLatitude = latitude;
  startLongitude = longitude;
  startDate = date;
  startedWithTrueLocalization = trueLocalization;
  launchPending_ = true;
  launchAlertShown_ = false;
  return std::nullopt;
}

std::optional<MenuAlert> MainMenu::launchAlert() {
  if (!launchPending_ || launchAlertShown_) return std::nullopt;
  if (!takeFlag("firstLaunchEngine")) {
    launchAlertShown_ = true;
    return std::nullopt;
  }
  return MenuAlert{"information", "distance memory", ""};
}

std::optional<PanoramaRequest> MainMenu::takeLaunch() {
  if (!launchPending_ || !launchAlertShown_) return std::nullopt;
  launchPending_ = false;
  if (planeGameMode_ && !planeGame_ && !doPerformanceTest) {
    gameChoicePending_ = true;
    return std::nullopt;
  }
  inMenu = false;
  PanoramaRequest request{startLatitude,     startLongitude, startDate,   startedWithTrueLocalization,
                          doPerformanceTest, std::nullopt,   std::nullopt};
  if (planeGameMode_ && !doPerformanceTest) {
    request.planeGame = planeGame_;
    request.planeTrack = planeTrack_;
  }
  planeGame_.reset();
  planeTrack_.reset();
  doPerformanceTest = false;
  return request;
}

void MainMenu::chooseGame(int planeGame, std::optional<int> track) {
  planeGame_ = planeGame;
  planeTrack_ = track;
  if (!gameChoicePending_) return;
  gameChoicePending_ = false;
  launchPending_ = launchAlertShown_ = true;
}

void MainMenu::cancelGameChoice() {
  gameChoicePending_ = false;
  planeGame_.reset();
  planeTrack_.reset();
}

std::optional<MenuAlert> MainMenu::setFastMode(bool on) {
  fastMode_ = on;
  if (!on) return std::nullopt;
  planeGameMode_ = false;
  if (takeFlag("firstFastMode")) return MenuAlert{"fast mode", "fast mode detail", ""};
  return std::nullopt;
}

std::optional<MenuAlert> MainMenu::setPlaneGameMode(bool on) {
  planeGameMode_ = on;
  if (!on) return std::nullopt;
  fastMode_ = false;
  if (takeFlag("firstPlaneGameModeView")) return MenuAlert{"plane game mode", "plane game mode detail", ""};
  return std::nullopt;
}

std::string MainMenu::startTitleKey() const {
  if (planeGameMode_) return "start my position plane";
  if (fastMode_) return "start my position fast";
  return "start my position";
}

void MainMenu::panoramaEnded() {
  inMenu = true;
  cancelGameChoice();
  startedWithTrueLocalization = false;
  fastMode_ = planeGameMode_ = false;
}

}  // namespace app
