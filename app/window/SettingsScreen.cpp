#include "app/window/SettingsScreen.h"

#include <imgui.h>

#include <cstdio>

#include "app/window/Ui.h"
#include "platform/Localization.h"

namespace app {

namespace {
using platform::tr;

constexpr ImGuiWindowFlags kScreenFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
const char* kLadderKilometres[] = {"21", "29", "37", "45", "54", "62", "70", "78", "86", "94", "102"};

// A localised text with "%@" filled in.
std::string fill(const std::string& key, const std::string& argument) {
  std::string text = tr(key);
  if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

std::vector<std::string> offOn() { return {tr("off"), tr("on")}; }

bool wideButton(const std::string& label, const char* id, float x, float y, float w) {
  ImGui::SetCursorPos(ImVec2(x, y));
  return ui::button(label, id, ImVec2(w, ui::px(44)));
}

// The page's margins and its label column, for a window `width` points wide.
struct PageColumns {
  float left, labelWidth, segmentsLeft, segmentsWidth;
};
PageColumns pageColumns(int width) {
  const float margin = ui::px(24);
  const float usable = std::min(static_cast<float>(width) - 2 * margin, ui::px(1100));
  const float left = (width - usable) / 2;
  const float labelWidth = std::min(ui::px(300), usable * 0.3f);
  const float gap = ui::px(16);
  return PageColumns{left, labelWidth, left + labelWidth + gap, usable - labelWidth - gap};
}
}  // namespace

SettingsScreen::SettingsScreen(settings::Manager& manager, float totalMemoryMegabytes) : controller_(manager) {
  show(controller_.viewDidLoad(totalMemoryMegabytes));
}

void SettingsScreen::show(std::optional<settings::SettingAlert> alert) {
  if (alert) alerts_.push_back(std::move(*alert));
}

void SettingsScreen::escape() {
  if (!alerts_.empty()) {
    auto alert = std::move(alerts_.front());
    alerts_.pop_front();
    alertFrame_ = -1;
    if (alert.onCancel)
      alert.onCancel();
    else if (alert.onOK)
      alert.onOK();
  } else if (controller_.datePanelShown) {
    controller_.datePanelShown = false;
  } else if (page_ != Page::None) {
    page_ = Page::None;
  } else {
    controller_.backButtonPressed();
  }
}

// A row: its label on the left (wrapped when long), its segments on the right, as many to a line as
// their texts allow, so that no segment cuts its text.
int SettingsScreen::segmentedRow(int row, int width, const std::string& label, const std::vector<std::string>& titles,
                                 int selected) {
  const PageColumns c = pageColumns(width);
  const float top = ImGui::GetCursorPosY();
  ImGui::SetCursorPos(ImVec2(c.left, top + ui::px(8)));
  ui::textWrapped(label, c.labelWidth);
  const float labelBottom = ImGui::GetCursorPosY();
  const float spacing = ui::px(4);
  float widest = ui::px(56);
  for (const auto& t : titles) widest = std::max(widest, ui::buttonWidth(t) + ui::px(8));
  const int perLine = std::max(
      1, std::min(static_cast<int>(titles.size()), static_cast<int>((c.segmentsWidth + spacing) / (widest + spacing))));
  const int lines = (static_cast<int>(titles.size()) + perLine - 1) / perLine;
  const int columns = (static_cast<int>(titles.size()) + lines - 1) / lines;  // lines as even as can be
  const float w = (c.segmentsWidth + spacing) / columns - spacing;
  int chosen = -1;
  for (size_t i = 0; i < titles.size(); ++i) {
    const int line = static_cast<int>(i) / columns, column = static_cast<int>(i) % columns;
    ImGui::SetCursorPos(ImVec2(c.segmentsLeft + column * (w + spacing), top + line * (ui::px(kRowHeight) + spacing)));
    const std::string id = rowId(row) + "_" + std::to_string(i);
    if (ui::toggleButton(titles[i], id, static_cast<int>(i) == selected, ImVec2(w, ui::px(kRowHeight))))
      chosen = static_cast<int>(i);
  }
  const float segmentsBottom = top + lines * (ui::px(kRowHeight) + spacing);
  ImGui::SetCursorPos(ImVec2(c.left, std::max(labelBottom, segmentsBottom) + ui::px(kRowStep - kRowHeight)));
  return alerts_.empty() ? chosen : -1;
}

void SettingsScreen::draw(int width, int height) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(height)));
  ImGui::SetNextWindowBgAlpha(1.0f);
  ImGui::Begin("###settings", nullptr, kScreenFlags);
  if (page_ == Page::None)
    drawFirstPage(width);
  else
    drawPage(width, height);
  ImGui::End();
  if (controller_.datePanelShown) drawDatePanel(width, height);
  if (!alerts_.empty()) drawAlert(width, height);
}

