#include "settings/SettingViewController.h"

#include <cmath>
#include <cstdio>

#include "platform/Localization.h"

namespace settings {

namespace {
// Visibility distance in kilometres of each entry of the fast-mode ladder.
const char* kLadderKilometres[] = {"21", "29", "37", "45", "54", "62", "70", "78", "86", "94", "102"};
// Above 4 GB the memory question names the farthest distance the list offers.
constexpr int kKilometresAboveFourGigabytes = 102;
}  // namespace

std::string longDayText(const std::string& selectedDay) {
  static const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
  auto day = platform::parseCivilDateTime(selectedDay);
  if (!day) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%02d %s %04d %02d:%02d", day->day, months[day->month - 1], day->year, day->hour,
                day->minute);
  return text;
}

SettingViewController::SettingViewController(Manager& manager) : manager_(manager) {}

std::optional<SettingAlert> SettingViewController::viewDidLoad(float totalMemoryMegabytes) {
  totalMemory = totalMemoryMegabytes / 1000;
  if (totalMemory <= 1)
    maxKmDistanceWithDeviceMemory = 37;
  else if (totalMemory <= 3)
    maxKmDistanceWithDeviceMemory = 61;
  else if (totalMemory <= 4)
    maxKmDistanceWithDeviceMemory = 70;
  else
    maxKmDistanceWithDeviceMemory = kKilometresAboveFourGigabytes;
  readSettings();
  auto& defaults = manager_.defaults();
  if (!defaults.boolForKey("firstSettingView")) return std::nullopt;
  defaults.setBool("firstSettingView", false);
  defaults.synchronize();
  return SettingAlert{"setting", "setting detail no test"};
}

void SettingViewController::readSettings() {
  const auto& d = manager_.settingDictionary;
  orientation = d["ORIENTATION"].intValue();
  fov = d["FOV"].intValue();
  quality = d["QUALITY"].intValue();
  light = d["LIGHT"].boolValue();
  shadows = d["SHADOWS"].boolValue();
  fieldBlur = d["FIELD_BLUR"].boolValue();
  atmosphere = d["ATMOSPHERE"].boolValue();
  grain = d["GRAIN"].boolValue();
  start_render = d["START_RENDER"].intValue();
  start_mode = d["START_MODE"].intValue();
  start_target = d["START_TARGET"].intValue();
  image_number = d["IMAGE_NUMBER"].intValue();
  fast_mode_add = d["FAST_MODE_ADD"].intValue();
  winter = d["WINTER"].intValue();
  dayLight = d["DAY_LIGHT"].boolValue();
  slope = d["SLOPE"].boolValue();
  big_text = d["BIG_TEXT"].boolValue();
  target_number = d["TARGET_NUMBER"].intValue();
  label_layout = d.contains("LABEL_LAYOUT") && d["LABEL_LAYOUT"].intValue() == 1 ? 1 : 0;
  day_selection = d["DAY_SELECTION"].boolValue();
  selectedDay = d["SELECTED_DAY"].isNone() ? std::string("-") : d["SELECTED_DAY"].stringValue();
  performances = d["PERFORMANCES"].intValue();
  distanceSegmentedIndex_ = static_cast<int>(std::floor(std::sqrt(static_cast<double>(image_number)) * 0.5)) - 2;
  daySelectedLabel = day_selection ? longDayText(selectedDay) : std::string();
}

void SettingViewController::writeSettings() {
  auto& d = manager_.settingDictionary;
  d["ORIENTATION"] = orientation;
  d["FOV"] = fov;
  d["QUALITY"] = quality;
  d["LIGHT"] = light;
  d["SHADOWS"] = shadows;
  d["FIELD_BLUR"] = fieldBlur;
  d["ATMOSPHERE"] = atmosphere;
  d["GRAIN"] = grain;
  d["START_RENDER"] = start_render;
  d["START_MODE"] = start_mode;
  d["START_TARGET"] = start_target;
  d["IMAGE_NUMBER"] = image_number;
  d["FAST_MODE_ADD"] = fast_mode_add;
  d["WINTER"] = winter;
  d["DAY_LIGHT"] = dayLight;
  d["SLOPE"] = slope;
  d["BIG_TEXT"] = big_text;
  d["TARGET_NUMBER"] = target_number;
  d["LABEL_LAYOUT"] = label_layout;
  d["DAY_SELECTION"] = day_selection;
  d["SELECTED_DAY"] = selectedDay;
  d["PERFORMANCES"] = performances;
  manager_.writeSettings();
}

