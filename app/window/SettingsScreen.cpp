#include "app/window/SettingsScreen.h"

#include <imgui.h>

#include <cstdio>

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
  return ImGui::Button((label + "###" + id).c_str(), ImVec2(w, 44));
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

int SettingsScreen::segmentedRow(int row, int width, const std::string& label, const std::vector<std::string>& titles,
                                 int selected) {
  const float y = kFirstRowTop + row * kRowStep;
  const float left = width / 2.0f + kSegmentsLeft;
  ImGui::SetCursorPos(ImVec2(left - 300, y + 10));
  ImGui::TextUnformatted(label.c_str());
  const float w = kSegmentsWidth / titles.size();
  int chosen = -1;
  for (size_t i = 0; i < titles.size(); ++i) {
    ImGui::SetCursorPos(ImVec2(left + i * w, y));
    const bool on = static_cast<int>(i) == selected;
    if (on) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
    const std::string id = titles[i] + "###" + label + std::to_string(i);
    if (ImGui::Button(id.c_str(), ImVec2(w - 4, kRowHeight))) chosen = static_cast<int>(i);
    if (on) ImGui::PopStyleColor();
  }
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
  const std::string title = tr("setting");
  ImGui::SetCursorPos(ImVec2((width - ImGui::CalcTextSize(title.c_str()).x) / 2, 60));
  ImGui::TextUnformatted(title.c_str());
  ImGui::SetWindowFontScale(1.0f);
  const float x = (width - 420.0f) / 2;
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
    if (wideButton(tr(e.key), e.key, x, 150 + 52.0f * row, 420) && free) page_ = e.page;
    ++row;
  }
  if (wideButton(tr("reset"), "reset", x, 150 + 52.0f * row++, 420) && free) show(controller_.resetButtonPressed());
  if (wideButton(tr("back"), "settingsback", x, 150 + 52.0f * row++, 420) && free) controller_.backButtonPressed();
  if (wideButton(tr("performance test"), "perftest", x, 150 + 52.0f * row++, 420) && free)
    controller_.performPerformanceTestButtonPressed();
}

void SettingsScreen::performanceTestResult(bool passed) {
  if (page_ == Page::None) page_ = Page::Graphic;
  show(controller_.performanceTestResult(passed, 0));
}

void SettingsScreen::drawPage(int width, int height) {
  auto& c = controller_;
  const float x = (width - 420.0f) / 2;
  if (wideButton(tr("back"), "pageback", x, height - 70.0f, 420) && alerts_.empty()) {
    page_ = Page::None;
    return;
  }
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
      ImGui::SetCursorPos(ImVec2(width / 2.0f + kSegmentsLeft, kFirstRowTop + row * kRowStep));
      ImGui::TextUnformatted(c.daySelectedLabel.c_str());
      break;
    case Page::Performances:
      if ((s = segmentedRow(row++, width, tr("fps"), {"1", "2", "3", "4", "5"}, c.performances - 1)) >= 0)
        show(c.performancesChanged(s));
      ImGui::SetCursorPos(ImVec2(width / 2.0f - 400, kFirstRowTop + row * kRowStep));
      ImGui::PushTextWrapPos(width / 2.0f + 400);
      ImGui::TextUnformatted(tr("performances explain").c_str());
      ImGui::PopTextWrapPos();
      break;
    case Page::None:
      break;
  }
}

void SettingsScreen::drawDatePanel(int width, int height) {
  ImGui::SetNextWindowPos(ImVec2(width / 2.0f, height / 2.0f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(420, 0));
  ImGui::Begin("###datepanel", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::TextUnformatted(tr("day selection").c_str());
  ImGui::SetNextItemWidth(400);
  const bool entered = ImGui::InputTextWithHint("###date", "YYYY-MM-DD HH:MM", dateText_, sizeof dateText_,
                                                ImGuiInputTextFlags_EnterReturnsTrue);
  const auto day = platform::parseCivilDateTime(dateText_);
  if (!day && dateText_[0]) ImGui::TextUnformatted(tr("date format").c_str());
  if ((ImGui::Button((tr("OK") + "###dateok").c_str(), ImVec2(120, 0)) || entered) && day)
    controller_.daySelectedButtonPressed(*day);
  ImGui::SameLine();
  if (ImGui::Button((tr("cancel") + "###datecancel").c_str(), ImVec2(120, 0))) controller_.datePanelShown = false;
  ImGui::End();
}

void SettingsScreen::drawAlert(int width, int height) {
  const auto& alert = alerts_.front();
  ImGui::SetNextWindowPos(ImVec2(width / 2.0f, height / 2.0f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(520, 0));
  ImGui::SetNextWindowFocus();
  ImGui::Begin("###settingalert", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::TextUnformatted(tr(alert.title).c_str());
  ImGui::Separator();
  ImGui::PushTextWrapPos(500);
  ImGui::TextUnformatted((alert.messageIsText ? alert.message : tr(alert.message)).c_str());
  ImGui::PopTextWrapPos();
  if (alertFrame_ < 0) alertFrame_ = ImGui::GetFrameCount();
  const bool ok =
      ImGui::Button((tr("OK") + "###settingok").c_str(), ImVec2(120, 0)) ||
      (ImGui::GetFrameCount() > alertFrame_ && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false));
  bool cancel = false;
  if (alert.onCancel) {
    ImGui::SameLine();
    cancel = ImGui::Button((tr("cancel") + "###settingcancel").c_str(), ImVec2(120, 0));
  }
  ImGui::End();
  if (!ok && !cancel) return;
  auto done = std::move(alerts_.front());
  alerts_.pop_front();
  alertFrame_ = -1;
  if (ok && done.onOK) done.onOK();
  if (cancel && done.onCancel) done.onCancel();
}

}  // namespace app
