#pragma once
// The main menu's logic, apart from its drawing: the observer position for the next panorama, the
// location fixes and their accuracy indicator, the two exclusive modes, the one-time messages and
// the flows that end in opening a panorama or in an alert.
#include <optional>
#include <string>
#include <vector>

#include "platform/CivilTime.h"
#include "platform/Sensors.h"
#include "platform/UserDefaults.h"

namespace app {

// An alert: a title and a message, both localisation keys, and one "OK" button.
struct MenuAlert {
  std::string title, message;
  // The message is a format whose "%@" takes the text of this key ("" for none).
  std::string messageArgument;
  // An already localised message shown instead of the key's text (a message with figures in it).
  std::string localizedMessage = {};
  bool operator==(const MenuAlert&) const = default;
};

// The location service's state while the menu waits for a good fix.
struct LocationState {
  static constexpr double kUnknownAccuracy = 999999;
  static constexpr double kGoodAccuracy = 10;  // metres: the updates stop here

  double myLatitude = 0, myLongitude = 0, myAltitude = 0;
  double localizationAccuracy = kUnknownAccuracy;
  int localizationUpdate = 0;
  bool localizationFounded = false;
  bool isLocalizationAllowed = false;

  // Back to "no fix yet" (`restartLocalization`), with the service's permission.
  void restart(bool allowed);
  // A fix: position stored; its accuracy only from the third fix on. Returns true when the
  // updates can stop (accuracy of 10 m or better).
  bool addFix(const platform::LocationFix& fix);
};

// What the accuracy indicator shows for an accuracy (the 1 s timer reads it).
struct AccuracyIndicator {
  bool barVisible = false;
  float progress = 0;  // 0 … 1
  std::string title;   // "GPS", "GPS accuracy: 35m", "GPS OK"
  bool stopTimer = false;

  static AccuracyIndicator forAccuracy(double accuracy);
};

// Where the next panorama opens, and whether it may follow the real device.
struct PanoramaRequest {
  double latitude = 0, longitude = 0;
  std::optional<platform::Instant> date;  // none: now
  bool trueLocalization = false;
  bool performanceTest = false;
  std::optional<int> planeTrack;  // the flight game's race on this track (its centre is the position)
  std::optional<int> planeGame;   // the flight game's kind (quiz, free flight, race); none: a panorama
};

class MainMenu {
 public:
  explicit MainMenu(platform::UserDefaults& defaults) : defaults_(defaults) {}

  // The messages of the menu's first appearance, in order (month and day of the date in use,
  // the launch counter). Clears the one-time flags they consume.
  std::vector<MenuAlert> firstAppearanceMessages(int month, int day, bool dataFileMissing);

  // "start my position": a panorama at the located position, or the alert that says why not.
  std::optional<MenuAlert> startMyPosition(const LocationState& location);
  // A position from a picker (search, map, photo): inside the area it becomes the next panorama.
  std::optional<MenuAlert> startAt(double latitude, double longitude, std::optional<platform::Instant> date,
                                   bool trueLocalization = false);

  // The panorama waiting to open, if any: taken once `launch` has no alert left to show. In plane
  // game mode a start without a chosen game gives nothing and waits for the game's choice instead.
  std::optional<PanoramaRequest> takeLaunch();
  // The flight game's choice: a start in plane game mode waits here until a game is chosen.
  bool gameChoicePending() const { return gameChoicePending_; }
  // The game of the next panorama (a race with its track). A waiting start then opens at once;
  // otherwise the game goes with the next start (a track's, at its centre).
  void chooseGame(int planeGame, std::optional<int> track = std::nullopt);
  // The choice was left: the waiting start is dropped and the menu stays.
  void cancelGameChoice();
  // The alert "information" / "distance memory" of the first panorama of a version, shown once
  // before it opens (its "OK" lets takeLaunch give the panorama).
  std::optional<MenuAlert> launchAlert();
  void launchAlertDismissed() { launchAlertShown_ = true; }

  // The two exclusive modes; the first use of each shows its message once.
  std::optional<MenuAlert> setFastMode(bool on);
  std::optional<MenuAlert> setPlaneGameMode(bool on);
  bool fastMode() const { return fastMode_; }
  bool planeGameMode() const { return planeGameMode_; }
  // "start my position", "start my position fast" or "start my position plane".
  std::string startTitleKey() const;

  // A panorama ended ("back"): the modes go off and the menu takes over again.
  void panoramaEnded();

  double startLatitude = 0, startLongitude = 0;
  std::optional<platform::Instant> startDate;
  bool startedWithTrueLocalization = false;
  bool doPerformanceTest = false;
  bool inMenu = true;

 private:
  bool takeFlag(const char* key);

  platform::UserDefaults& defaults_;
  bool fastMode_ = false, planeGameMode_ = false;
  bool launchPending_ = false, launchAlertShown_ = false;
  bool gameChoicePending_ = false;
  std::optional<int> planeGame_, planeTrack_;
};

}  // namespace app