std::vector<std::string> SettingViewController::fastModeTitles() const {
  std::vector<std::string> titles;
  for (int k = distanceSegmentedIndex_ + 1; k <= distanceSegmentedIndex_ + 4; ++k)
    titles.push_back(k >= 0 && k < 11 ? kLadderKilometres[k] : "-");
  return titles;
}

std::optional<SettingAlert> SettingViewController::orientationChanged(int s) {
  orientation = s + 1;
  return SettingAlert{"information", "orientation need restart", false, [this] { writeSettings(); }};
}

void SettingViewController::applyDistance(int s) {
  image_number = kTileCounts[s + 2];
  distanceSegmentedIndex_ = s;
}

std::optional<SettingAlert> SettingViewController::distanceChanged(int s) {
  if (s < 0 || s >= kDistanceSegments) return std::nullopt;
  if (s < 3) {
    applyDistance(s);
    return std::nullopt;
  }
  SettingAlert alert;
  alert.title = "memory";
  alert.message =
      platform::format(platform::tr("distance detail %f %d").c_str(), totalMemory, maxKmDistanceWithDeviceMemory);
  alert.messageIsText = true;
  alert.onOK = [this, s] { applyDistance(s); };
  alert.onCancel = [] {};  // the control keeps the previous distance
  return alert;
}

std::optional<SettingAlert> SettingViewController::fastModeDistanceChanged(int s) {
  fast_mode_add = s + 1;
  if (s > 1) return SettingAlert{"information", "affect fluidity"};
  return std::nullopt;
}

void SettingViewController::lightChanged(int s) {
  light = s == 1;
  if (!light) shadows = false;
}

void SettingViewController::shadowChanged(int s) { shadows = s == 1 && light; }

std::optional<SettingAlert> SettingViewController::performancesChanged(int s) {
  if (s < 0 || s > 4) return std::nullopt;
  performances = s + 1;
  if (performances >= 4) return SettingAlert{"information", "affect strongly fluidity"};
  return std::nullopt;
}

std::optional<SettingAlert> SettingViewController::dayLightChanged(int s) {
  dayLight = s == 1;
  if (!dayLight) return std::nullopt;
  slope = false;
  return SettingAlert{"day light", "day light detail"};
}

std::optional<SettingAlert> SettingViewController::slopeChanged(int s) {
  slope = s == 1;
  if (!slope) return std::nullopt;
  dayLight = false;
  return SettingAlert{"slope", "slope detail"};
}

std::optional<SettingAlert> SettingViewController::startModeChanged(int s) {
  if (s == 0 || s == 1) {
    start_mode = s;
  } else if (s == 2) {
    if (manager_.canUseAR)
      start_mode = 2;
    else
      return SettingAlert{"ar unavailable", "ar unavailable detail"};
  }
  return std::nullopt;
}

std::optional<SettingAlert> SettingViewController::labelCountChanged(int s) {
  if (s < 0 || s > 2) return std::nullopt;
  target_number = s + 1;
  if (s == 2) return SettingAlert{"information", "affect fluidity"};
  return std::nullopt;
}

void SettingViewController::dateChanged(int s) {
  if (s == 0) {
    day_selection = false;
    daySelectedLabel.clear();
    datePanelShown = false;
  } else {
    datePanelShown = true;
  }
}

void SettingViewController::daySelectedButtonPressed(const platform::CivilDateTime& day) {
  day_selection = true;
  selectedDay = platform::formatCivilDateTime(day);
  daySelectedLabel = longDayText(selectedDay);
  datePanelShown = false;
}

SettingAlert SettingViewController::resetButtonPressed() {
  return SettingAlert{"graphic", "reset to default", false,
                      [this] {
                        manager_.setDefaultSettings();
                        requireReload = true;
                      },
                      [] {}};
}

void SettingViewController::performPerformanceTestButtonPressed() {
  writeSettings();
  manager_.loadSettings();
  requireTest = true;
}

SettingAlert SettingViewController::performanceTestResult(bool passed, float) {
  if (passed) return SettingAlert{"performance test", "ok memory", false, nullptr, nullptr};
  return SettingAlert{"memory", "low memory", false, nullptr, nullptr};
}

void SettingViewController::backButtonPressed() {
  writeSettings();
  manager_.loadSettings();
  finished = true;
}

}  // namespace settings
