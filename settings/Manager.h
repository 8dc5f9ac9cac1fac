#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/CivilTime.h"
#include "platform/Plist.h"
#include "platform/UserDefaults.h"
#include "settings/DeviceProfile.h"
#include "settings/Refraction.h"

namespace settings {

// Where the shared state keeps its files, and what it knows of the application and the machine.
// The defaults are the XDG folders, the resource search path and the probed machine.
struct ManagerEnvironment {
  std::filesystem::path documents;  // settings, user places, update stamp
  std::filesystem::path caches;     // copies of the place catalogues
  platform::UserDefaults* defaults = nullptr;
  std::string bundleVersion;  // the application's version string
  DeviceCapabilities device;
  std::optional<GraphicsPreset> presetOverride;  // explicit choice (setting or command line)
  int screenWidth = 1280, screenHeight = 720;    // main screen (window) in points
  bool phoneIdiom = false;                       // desktops behave as tablets: always landscape
  std::optional<platform::Instant> now;          // fixed "present moment" (tests)

  static ManagerEnvironment standard();
};

// The application-wide shared state: data set-up, settings store, device profile and derived
// graphics values, the date in use.
class Manager {
 public:
  static Manager& sharedInstance();
  // Replaces the shared instance (tests, the command line before anything reads it).
  static void setSharedInstance(std::unique_ptr<Manager> manager);
  static bool hasSharedInstance();

  // Runs the creation sequence: data set-up, settings, preset on first launch, launch counter.
  explicit Manager(ManagerEnvironment environment);
  ~Manager();
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  const ManagerEnvironment& environment() const { return env_; }
  platform::UserDefaults& defaults() { return *env_.defaults; }

  // ---- data set-up -------------------------------------------------------------------------
  void handleFiles();
  // Place kind number ("%d") → full path of its catalogue in the caches folder.
  std::map<std::string, std::string> coordinatePathDictionnary;
  std::string coordinatePath(int targetMode) const;
  std::filesystem::path targetPath, settingPath, updatePath;
  platform::PlistValue targetArray;        // list from "userTarget.plist"
  platform::PlistValue settingDictionary;  // dictionary from "userSetting.plist"
  platform::PlistValue updateDictionary;   // dictionary from "update.plist"
  bool errorFileNotFound = false;
  bool resetGraphics = false;
  std::string userID;

  // ---- settings store ----------------------------------------------------------------------
  void loadSettings();
  void resetSlopeAndDayLightAccordingToSettings();
  void changeStartMode(int mode);
  void changeStartRender(int render);
  void changeStartTarget(int target);
  // Stores the label layout (0 or 1; another value is ignored).
  void changeLabelLayout(int layout);
  // A stored setting that no reader accepts, said for the user ("" when all are fine).
  std::string settingOutOfRange() const;
  // Writes the whole settings dictionary atomically; a failure is ignored (false).
  bool writeSettings();

  int deviceOrientation = 1;
  int viewAngle = 1;
  int qualityResolution = 1;
  bool useLight = false, useShadows = false, useFieldBlur = false, useAtmosphere = false, useGrain = false;
  bool useBigText = false;
  bool showDayLight = false, showSlope = false;
  int startMode = 0;
  int startingDisplayMode = 0;
  int startingTargetMode = 2;
  int targetNumber = 1;
  // "LABEL_LAYOUT": 0 the focus fan (the default), 1 the skyline.
  int labelLayout = 0;
  int performances = 1;
  int neighboorsImagesNumber = 49;
  int originalNeighboorsImagesNumber = 49;
  int fastModeAdd = 1;
  int winter = 0;
  // The refraction coefficient of the lines of sight ("REFRACTION"; the default when the key is
  // absent; see refractionProblem for the values taken).
  double refraction = kDefaultRefraction;
  // Whether the view goes on past the loaded tiles over the rest of the area ("FAR_FIELD", on when
  // the key is absent).
  bool farField = true;
  bool daySelection = false;
  std::optional<platform::Instant> daySelected;

  // ---- device profile and derived values ---------------------------------------------------
  void setGraphicForDevice();
  void setMinimalGraphics();
  void setLowGraphics();
  void setMediumGraphics();
  void setHighGraphics();
  void setVeryHighGraphics();
  void setMoreVeryHighGraphics();
  void setExtremeGraphics();
  void setMaximumGraphics();
  void applyPreset(GraphicsPreset preset);
  // The preset the stored graphics choices are, or nothing once they were changed one by one.
  std::optional<GraphicsPreset> storedPreset() const;
  void saveGraphicsSettings();
  void setDefaultSettings();
  void setFOVAndUpdateMotion();
  void setVisibilityDistance();
  void checkVisibilityForPlaneGameModeAndDayLight();
  void enableFastMode();
  void disableFastMode();
  bool isLandscape() const;
  float getMemoryUsed() const;   // bytes
  float getUsedMemory() const;   // units of 2^20 bytes
  float getTotalMemory() const;  // units of 2^20 bytes

  float visibilityDistance = 0;
  int texSize = 1024, texCount = 9;
  int frustumDetectionFrame = 1;
  float updateMotionInterval = 1.0f / 60;
  float horizontalHalfFOV = 0, verticalHalfFOV = 0;
  bool canUseAR = false;
  bool fastMode = false;
  bool planeGameMode = false;
  int planeGame = 1;
  int planeTrack = 0;
  GraphicsPreset appliedPreset = GraphicsPreset::Minimal;

  bool isPlaneGameMode() const { return planeGameMode; }
  void setFastMode(bool on) { fastMode = on; }
  void setShowSlope(bool on) { showSlope = on; }
  void setShowDayLight(bool on) { showDayLight = on; }

  // ---- date in use (civil time of the country) ---------------------------------------------
  // The date given, else the selected day, else the present moment.
  void checkDate(std::optional<platform::Instant> date);
  // The moment of the date in use (its civil day at myHour:myMinute).
  platform::Instant dateInstant() const {
    return platform::instantFromSwissCivil({myYear, myMonth, myDay, myHour, myMinute, 0});
  }
  // flag 1: start, flag 0: end of the summer-time period of the date's year.
  platform::Instant getSummerTime(int flag, platform::Instant date) const;
  platform::Instant now() const;

  int myYear = 2000, myMonth = 1, myDay = 1, myHour = 12, myMinute = 0;
  bool summerDay = false;
  bool summerTexture = true;

  // ---- launch counter -----------------------------------------------------------------------
  int appLaunchVersionCount = 0;

 private:
  void carryOverSettings(const platform::PlistValue& previous);
  ManagerEnvironment env_;
  std::unique_ptr<platform::UserDefaults> ownedDefaults_;
};

// Identity of the shipped data set (its catalogues' sizes and times), "" without catalogues.
std::string dataSetStamp();
// Start place kind of a "START_TARGET" value 1 … 11, or nothing outside that range.
std::optional<int> startTargetMode(int startTarget);
// Visibility distance in metres for a tile count.
float visibilityDistanceForTiles(int tiles);

}  // namespace settings
