#pragma once
// The settings screen's logic, apart from its drawing: the screen's fields read from the settings
// dictionary, one handler per control, the date panel, the reset, and the write back on closing.
// Handlers change only the fields; the dictionary and the file change in writeSettings.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/CivilTime.h"
#include "settings/Manager.h"

namespace settings {

// An alert of the screen: title and message are localisation keys unless `messageIsText`.
struct SettingAlert {
  std::string title, message;
  bool messageIsText = false;
  std::function<void()> onOK{};      // may be empty
  std::function<void()> onCancel{};  // a "cancel" button when set
};

class SettingViewController {
 public:
  // The twelve tile counts (2k + 1)².
  static constexpr int kTileCounts[12] = {1, 9, 25, 49, 81, 121, 169, 225, 289, 361, 441, 529};
  // Distance segments offered (25 … 361 tiles); the fast-mode titles exist for each.
  static constexpr int kDistanceSegments = 7;
  static constexpr int kQualitySegments = 2;  // desktops count as tablets: no third segment

  explicit SettingViewController(Manager& manager);

  // Memory class from the machine's memory (megabytes), then readSettings; the first opening's
  // alert "setting" / "setting detail no test" (the flag is cleared and stored).
  std::optional<SettingAlert> viewDidLoad(float totalMemoryMegabytes);
  void readSettings();
  void writeSettings();

  // Handlers of the controls, `s` the chosen segment.
  std::optional<SettingAlert> orientationChanged(int s);
  std::optional<SettingAlert> distanceChanged(int s);
  std::optional<SettingAlert> fastModeDistanceChanged(int s);
  void qualityChanged(int s) { quality = s + 1; }
  void fovChanged(int s) { fov = s + 1; }
  void winterChanged(int s) {
    if (s <= 2) winter = s;
  }
  void startRenderChanged(int s) {
    if (s <= 2) start_render = s + 1;
  }
  void startTargetChanged(int s) {
    if (s <= 11) start_target = s + 1;
  }
  void lightChanged(int s);
  void shadowChanged(int s);
  void fieldBlurChanged(int s) { fieldBlur = s == 1; }
  void atmosphereChanged(int s) { atmosphere = s == 1; }
  void grainChanged(int s) { grain = s == 1; }
  void bigTextChanged(int s) { big_text = s == 1; }
  // 0: the focus fan of labels, 1: the skyline.
  void labelLayoutChanged(int s) {
    if (s == 0 || s == 1) label_layout = s;
  }
  std::optional<SettingAlert> performancesChanged(int s);
  std::optional<SettingAlert> dayLightChanged(int s);
  std::optional<SettingAlert> slopeChanged(int s);
  std::optional<SettingAlert> startModeChanged(int s);
  std::optional<SettingAlert> labelCountChanged(int s);
  // 0: no fixed date; 1: the date panel opens (`datePanelShown`).
  void dateChanged(int s);
  void daySelectedButtonPressed(const platform::CivilDateTime& day);
  // The reset question: "OK" applies the machine's preset and asks for a reload.
  SettingAlert resetButtonPressed();
  // Closing: fields → dictionary → file, then the Manager reloads them.
  void backButtonPressed();
  // The performance test: the choices written and loaded, then the menu opens a test panorama.
  void performPerformanceTestButtonPressed();
  // The test panorama ended (`fps` is not used): "performance test" / "ok memory" when it
  // passed, "memory" / "low memory" when memory ran short.
  SettingAlert performanceTestResult(bool passed, float fps);

  // The controls' selected segments.
  int distanceSegment() const { return distanceSegmentedIndex_; }
  int qualitySegment() const { return std::min(quality, 2) - 1; }
  // The fast-mode control's four titles (kilometres) for the distance segment.
  std::vector<std::string> fastModeTitles() const;

  // Fields, one per settings key.
  int orientation = 1, quality = 1, fov = 1, start_render = 1, start_mode = 0, start_target = 4, image_number = 49,
      fast_mode_add = 1, winter = 0, target_number = 1, performances = 1, label_layout = 0;
  bool light = false, shadows = false, fieldBlur = false, atmosphere = false, grain = false, dayLight = false,
       slope = false, big_text = false, day_selection = false;
  std::string selectedDay = "-";
  std::string daySelectedLabel;  // "dd MMMM yyyy HH:mm" (English month names), or empty
  bool datePanelShown = false;
  float totalMemory = 0;  // gigabytes
  int maxKmDistanceWithDeviceMemory = 0;

  bool finished = false, requireReload = false, requireTest = false;

 private:
  void applyDistance(int s);
  Manager& manager_;
  int distanceSegmentedIndex_ = 0;
};

// "dd MMMM yyyy HH:mm" of a "yyyy-MM-dd HH:mm" text; empty when it does not parse.
std::string longDayText(const std::string& selectedDay);

}  // namespace settings
