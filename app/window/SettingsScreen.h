#pragma once
// The settings screen in Dear ImGui over the settings screen's logic: a first page of four page
// buttons, the reset and back; each page a column of segmented controls; the date panel; the
// screen's alerts with their "OK" (and "cancel").
#include <deque>
#include <string>
#include <vector>

#include "settings/SettingViewController.h"

namespace app {

class SettingsScreen {
 public:
  enum class Page { None, Graphic, ControlAndStart, SeasonAndExtra, Performances };

  // `totalMemoryMegabytes`: the machine's memory for the distance question.
  SettingsScreen(settings::Manager& manager, float totalMemoryMegabytes);

  void draw(int width, int height);
  // Escape: an alert is cancelled (or confirmed when it has no cancel), a page closes, else the
  // screen closes as with its back button.
  void escape();
  // Closed with back (the settings are written and loaded): the menu takes over.
  bool finished() const { return controller_.finished; }
  // After a reset: the menu makes the screen again and shows its graphics page.
  bool requireReload() const { return controller_.requireReload; }
  void showPage(Page page) { page_ = page; }
  // "performance test": the menu opens a test panorama once (takes the request).
  bool takeTestRequest() {
    const bool requested = controller_.requireTest;
    controller_.requireTest = false;
    return requested;
  }
  // The test panorama ended: the graphics page (when no page shows) and the result's alert.
  void performanceTestResult(bool passed);
  Page page() const { return page_; }
  // The title key of the alert shown (empty when none).
  std::string alertTitle() const { return alerts_.empty() ? std::string() : alerts_.front().title; }

  // Layout (points at scale 1): rows of controls from kFirstRowTop, kRowStep apart when each
  // fits on one line, segments kRowHeight high.
  static constexpr float kFirstRowTop = 90, kRowStep = 48, kRowHeight = 36;

 private:
  void drawFirstPage(int width);
  void drawPage(int width, int height);
  void drawDatePanel(int width, int height);
  void drawAlert(int width, int height);
  void show(std::optional<settings::SettingAlert> alert);
  // One row: a label and its segments; returns the segment chosen this frame, or -1.
  int segmentedRow(int row, int width, const std::string& label, const std::vector<std::string>& titles, int selected);

  settings::SettingViewController controller_;
  Page page_ = Page::None;
  std::deque<settings::SettingAlert> alerts_;
  int alertFrame_ = -1;     // the frame the first alert was first drawn
  bool focusFirst_ = true;  // a page opened: its first widget takes the focus
  // A row's stable id, for its segments' ids ("row3_1").
  static std::string rowId(int row) { return "row" + std::to_string(row); }
  char dateText_[32] = {};
};

}  // namespace app
