#pragma once
#include <string>

namespace places {

// Place kinds (`targetMode`).
enum TargetMode : int {
  kCity = 0,
  kCityAll = 1,
  kPeak = 2,
  kStar = 3,
  kConstellation = 4,
  kUser = 5,
  kPass = 6,
  kGlacier = 7,
  kSee = 8,  // lakes
  kDynamic = 9,
  kBuilding = 10,
};

// What belongs to one kind: its catalogue key, map image name, selected mode-button image,
// game-button icon code, the start-target number stored in the settings when the user picks it,
// and the localization key of the text shown then.
struct PlaceKind {
  int mode;
  const char* catalogueKey;  // nullptr: no catalogue (dynamic)
  const char* mapImage;      // nullptr: `targetMapImage` unchanged (sky kinds)
  const char* selectedImage;
  const char* gameIcon;
  int startTarget;
  const char* shownText;
};

// The kind of a mode 0 … 10, or nullptr.
const PlaceKind* placeKind(int mode);
inline bool isSkyKind(int mode) { return mode == kStar || mode == kConstellation; }

// The localized text shown briefly when the user picks the kind ("" for an unknown kind).
std::string localizedKindText(int mode);
// The localized word shown with the game icon on the game button.
std::string localizedGameTitle();

// Kind named on the command line ("peak", "city-all", …), or −1.
int placeKindFromName(const char* name);

}  // namespace places
