#pragma once
// The window's plain 360° screen: what the camera flights switch, kept as state the window draws
// (the name label and a back button) and the JSON state reports. The detail view takes its place
// once it offers the full bottom bar and 360° menu.
#include <string>

#include "animation/Target360Screen.h"

namespace app {

class Basic360Screen : public animation::Target360Screen {
 public:
  void showTargetCamera360View(const std::string& nameLabel) override {
    shown = true;
    bottomBarShown = false;
    name = nameLabel;
  }
  void showMenu360View() override { menuShown = true; }
  void hideMenu360View() override { menuShown = false; }
  void showInformationList() override { informationList = true; }
  void hideTargetCamera360View() override {
    shown = informationList = false;
    name.clear();
  }
  void hideBottomBar() override { bottomBarShown = false; }
  void showCentreBottomBar() override { bottomBarShown = true; }

  bool shown = false, menuShown = false, informationList = false, bottomBarShown = false;
  std::string name;
};

// Draws the 360° view's name label and back button (Dear ImGui); true when back was pressed.
bool drawBasic360Screen(const Basic360Screen& screen, float screenWidth);

}  // namespace app
