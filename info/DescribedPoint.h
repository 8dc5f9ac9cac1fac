#pragma once
// The point the bottom bar describes (a tapped label, the screen centre or the own position) and
// the direction it was tapped in: what the detail view shows and what a camera flight goes to.
#include <string>

namespace info {

inline constexpr int kDescribedCentre = -1;       // moreInfoTargetIndex of the screen centre
inline constexpr int kDescribedOwnPosition = -2;  // moreInfoTargetIndex of the own position

struct DescribedPoint {
  int moreInfoTargetIndex = kDescribedCentre;  // label index, or one of the two values above
  std::string detail_name, detail_description;
  float detail_latitude = -1, detail_longitude = -1;  // degrees; −1 when unknown
  float detail_altitude = 0;                          // terrain height at the point, metres
  float detail_azimut = 0;                            // degrees clockwise from north
  float distanceToTarget = -1;                        // metres along the view ray, −1 none
  float targetClickYaw = 0, targetClickRoll = 0;      // the tapped direction, radians
  bool myPositionMode = false;
  bool starMode = false;  // a star, planet or constellation label
  std::string title;      // the bottom bar's text
  bool canVisit = false;  // the title carries the visit icon and the point is not hidden
};

}  // namespace info