void SettingsScreen::drawFirstPage(int width) {
  ImGui::SetWindowFontScale(1.4f);
  ImGui::SetCursorPosY(ui::px(60));
  ui::textCentred(tr("setting"));
  ImGui::SetWindowFontScale(1.0f);
  if (focusFirst_) {
    ui::focusNext();
    focusFirst_ = false;
  }
  const float w = std::min(ui::px(420), width - 2 * ui::px(20));
  const float x = (width - w) / 2;
  const bool free = alerts_.empty();
  struct Entry {
    const char* key;
    Page page;
  } entries[] = {{"graphic and control", Page::Graphic},
                 {"control and start", Page::ControlAndStart},
                 {"season and extra", Page::SeasonAndExtra},
                 {"performances", Page::Performances}};
  int row = 0;
  for (const auto& e : entries) {
    if (wideButton(tr(e.key), e.key, x, ui::px(150 + 52.0f * row), w) && free) {
      page_ = e.page;
      focusFirst_ = true;
    }
    ++row;
  }
  if (wideButton(tr("reset"), "reset", x, ui::px(150 + 52.0f * row++), w) && free)
    show(controller_.resetButtonPressed());
  if (wideButton(tr("back"), "settingsback", x, ui::px(150 + 52.0f * row++), w) && free)
    controller_.backButtonPressed();
  if (wideButton(tr("performance test"), "perftest", x, ui::px(150 + 52.0f * row++), w) && free)
    controller_.performPerformanceTestButtonPressed();
}

void SettingsScreen::performanceTestResult(bool passed) {
  if (page_ == Page::None) page_ = Page::Graphic;
  show(controller_.performanceTestResult(passed, 0));
}

void SettingsScreen::drawPage(int width, int height) {
  auto& c = controller_;
  const PageColumns columns = pageColumns(width);
  ImGui::SetCursorPos(ImVec2(columns.left, ui::px(24)));
  if (focusFirst_) {
    ui::focusNext();
    focusFirst_ = false;
  }
  if (ui::button(tr("back"), "pageback") && alerts_.empty()) {
    page_ = Page::None;
    focusFirst_ = true;
    return;
  }
  ImGui::SetCursorPos(ImVec2(columns.left, ui::px(kFirstRowTop)));
  int row = 0;
  int s;
  switch (page_) {
    case Page::Graphic: {
      std::vector<std::string> km;
      for (int d = 0; d < settings::SettingViewController::kDistanceSegments; ++d) km.push_back(kLadderKilometres[d]);
      if ((s = segmentedRow(row++, width, fill("%@ (km)", tr("distance")), km, c.distanceSegment())) >= 0)
        show(c.distanceChanged(s));
      if ((s = segmentedRow(row++, width, tr("distance") + ": " + tr("fast mode"), c.fastModeTitles(),
                            c.fast_mode_add - 1)) >= 0)
        show(c.fastModeDistanceChanged(s));
      if ((s = segmentedRow(row++, width, tr("quality"), {"1", "2"}, c.qualitySegment())) >= 0) c.qualityChanged(s);
      if ((s = segmentedRow(row++, width, fill("%@ (deg)", tr("fov")), {"30", "45", "70", "90"}, c.fov - 1)) >= 0)
        c.fovChanged(s);
      if ((s = segmentedRow(row++, width, tr("light"), offOn(), c.light)) >= 0) c.lightChanged(s);
      if ((s = segmentedRow(row++, width, tr("field blur"), offOn(), c.fieldBlur)) >= 0) c.fieldBlurChanged(s);
      if ((s = segmentedRow(row++, width, tr("atmosphere"), offOn(), c.atmosphere)) >= 0) c.atmosphereChanged(s);
      if ((s = segmentedRow(row++, width, tr("grain"), offOn(), c.grain)) >= 0) c.grainChanged(s);
      if ((s = segmentedRow(row++, width, tr("big text"), offOn(), c.big_text)) >= 0) c.bigTextChanged(s);
      break;
    }
    case Page::ControlAndStart:
      if ((s = segmentedRow(row++, width, tr("mode"), {tr("vr mode"), tr("pause mode"), "AR"}, c.start_mode)) >= 0)
        show(c.startModeChanged(s));
      if ((s = segmentedRow(row++, width, tr("start render"), {tr("real"), tr("design"), tr("night design")},
                            c.start_render - 1)) >= 0)
        c.startRenderChanged(s);
      {
        // The start kinds in the order of "START_TARGET" 1 … 11.
        static const char* kinds[] = {"kind dynamic", "kind city", "kind city all", "kind peak",
                                      "kind user",    "kind pass", "kind star",     "kind constellation",
                                      "kind glacier", "kind lake", "kind building"};
        std::vector<std::string> titles;
        for (const char* k : kinds) titles.push_back(tr(k));
        if ((s = segmentedRow(row++, width, tr("start"), titles, c.start_target - 1)) >= 0) c.startTargetChanged(s);
      }
      if ((s = segmentedRow(row++, width, tr("target number"), {"6", "8", "10"}, c.target_number - 1)) >= 0)
        show(c.labelCountChanged(s));
      if ((s = segmentedRow(row++, width, tr("label layout"), {tr("label layout focus"), tr("label layout skyline")},
                            c.label_layout)) >= 0)
        c.labelLayoutChanged(s);
      break;
    case Page::SeasonAndExtra:
      if ((s = segmentedRow(row++, width, tr("winter"), {tr("season by date"), tr("winter"), tr("summer")},
                            c.winter)) >= 0)
        c.winterChanged(s);
      if ((s = segmentedRow(row++, width, tr("day light"), offOn(), c.dayLight)) >= 0) show(c.dayLightChanged(s));
      if ((s = segmentedRow(row++, width, tr("slope"), offOn(), c.slope)) >= 0) show(c.slopeChanged(s));
      if ((s = segmentedRow(row++, width, tr("day selection"), {tr("now"), tr("choose date")}, c.day_selection)) >= 0) {
        c.dateChanged(s);
        if (s == 1) std::snprintf(dateText_, sizeof dateText_, "%s", c.selectedDay == "-" ? "" : c.selectedDay.c_str());
      }
      ImGui::SetCursorPosX(columns.segmentsLeft);
      ui::text(c.daySelectedLabel);
      break;
    case Page::Performances:
      if ((s = segmentedRow(row++, width, tr("fps"), {"1", "2", "3", "4", "5"}, c.performances - 1)) >= 0)
        show(c.performancesChanged(s));
      ImGui::SetCursorPosX(columns.left);
      ui::textWrapped(tr("performances explain"), columns.labelWidth + columns.segmentsWidth);
      break;
    case Page::None:
      break;
  }
}

