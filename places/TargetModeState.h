#pragma once
#include <functional>
#include <string>

namespace places {

// What the kind switch needs to know about the panorama at that moment.
struct TargetModeContext {
  bool planeGameMode = false;  // flight game
  bool gameMode = false;       // quiz running
  bool disableGesture = false;
  float saveFocusFOV = 0;  // the focus angle of terrain kinds
  int targetNumber = 1;    // Manager targetNumber
  // The place catalogue file of a kind (the settings' copies).
  std::function<std::string(int kind)> catalogue;
};

// The current place kind and everything that switches with it. The panorama controller owns one
// and applies the button look (images, tints, alphas) it describes.
class TargetModeState {
 public:
  // Switches the current kind (the neighbour arrays are not rebuilt). The catalogue path comes
  // from the shared Manager.
  void changeTargetMode(int kind, const TargetModeContext& context);

  int targetMode = -1;
  std::string targetModePath;  // left unchanged for the dynamic kind
  std::string targetMapImage;
  bool starMode = false, dynamicMode = false;
  float addedMyAltitude = 0, addedTargetAltitude = 0;
  float defaultFocusFOV = 0;
  int nbreTarget = 6;
  bool displayTarget = false;

  // Look of the controls for the kind.
  std::string modeButtonImage;      // selected image of the mode button
  std::string gameButtonIcon;       // icon code shown with the localized "game"
  int tintedKindButton = -1;        // the kind button with the "colorTintTransparent" background
  float constellationAlpha = 0;     // renderer's constellation lines
  bool starsButtonVisible = false;  // show/hide-stars button, selected when visible
  bool gameButtonEnabled = true;
  float gameButtonAlpha = 1;
};

// What pressing a kind button does.
struct KindButtonPlan {
  bool changeMode = true;          // changeTargetMode: with the kind
  bool restartPlaneOnly = false;   // flight game: only restartPlane:crash: (true, false)
  bool disabled = false;           // flight game: the button is disabled (alpha 0.5)
  bool rebuild = false;            // findNeighborsArrays: true sorting: true computeVisibility: true
  bool openDynamicDetail = false;  // displayTargetMoreInfo: −1
  int startTarget = 0;             // Manager changeStartTarget:
  std::string shownText;           // localization key for the action label
};
KindButtonPlan kindButtonPlan(int kind, bool planeGameMode);

}  // namespace places
