#include "app/window/LoadingScreenUi.h"

#include <imgui.h>

#include <cmath>

#include "platform/Math.h"

namespace app {

// Bright for a second, dim for a second: a change a second, so that a window waiting for the click
// draws two frames in two seconds rather than a fade's sixty a second.
float blinkAlpha(double seconds) { return std::fmod(seconds, 2.0) < 1.0 ? 1.0f : 0.35f; }

namespace {

// A wheel of eight spokes that turns a quarter turn per second.
void drawWheel(ImDrawList* list, ImVec2 centre, float radius, double seconds) {
  const float angle = static_cast<float>(std::fmod(seconds, 4.0) * math::kPi / 2);
  for (int i = 0; i < 8; ++i) {
    const float a = angle + static_cast<float>(i * math::kPi / 4);
    const ImVec2 inner(centre.x + std::cos(a) * radius * 0.45f, centre.y + std::sin(a) * radius * 0.45f);
    const ImVec2 outer(centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius);
    const int alpha = 90 + i * 20;
    list->AddLine(inner, outer, IM_COL32(235, 240, 255, alpha), 4.0f);
  }
  list->AddCircle(centre, radius * 1.08f, IM_COL32(235, 240, 255, 120), 48, 1.5f);
}

void centredText(const char* text, float alpha = 1.0f) {
  const float width = ImGui::CalcTextSize(text).x;
  ImGui::SetCursorPosX((ImGui::GetWindowWidth() - width) / 2);
  ImGui::TextColored(ImVec4(1, 1, 1, alpha), "%s", text);
}

}  // namespace

bool drawLoadingScreen(const engine::LoadingScreen& screen, double seconds, bool turning) {
  if (screen.hidden) return false;
  const ImGuiIO& io = ImGui::GetIO();
  const ImVec2 size = io.DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(size.x * 0.2f, size.y * 0.12f));
  ImGui::SetNextWindowSize(ImVec2(size.x * 0.6f, size.y * 0.76f));
  ImGui::SetNextWindowBgAlpha(0.72f);
  ImGui::Begin("loading", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  ImGui::SetWindowFontScale(1.5f);
  ImGui::Spacing();
  const float alpha = screen.clickToStartBlinking ? blinkAlpha(seconds) : 1.0f;
  centredText(screen.loadingLabel.c_str(), alpha);
  ImGui::SetWindowFontScale(1.2f);
  ImGui::Spacing();
  if (screen.wheelVisible) {
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const float radius = 26;
    drawWheel(ImGui::GetWindowDrawList(), ImVec2(pos.x + ImGui::GetWindowWidth() / 2, pos.y + radius + 4), radius,
              turning ? seconds : 0.0);
    ImGui::Dummy(ImVec2(0, 2 * radius + 12));
  }
  if (screen.statusVisible && !screen.statusLabel.empty()) centredText(screen.statusLabel.c_str());
  if (!screen.memoryLabel.empty()) centredText(screen.memoryLabel.c_str(), 0.7f);
  if (screen.memoryWarningVisible) centredText("memory warning");
  ImGui::Separator();
  ImGui::SetWindowFontScale(1.0f);
  if (screen.valuesVisible && ImGui::BeginTable("facts", 2)) {
    for (const auto& [label, value] : screen.values) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ImGui::TextColored(ImVec4(0.7f, 0.8f, 1.0f, 1), "%s", label.c_str());
      ImGui::TableSetColumnIndex(1);
      ImGui::TextUnformatted(value.c_str());
    }
    ImGui::EndTable();
  }
  ImGui::Separator();
  ImGui::TextWrapped("%s", screen.hint.c_str());
  const bool clicked = ImGui::Button("  ?  ");
  ImGui::End();
  return clicked;
}

void drawKeyHelp(const char* timeText, const char* modeText) {
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(10, size.y - 10), 0, ImVec2(0, 1));
  ImGui::SetNextWindowBgAlpha(0.35f);
  ImGui::Begin("help", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::Text("%s   %s", timeText, modeText);
  ImGui::TextDisabled(
      "drag / arrows: turn   wheel, Ctrl+drag, +/-: zoom   PgUp/PgDn: altitude   [ ]: time   "
      "W: walk   m: render mode   l: labels (fan or skyline)   Esc: quit");
  ImGui::End();
}

}  // namespace app
