#include "app/window/ViewControlUi.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "platform/Localization.h"
#include "platform/Math.h"

namespace app {

namespace {
constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;

void strip(ImDrawList* list, float x0, float width, float height, float handle, const char* label) {
  const float top = height * 0.15f, bottom = height * 0.85f;
  list->AddRectFilled(ImVec2(x0 + width * 0.3f, top), ImVec2(x0 + width * 0.7f, bottom), IM_COL32(255, 255, 255, 40),
                      6);
  const float y = top + std::clamp(handle, 0.0f, 1.0f) * (bottom - top);
  list->AddCircleFilled(ImVec2(x0 + width / 2, y), width * 0.28f, IM_COL32(255, 255, 255, 150));
  const ImVec2 size = ImGui::CalcTextSize(label);
  list->AddText(ImVec2(x0 + (width - size.x) / 2, bottom + 6), IM_COL32(255, 255, 255, 200), label);
}

void compassRose(ImDrawList* list, ImVec2 centre, float radius, float rotation) {
  list->AddCircleFilled(centre, radius, IM_COL32(0, 0, 0, 90));
  list->AddCircle(centre, radius, IM_COL32(255, 255, 255, 160), 0, 1.5f);
  // Rotated by the compass rotation about the screen normal (y down on screen).
  auto at = [&](float angle, float r) {
    return ImVec2(centre.x + r * std::sin(angle + rotation), centre.y - r * std::cos(angle + rotation));
  };
  const float pi = math::kPiF;
  list->AddTriangleFilled(at(0, radius * 0.85f), at(pi / 2, radius * 0.18f), at(-pi / 2, radius * 0.18f),
                          IM_COL32(230, 60, 50, 230));
  list->AddTriangleFilled(at(pi, radius * 0.85f), at(pi / 2, radius * 0.18f), at(-pi / 2, radius * 0.18f),
                          IM_COL32(240, 240, 240, 200));
  const ImVec2 n = at(0, radius * 1.25f);
  const ImVec2 size = ImGui::CalcTextSize("N");
  list->AddText(ImVec2(n.x - size.x / 2, n.y - size.y / 2), IM_COL32(255, 255, 255, 230), "N");
}
}  // namespace

float actionLabelAlpha(double age) {
  if (age < 0) return 0;
  if (age < 0.15) return static_cast<float>(age / 0.15);
  if (age < 2.0) return 1;
  if (age < 2.15) return static_cast<float>(1 - (age - 2.0) / 0.15);
  return 0;
}

ViewControlUiResult drawViewControls(const ViewControlUiInput& in) {
  ViewControlUiResult out;
  if (!in.control) return out;
  const auto& c = *in.control;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImDrawList* list = ImGui::GetBackgroundDrawList();

  if (!c.calibrateMode) {
    // Altitude handle: 0 at the top (15000 m) … 1 at the bottom.
    strip(list, 0, c.stripWidth, display.y, 1 - c.my_altitude / 15000.0f,
          platform::format("%.0fm", c.my_altitude - c.addedAltitudeViewElevation).c_str());
    // Time of day: later times higher up.
    strip(list, display.x - c.stripWidth, c.stripWidth, display.y, 1 - (c.fogMode ? c.fogAltitude : c.lighting),
          in.timeText.c_str());
    compassRose(list, ImVec2(display.x - c.stripWidth - 50, 60), 32, c.compassRotation());
  }

  // Mode buttons, top left between the strips.
  ImGui::SetNextWindowPos(ImVec2(c.stripWidth + 10, 10));
  ImGui::SetNextWindowBgAlpha(0.35f);
  ImGui::Begin("modes", nullptr, kPanelFlags);
  ImGui::BeginDisabled(!in.motionAvailable);
  const bool sensorSelected = !c.pauseMode;
  if (sensorSelected) ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.2f, 0.5f, 0.9f, 1));
  if (ImGui::Button(platform::tr("sensor").c_str())) out.sensorPressed = true;
  if (sensorSelected) ImGui::PopStyleColor();
  ImGui::EndDisabled();
  ImGui::SameLine();
  const bool touchSelected = c.pauseMode;
  if (touchSelected) ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.2f, 0.5f, 0.9f, 1));
  if (ImGui::Button(platform::tr("touch").c_str())) out.touchPressed = true;
  if (touchSelected) ImGui::PopStyleColor();
  // Finding a place: search by name (selected in search mode) and the map.
  ImGui::SameLine();
  if (in.searchMode) ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.2f, 0.5f, 0.9f, 1));
  if (ImGui::Button((platform::tr("search") + "###searchbutton").c_str())) out.searchPressed = true;
  if (in.searchMode) ImGui::PopStyleColor();
  ImGui::SameLine();
  if (ImGui::Button((platform::tr("map") + "###mapbutton").c_str())) out.mapPressed = true;
  // The label layout: selected while the labels stand as a skyline.
  ImGui::SameLine();
  if (in.skylineLabels) ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.2f, 0.5f, 0.9f, 1));
  if (ImGui::Button((platform::tr("label layout skyline") + "###skylinebutton").c_str())) out.labelLayoutPressed = true;
  if (in.skylineLabels) ImGui::PopStyleColor();
  if (!in.motionAvailable) ImGui::TextDisabled("%s", platform::tr("no motion sensor").c_str());
  ImGui::End();

  if (c.calibrateMode) {
    ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y - 20), 0, ImVec2(0.5f, 1));
    ImGui::SetNextWindowBgAlpha(0.6f);
    ImGui::Begin("calibration", nullptr, kPanelFlags);
    ImGui::TextWrapped("%s", platform::tr(c.manualCalibrateMode ? "manual calibration" : "calibration").c_str());
    if (ImGui::Button(platform::tr("OK").c_str())) out.calibrateOK = true;
    ImGui::SameLine();
    if (ImGui::Button(platform::tr("back").c_str())) out.calibrateBack = true;
    ImGui::End();
  }

  const float alpha = actionLabelAlpha(in.actionAge);
  if (alpha > 0 && !in.actionText.empty()) {
    const ImVec2 size = ImGui::CalcTextSize(in.actionText.c_str());
    const ImVec2 at(display.x / 2 - size.x / 2, display.y * 0.18f);
    const auto a = static_cast<int>(alpha * 255);
    list->AddRectFilled(ImVec2(at.x - 10, at.y - 6), ImVec2(at.x + size.x + 10, at.y + size.y + 6),
                        IM_COL32(0, 0, 0, a / 2), 6);
    list->AddText(at, IM_COL32(255, 255, 255, a), in.actionText.c_str());
  }
  return out;
}

}  // namespace app
