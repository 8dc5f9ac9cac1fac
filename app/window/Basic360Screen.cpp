#include "app/window/Basic360Screen.h"

#include <imgui.h>

#include "platform/Localization.h"

namespace app {

bool drawBasic360Screen(const Basic360Screen& screen, float screenWidth) {
  if (!screen.shown) return false;
  ImGui::SetNextWindowPos(ImVec2(screenWidth / 2, 12), ImGuiCond_Always, ImVec2(0.5f, 0));
  ImGui::Begin("##360", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings);
  ImGui::TextUnformatted(screen.name.c_str());
  ImGui::SameLine();
  const bool back = ImGui::Button(platform::tr("back").c_str());
  ImGui::End();
  return back;
}

}  // namespace app
