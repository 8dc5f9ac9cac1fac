#include "settings/Manager.h"

#include <cmath>
#include <cstdio>

#include "platform/CorruptFiles.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/Memory.h"
#include "platform/Paths.h"
#include "platform/Uuid.h"

#ifndef PANORAMA_VERSION_STRING
#define PANORAMA_VERSION_STRING "0"
#endif

namespace fs = std::filesystem;
using platform::PlistValue;

namespace settings {

namespace {
std::unique_ptr<Manager> g_shared;

// Place kind → catalogue file.
const std::pair<int, const char*> kCatalogues[] = {
    {0, "cityCoord.txt"},          {1, "cityCoord_all.txt"},  {2, "peakCoord.txt"}, {3, "starCoord.txt"},
    {4, "constellationCoord.txt"}, {5, "userCoord.txt"},      {6, "passCoord.txt"}, {7, "glacierCoord.txt"},
    {8, "seeCoord.txt"},           {10, "buildingCoord.txt"},
};

const char* kFirstLaunchFlags[] = {
    "firstTimeLaunch",        "firstUserView",    "firstLaunchEngine", "firstSettingView",        "firstInfoView",
    "firstEngineView",        "firstHelpView",    "firstPlaneARView",  "firstWithoutPlaneARView", "firstGameARMode",
    "firstPlaneGameModeView", "planeGyroControl", "firstFastMode",     "firstPhotoMode",
};

bool fileExists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

// Copies the resource of the file's name to the path; failures are ignored.
void copyResource(const fs::path& destination) {
  auto source = platform::Resources::find(destination.filename().string());
  if (!source || !platform::copyFile(*source, destination))
    platform::warn("resource %s could not be copied", destination.filename().c_str());
}

enum class Kind { Integer, Boolean, BooleanFromInteger, Unchanged };
struct CarriedKey {
  const char* key;
  Kind kind;
  PlistValue fallback;
};

const CarriedKey kCarriedOver[] = {
    {"ORIENTATION", Kind::Integer, 1},
    {"FOV", Kind::Integer, 1},
    {"QUALITY", Kind::Integer, 1},
    {"SHADOWS", Kind::Boolean, false},
    {"LIGHT", Kind::BooleanFromInteger, false},
    {"GRAIN", Kind::BooleanFromInteger, false},
    {"FIELD_BLUR", Kind::Boolean, false},
    {"START_RENDER", Kind::Integer, 1},
    {"START_TARGET", Kind::Integer, 4},
    {"START_MODE", Kind::Integer, 0},
    {"IMAGE_NUMBER", Kind::Integer, 49},
    {"FAST_MODE_ADD", Kind::Integer, 1},
    {"WINTER", Kind::Integer, 0},
    {"DAY_LIGHT", Kind::Boolean, false},
    {"SLOPE", Kind::Boolean, false},
    {"ATMOSPHERE", Kind::Boolean, false},
    {"BIG_TEXT", Kind::Boolean, false},
    {"TARGET_NUMBER", Kind::Integer, 1},
    {"DAY_SELECTION", Kind::Boolean, false},
    {"SELECTED_DAY", Kind::Unchanged, "-"},
    {"PERFORMANCES", Kind::Integer, 1},
    {"LABEL_LAYOUT", Kind::Integer, 0},
};

// Ladder of tile counts for fast mode: (2k + 5)².
int ladderEntry(int k) { return (2 * k + 5) * (2 * k + 5); }
}  // namespace

std::string dataSetStamp() {
  // Size and modification time of the shipped catalogues: a rebuilt data set changes them.
  uint64_t hash = 1469598103934665603ull;
  auto mix = [&](uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      hash ^= (v >> (8 * i)) & 0xFF;
      hash *= 1099511628211ull;
    }
  };
  bool any = false;
  for (const auto& [kind, file] : kCatalogues) {
    auto path = platform::Resources::find(file);
    if (!path) continue;
    std::error_code ec;
    auto size = fs::file_size(*path, ec);
    auto time = fs::last_write_time(*path, ec).time_since_epoch().count();
    mix(size);
    mix(static_cast<uint64_t>(time));
    any = true;
  }
  if (!any) return {};
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

ManagerEnvironment ManagerEnvironment::standard() {
  ManagerEnvironment env;
  env.documents = platform::documentsDirectory();
  env.caches = platform::cachesDirectory();
  env.defaults = &platform::UserDefaults::standard();
  // A new data set counts as a new version: the catalogues are refreshed, the settings kept.
  std::string stamp = dataSetStamp();
  env.bundleVersion =
      stamp.empty() ? std::string(PANORAMA_VERSION_STRING) : std::string(PANORAMA_VERSION_STRING) + "+" + stamp;
  env.device = DeviceCapabilities::probe();
  return env;
}

Manager& Manager::sharedInstance() {
  if (!g_shared) g_shared = std::make_unique<Manager>(ManagerEnvironment::standard());
  return *g_shared;
}
void Manager::setSharedInstance(std::unique_ptr<Manager> manager) { g_shared = std::move(manager); }
bool Manager::hasSharedInstance() { return g_shared != nullptr; }

Manager::Manager(ManagerEnvironment environment) : env_(std::move(environment)) {
  if (!env_.defaults) {
    ownedDefaults_ = std::make_unique<platform::UserDefaults>(env_.documents / "defaults.plist");
    env_.defaults = ownedDefaults_.get();
  }
  handleFiles();
  userID = settingDictionary["USER"].stringValue();
  canUseAR = false;
  checkDate(std::nullopt);
  loadSettings();
  if (defaults().boolForKey("firstTimeLaunch") || resetGraphics) setDefaultSettings();
  int64_t count = defaults().integerForKey("appLaunchVersionCount");
  appLaunchVersionCount = static_cast<int>(count <= 0 ? 1 : count + 1);
  defaults().setInteger("appLaunchVersionCount", appLaunchVersionCount);
  defaults().synchronize();
}

Manager::~Manager() = default;

// ---- data set-up ------------------------------------------------------------------------------

void Manager::handleFiles() {
  std::error_code ec;
  fs::create_directories(env_.documents, ec);
  fs::create_directories(env_.caches, ec);
  const std::string version = env_.bundleVersion;

  targetPath = env_.documents / "userTarget.plist";
  if (!fileExists(targetPath)) {
    for (const char* flag : kFirstLaunchFlags) defaults().setBool(flag, true);
    defaults().synchronize();
    copyResource(targetPath);
  }
  settingPath = env_.documents / "userSetting.plist";
  if (!fileExists(settingPath)) copyResource(settingPath);
  updatePath = env_.documents / "update.plist";
  if (!fileExists(updatePath)) copyResource(updatePath);

  coordinatePathDictionnary.clear();
  for (const auto& [kind, file] : kCatalogues)
    coordinatePathDictionnary[std::to_string(kind)] = (env_.caches / file).string();
  auto copyMissingCatalogues = [&] {
    for (const auto& [key, path] : coordinatePathDictionnary)
      if (!fileExists(path)) copyResource(path);
  };
  copyMissingCatalogues();

  if (std::FILE* f = std::fopen(coordinatePath(2).c_str(), "r")) {
    std::fclose(f);
  } else {
    errorFileNotFound = true;
  }

  // A file that exists but cannot be read as the expected kind is kept beside its path
  // ("….corrupt-1", "-2", … never replacing an earlier copy) rather than overwritten later; the
  // settings then start from the shipped ones.
  auto read = [](const fs::path& path, bool dictionary) -> std::optional<PlistValue> {
    std::string why;
    auto value = platform::readPlist(path, &why);
    if (value && (dictionary ? value->isDictionary() : value->isArray())) return value;
    if (fileExists(path)) {
      if (value) why = dictionary ? "not a dictionary" : "not a list";
      const auto aside = platform::keepCorruptFileAside(path);
      platform::warn("%s cannot be read (%s): %s", path.filename().c_str(), why.c_str(),
                     aside ? ("kept as " + aside->filename().string()).c_str() : "it could not be moved aside");
    }
    return std::nullopt;
  };
  targetArray = read(targetPath, false).value_or(PlistValue(PlistValue::Array{}));
  if (!fileExists(targetPath)) copyResource(targetPath);
  auto settings = read(settingPath, true);
  if (!settings) {
    copyResource(settingPath);
    settings = platform::readPlist(settingPath);
  }
  settingDictionary = settings && settings->isDictionary() ? *settings : PlistValue(PlistValue::Dictionary{});
  updateDictionary = read(updatePath, true).value_or(PlistValue(PlistValue::Dictionary{}));

  if (!settingDictionary.contains("USER")) {
    settingDictionary["USER"] = platform::newUuidString();
    writeSettings();
  }

  if (updateDictionary["UPDATE"].stringValue() != version) {
    platform::log("new version %s: data refreshed", version.c_str());
    defaults().setBool("firstVersionLaunch", true);
    PlistValue previous = settingDictionary;
    fs::remove(settingPath, ec);
    for (const auto& [key, path] : coordinatePathDictionnary) fs::remove(path, ec);
    copyResource(settingPath);
    copyMissingCatalogues();
    resetGraphics = true;
    defaults().setBool("firstLaunchEngine", true);
    defaults().synchronize();
    carryOverSettings(previous);
    updateDictionary["UPDATE"] = version;
    platform::writePlistAtomically(updatePath, updateDictionary);
  }
}

void Manager::carryOverSettings(const PlistValue& previous) {
  for (const auto& item : kCarriedOver) {
    const PlistValue& old = previous[item.key];
    PlistValue value = item.fallback;
    if (!old.isNone()) {
      switch (item.kind) {
        case Kind::Integer:
          value = old.integerValue();
          break;
        case Kind::Boolean:
        case Kind::BooleanFromInteger:
          value = old.boolValue();
          break;
        case Kind::Unchanged:
          value = old;
          break;
      }
    }
    settingDictionary[item.key] = value;
  }
  if (previous.contains("USER")) settingDictionary["USER"] = previous["USER"];
  writeSettings();
}

std::string Manager::coordinatePath(int targetMode) const {
  auto it = coordinatePathDictionnary.find(std::to_string(targetMode));
  return it == coordinatePathDictionnary.end() ? std::string() : it->second;
}

// ---- settings store ---------------------------------------------------------------------------

bool Manager::writeSettings() { return platform::writePlistAtomically(settingPath, settingDictionary); }

std::optional<int> startTargetMode(int startTarget) {
  static const int table[] = {9, 0, 1, 2, 5, 6, 3, 4, 7, 8, 10};
  if (startTarget < 1 || startTarget > 11) return std::nullopt;
  return table[startTarget - 1];
}

void Manager::loadSettings() {
  auto& d = settingDictionary;
  useBigText = useGrain = useLight = useFieldBlur = useAtmosphere = true;
  useShadows = false;
  d["BIG_TEXT"] = true;
  d["LIGHT"] = true;
  d["FIELD_BLUR"] = true;
  d["ATMOSPHERE"] = true;
  d["SHADOWS"] = false;
  d["GRAIN"] = true;
  writeSettings();

  deviceOrientation = d["ORIENTATION"].intValue();
  viewAngle = d["FOV"].intValue();
  qualityResolution = d["QUALITY"].intValue();
  useLight = d["LIGHT"].boolValue();
  useShadows = d["SHADOWS"].boolValue();
  useFieldBlur = d["FIELD_BLUR"].boolValue();
  useAtmosphere = d["ATMOSPHERE"].boolValue();
  useGrain = d["GRAIN"].boolValue();
  showDayLight = d["DAY_LIGHT"].boolValue();
  showSlope = d["SLOPE"].boolValue();
  useBigText = d["BIG_TEXT"].boolValue();
  startMode = d["START_MODE"].intValue();
  startingDisplayMode = d["START_RENDER"].intValue() - 1;
  targetNumber = d["TARGET_NUMBER"].intValue();
  // Read without adding the key (a key without a value would spoil the file).
  labelLayout = d.contains("LABEL_LAYOUT") && d["LABEL_LAYOUT"].intValue() == 1 ? 1 : 0;
  performances = d["PERFORMANCES"].intValue();
  if (auto mode = startTargetMode(d["START_TARGET"].intValue())) startingTargetMode = *mode;
  neighboorsImagesNumber = originalNeighboorsImagesNumber = d["IMAGE_NUMBER"].intValue();
  fastModeAdd = d["FAST_MODE_ADD"].intValue();
  setVisibilityDistance();
  winter = d["WINTER"].intValue();
  farField = !d.contains("FAR_FIELD") || d["FAR_FIELD"].boolValue();
  refraction =
      d.contains("REFRACTION") && d["REFRACTION"].isNumber() ? d["REFRACTION"].doubleValue() : kDefaultRefraction;
  daySelection = d["DAY_SELECTION"].boolValue();

  daySelected.reset();
  if (daySelection) {
    if (auto civil = platform::parseCivilDateTime(d["SELECTED_DAY"].stringValue()))
      daySelected = platform::instantFromSwissCivil(*civil);
  }
  setFOVAndUpdateMotion();
}

void Manager::resetSlopeAndDayLightAccordingToSettings() {
  showSlope = settingDictionary["SLOPE"].boolValue();
  showDayLight = settingDictionary["DAY_LIGHT"].boolValue();
}

void Manager::changeStartMode(int mode) {
  startMode = mode;
  settingDictionary["START_MODE"] = mode;
  writeSettings();
}

void Manager::changeStartRender(int render) {
  if (fastMode) return;
  startingDisplayMode = render - 1;
  settingDictionary["START_RENDER"] = render;
  writeSettings();
}

void Manager::changeLabelLayout(int layout) {
  if (layout != 0 && layout != 1) return;
  labelLayout = layout;
  settingDictionary["LABEL_LAYOUT"] = layout;
  writeSettings();
}

std::string Manager::settingOutOfRange() const {
  if (!settingDictionary.contains("LABEL_LAYOUT")) return {};
  const PlistValue& value = settingDictionary["LABEL_LAYOUT"];
  if (value.isNone() || (value.isInteger() && (value.intValue() == 0 || value.intValue() == 1))) return {};
  const std::string shown = value.isString() ? "\"" + value.stringValue() + "\"" : value.stringValue();
  return "the setting LABEL_LAYOUT in " + settingPath.string() + " is " + (shown.empty() ? "not a number" : shown) +
         ": it must be 0 (the focus fan of labels) or 1 (the skyline)";
}

void Manager::changeStartTarget(int target) {
  if (auto mode = startTargetMode(target)) startingTargetMode = *mode;
  settingDictionary["START_TARGET"] = target;
  writeSettings();
}

// ---- device profile ---------------------------------------------------------------------------

void Manager::setGraphicForDevice() {
  GraphicsPreset preset = env_.presetOverride ? *env_.presetOverride : presetForDevice(env_.device);
  platform::log("graphics preset: %s", presetLabel(preset));
  applyPreset(preset);
}

void Manager::applyPreset(GraphicsPreset preset) {
  const PresetValues r = presetValues(preset);
  qualityResolution = r.quality;
  viewAngle = r.fov;
  neighboorsImagesNumber = r.tiles;
  fastModeAdd = r.fastModeAdd;
  performances = r.performances;
  targetNumber = r.targetNumber;
  useLight = useFieldBlur = useAtmosphere = useGrain = r.effects;
  useShadows = false;
  appliedPreset = preset;
  saveGraphicsSettings();
}

std::optional<GraphicsPreset> Manager::storedPreset() const {
  const auto& d = settingDictionary;
  return presetMatching(d["QUALITY"].intValue(), d["FOV"].intValue(), d["IMAGE_NUMBER"].intValue(),
                        d["FAST_MODE_ADD"].intValue(), d["PERFORMANCES"].intValue(), d["TARGET_NUMBER"].intValue());
}

void Manager::setMinimalGraphics() { applyPreset(GraphicsPreset::Minimal); }
void Manager::setLowGraphics() { applyPreset(GraphicsPreset::Low); }
void Manager::setMediumGraphics() { applyPreset(GraphicsPreset::Medium); }
void Manager::setHighGraphics() { applyPreset(GraphicsPreset::High); }
void Manager::setVeryHighGraphics() { applyPreset(GraphicsPreset::VeryHigh); }
void Manager::setMoreVeryHighGraphics() { applyPreset(GraphicsPreset::MoreVeryHigh); }
void Manager::setExtremeGraphics() { applyPreset(GraphicsPreset::Extreme); }
void Manager::setMaximumGraphics() { applyPreset(GraphicsPreset::Maximum); }

void Manager::saveGraphicsSettings() {
  originalNeighboorsImagesNumber = neighboorsImagesNumber;
  auto& d = settingDictionary;
  d["FOV"] = viewAngle;
  d["QUALITY"] = qualityResolution;
  d["IMAGE_NUMBER"] = neighboorsImagesNumber;
  d["FAST_MODE_ADD"] = fastModeAdd;
  d["PERFORMANCES"] = performances;
  d["LIGHT"] = useLight;
  d["FIELD_BLUR"] = useFieldBlur;
  d["ATMOSPHERE"] = useAtmosphere;
  d["SHADOWS"] = useShadows;
  d["GRAIN"] = useGrain;
  d["TARGET_NUMBER"] = targetNumber;
  writeSettings();
}

void Manager::setDefaultSettings() {
  setGraphicForDevice();
  setVisibilityDistance();
  setFOVAndUpdateMotion();
}

void Manager::setFOVAndUpdateMotion() {
  switch (performances) {
    case 1:
      updateMotionInterval = 1.0f / 30;
      frustumDetectionFrame = 3;
      break;
    case 2:
      updateMotionInterval = 1.0f / 45;
      frustumDetectionFrame = 2;
      break;
    case 3:
      updateMotionInterval = 1.0f / 60;
      frustumDetectionFrame = 1;
      break;
    case 4:
      updateMotionInterval = 1.0f / 90;
      frustumDetectionFrame = 1;
      break;
    case 5:
      updateMotionInterval = 1.0f / 120;
      frustumDetectionFrame = 1;
      break;
    default:
      updateMotionInterval = 1.0f / 60;
      frustumDetectionFrame = 1;
      break;
  }
  float f = 0;
  switch (viewAngle) {
    case 1:
      f = 30;
      break;
    case 2:
      f = 45;
      break;
    case 3:
      f = 70;
      break;
    case 4:
      f = 90;
      break;
    default:
      f = 0;
      break;
  }
  float a = isLandscape() ? f : f / 2;
  float w = static_cast<float>(env_.screenWidth), h = static_cast<float>(env_.screenHeight);
  const auto radiansPerDegree = static_cast<float>(math::kRadiansPerDegree);
  horizontalHalfFOV = a / 2 * radiansPerDegree;
  verticalHalfFOV = (w > 0 ? a * h / w : 0) / 2 * radiansPerDegree;
  int c = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(neighboorsImagesNumber)) / 3.0f) * 216.0f * 3.0f);
  texSize = c <= 1024 ? 1024 : c <= 2048 ? 2048 : 4096;
  texCount = 9;
}

