#pragma once
// The bottom bar of the detail view: which point it describes (a tapped label, the screen centre or
// the own position), the title it shows, and whether tapping it may fly to the point. UI-free.
#include <functional>
#include <string>

#include "info/DescribedPoint.h"
#include "info/PointInformation.h"
#include "terrain/HeightMap.h"

namespace info {

// The button factory joins an icon code and a text with three spaces; "G" marks a visitable point.
inline constexpr const char* kVisitIcon = "G";
std::string titleWithIcon(const std::string& icon, const std::string& text);

// What the bottom bar reads of a tapped label: the label record and the place record behind it.
struct LabelFacts {
  enum class Kind { kPlace, kUserPlace, kStar, kConstellation };  // kStar: stars and planets
  Kind kind = Kind::kPlace;
  std::string name, description;
  float distance = 0;                   // the label's distance: metres, light-years for stars (0 for planets)
  float azimuth = 0;                    // radians clockwise from north
  float vertAngle = 0;                  // radians from straight down (π/2 horizontal)
  float visibility = 1;                 // above 0.6 the place is seen
  float latitude = -1, longitude = -1;  // the place's position (terrain kinds)
  float altitude = 0;                   // terrain height at the place, metres
};

// Fills the described point of the bottom bar, measuring over the panorama's height field.
class DetailView {
 public:
  using Translate = std::function<std::string(const std::string&)>;
  DetailView(PointInformation& point, terrain::HeightMap& map);
  // Localised texts ("my position", "hidden", "user no description"); the catalogues by default.
  void setTranslate(Translate tr) { tr_ = std::move(tr); }

  // The own position: the observer's position and the ground height there; the tapped direction is
  // the one almost straight down (0.005 rad) that the 360° view of the own position uses.
  DescribedPoint displayOwnPosition(float latitude, float longitude);
  // The screen centre for the view direction (`yaw` clockwise from north, `roll` from straight
  // down): the terrain hit of the ray. `focusTitle` is the focus logic's text for the centre (when
  // empty: position, altitude, distance and azimuth of the hit); it gets the visit icon when the
  // ray meets terrain.
  DescribedPoint displayCentre(float yaw, float roll, const std::string& focusTitle);
  // A label at `index`: the ray along the label's direction, lowered by 0.1° steps until it meets
  // terrain no farther than the place, gives the distance shown.
  DescribedPoint displayLabel(int index, const LabelFacts& label);

 private:
  std::string tr(const std::string& key) const;
  PointInformation& point_;
  terrain::HeightMap& map_;
  Translate tr_;
};

// The bar's tap opens the 360° view only when its title holds the visit icon ("G ") and not the
// localised "hidden".
bool bottomViewMoreInfoViewButtonPressed(const std::string& title, const std::string& localizedHidden);

// One ray-lowering step, radians (0.1°).
inline constexpr float kRayLoweringStep = 0.0017453292f;

}  // namespace info