void SettingsScreen::drawDatePanel(int width, int height) {
  ui::beginDialog("###datepanel", 460, width, height);
  ui::text(tr("day selection"));
  ImGui::SetNextItemWidth(-1);
  const bool entered =
      ui::inputText("date", "YYYY-MM-DD HH:MM", dateText_, sizeof dateText_, ImGuiInputTextFlags_EnterReturnsTrue);
  const auto day = platform::parseCivilDateTime(dateText_);
  if (!day && dateText_[0]) ui::textWrapped(tr("date format"));
  if ((ui::button(tr("OK"), "dateok", ImVec2(std::max(ui::px(120), ui::buttonWidth(tr("OK"))), 0)) || entered) && day)
    controller_.daySelectedButtonPressed(*day);
  ImGui::SameLine();
  if (ui::button(tr("cancel"), "datecancel", ImVec2(std::max(ui::px(120), ui::buttonWidth(tr("cancel"))), 0)))
    controller_.datePanelShown = false;
  ui::endDialog();
}

void SettingsScreen::drawAlert(int width, int height) {
  const auto& alert = alerts_.front();
  ui::beginDialog("###settingalert", 540, width, height);
  ui::text(tr(alert.title));
  ImGui::Separator();
  ui::textWrapped(alert.messageIsText ? alert.message : tr(alert.message));
  if (alertFrame_ < 0) alertFrame_ = ImGui::GetFrameCount();
  const bool ok =
      ui::button(tr("OK"), "settingok", ImVec2(std::max(ui::px(120), ui::buttonWidth(tr("OK"))), 0)) ||
      (ImGui::GetFrameCount() > alertFrame_ && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false));
  bool cancel = false;
  if (alert.onCancel) {
    ImGui::SameLine();
    cancel = ui::button(tr("cancel"), "settingcancel", ImVec2(std::max(ui::px(120), ui::buttonWidth(tr("cancel"))), 0));
  }
  ui::endDialog();
  if (!ok && !cancel) return;
  auto done = std::move(alerts_.front());
  alerts_.pop_front();
  alertFrame_ = -1;
  if (ok && done.onOK) done.onOK();
  if (cancel && done.onCancel) done.onCancel();
}

}  // namespace app