float visibilityDistanceForTiles(int tiles) {
  float x = std::floor(std::sqrt(static_cast<float>(tiles)) / 2.0f);
  float near = x * 8112.4445f;
  float far = (x + 1) * 8112.4445f;
  return 0.4f * near + 0.6f * far;
}

void Manager::setVisibilityDistance() { visibilityDistance = visibilityDistanceForTiles(neighboorsImagesNumber); }

void Manager::checkVisibilityForPlaneGameModeAndDayLight() {
  if (planeGameMode || !showDayLight) return;
  if (settingDictionary["IMAGE_NUMBER"].intValue() >= 81) {
    neighboorsImagesNumber = 81;
    setVisibilityDistance();
  }
}

void Manager::enableFastMode() {
  neighboorsImagesNumber = originalNeighboorsImagesNumber;
  for (int k = 0; k <= 10; ++k) {
    if (ladderEntry(k) == neighboorsImagesNumber) {
      neighboorsImagesNumber = ladderEntry(std::min(k + fastModeAdd, 10));
      break;
    }
  }
  useLight = true;
  useShadows = useFieldBlur = useAtmosphere = useGrain = false;
  setVisibilityDistance();
}

void Manager::disableFastMode() { loadSettings(); }

bool Manager::isLandscape() const { return !env_.phoneIdiom || deviceOrientation != 1; }

