#pragma once
// Dear ImGui drawing of the view control's widgets: the altitude strip on the left edge and the
// time-of-day strip on the right edge with their handles, the sensor and touch mode buttons (the
// sensor button disabled, with the reason, without a motion source), the calibration panel, the
// compass rose and the action label.
#include <string>

#include "view/ViewControl.h"

namespace app {

struct ViewControlUiInput {
  const view::ViewControl* control = nullptr;
  bool motionAvailable = false;
  std::string timeText;
  std::string actionText;
  double actionAge = 1e9;      // seconds since the action text was shown
  bool searchMode = false;     // the search button shows it selected
  bool skylineLabels = false;  // the labels button shows the skyline layout selected
};

struct ViewControlUiResult {
  bool sensorPressed = false, touchPressed = false, calibrateOK = false, calibrateBack = false;
  bool searchPressed = false, mapPressed = false;
  bool labelLayoutPressed = false;
};

ViewControlUiResult drawViewControls(const ViewControlUiInput& in);

// Alpha of the action label `age` seconds after it was shown: fades in over 0.15 s, stays, and
// fades out over 0.15 s after 2 s.
float actionLabelAlpha(double age);

}  // namespace app
