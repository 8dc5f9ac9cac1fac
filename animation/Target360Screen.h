#pragma once
// The screen furniture a camera flight switches: the bottom bar, the 360° view's overlay and its
// menu. The window's detail view implements it; the camera animations drive it. Pure interface.
#include <string>

namespace animation {

class Target360Screen {
 public:
  virtual ~Target360Screen() = default;
  // The 360° overlay with its name label; hides the panorama's own controls and the bottom bar.
  virtual void showTargetCamera360View(const std::string& nameLabel) = 0;
  virtual void showMenu360View() = 0;
  virtual void hideMenu360View() = 0;
  // Opens the information list of the 360° menu at once (the own position).
  virtual void showInformationList() = 0;
  // Leaves the 360° view: overlay and menu hidden, the panorama's controls back.
  virtual void hideTargetCamera360View() = 0;
  virtual void hideBottomBar() = 0;
  // The bottom bar of the screen centre (dynamic mode).
  virtual void showCentreBottomBar() = 0;
};

}  // namespace animation