float Manager::getMemoryUsed() const {
  auto bytes = platform::processResidentBytes();
  return bytes ? static_cast<float>(*bytes) : 1.0f;
}
float Manager::getUsedMemory() const { return getMemoryUsed() / 1048576.0f; }
float Manager::getTotalMemory() const { return static_cast<float>(platform::physicalMemoryBytes() >> 20); }

// ---- date -------------------------------------------------------------------------------------

platform::Instant Manager::now() const { return env_.now ? *env_.now : platform::nowInstant(); }

void Manager::checkDate(std::optional<platform::Instant> date) {
  platform::Instant t = date ? *date : daySelected ? *daySelected : now();
  auto civil = platform::swissCivilFromInstant(t);
  myYear = civil.year;
  myMonth = civil.month;
  myDay = civil.day;
  myHour = civil.hour;
  myMinute = civil.minute;
  platform::Instant start = getSummerTime(1, t), end = getSummerTime(0, t);
  summerDay = t > start && t < end;
  summerTexture = !(winter == 1 || (winter == 0 && (myMonth == 12 || myMonth <= 3)));
}

platform::Instant Manager::getSummerTime(int flag, platform::Instant date) const {
  int year = platform::swissCivilFromInstant(date).year;
  int month = flag == 1 ? 3 : 10;
  for (int n = 31; n >= 11; --n) {
    if (platform::weekday(year, month, n) == 0) return platform::instantFromUtc({year, month, n, 3, 0, 0});
  }
  return date;
}

}  // namespace settings
