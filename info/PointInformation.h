#pragma once
// What lies in a viewing direction: the ray over the height field from the observer, the first
// terrain hit (distance, latitude and longitude), ascent, descent and slope on the way, walking
// time, the temperature difference, and the information rows of the detail view. UI-free.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "terrain/TerrainQueries.h"

namespace info {

// The ray of a viewing direction in height-field steps (one of the two steps is ±1) and the rise
// of the ray in metres per step along the unit axis.
struct RaySetup {
  float pixelStepX = 0, pixelStepY = 0;
  float incX = 0, incY = 0;
};

// Ray of the direction `yaw` (radians clockwise from north) and `roll` (radians from straight
// down, π/2 horizontal) over pixels of `distXPixel` × `distYPixel` metres.
RaySetup computeRaySetup(float yaw, float roll, float distXPixel, float distYPixel);

// "h:mm" of a walk of `distance` metres at `speedKmh`; "" when the speed gives no finite time.
std::string walkingTimeText(float distance, float speedKmh);
// Temperature change from one altitude to another (0.6 °C per 100 m): "+%.1f°" or "%.1f°".
std::string temperatureChangeText(float fromAltitude, float toAltitude);

// One row of the information list.
struct InfoRow {
  std::string key;    // title key of the localisation table ("distance target", "uphill", …)
  std::string title;  // its localised text
  std::string value;
};

// The day, sun and moon figures the rows show, for the point described.
struct SkyFacts {
  float sunAzimut = 0, sunElevation = 0;  // degrees
  std::string sunUpTime, sunDownTime, sunTotalTime;
  std::string moonPhase;
  float moonAzimut = 0, moonElevation = 0;  // degrees
  std::string userSharedNumber;
};

// What the rows describe besides the ray: the kind shown, the label (for sky kinds) or point.
struct MoreInfoInput {
  int targetMode = 0;  // place kind: 3 star, 4 constellation, others terrain
  // Sky kinds: the label's distance (light-years; 0 for planets), azimuth and angle from straight
  // down (radians).
  float labelDistance = 0, labelAzimuth = 0, labelVertAngle = 0;
  bool myPositionMode = false;
  float visibilityDistance = 0;
  float openingAltitude = 0;  // the observer's altitude at the opening position, metres
  float detail_latitude = 0, detail_longitude = 0, detail_altitude = 0, detail_azimut = 0;  // azimuth in degrees
  // Day-light figures for a position (sun up, down, day length); may be empty.
  std::function<void(float latitude, float longitude, SkyFacts& facts)> computeIlluminationDay;
  SkyFacts sky;
};

// The point information of one panorama, over its height field.
class PointInformation {
 public:
  PointInformation(terrain::TerrainQueries& queries, float distXPixel, float distYPixel);

  // Ray set-up for the direction (the screen centre's, or a tapped one).
  void computeCenterScreenInformation(float yaw, float roll);
  // Metres to the first terrain hit of the ray, −1 when it meets none.
  float findDistanceClicked();
  // Latitude and longitude where the ray meets the terrain (or leaves the height field).
  std::array<float, 2> findLatLongClicked();
  // Ascent (≥ 0), descent (≤ 0) in metres along the ground to the hit, slope at the hit in percent.
  std::array<float, 3> findDenivPosNegAndSlopeClicked();
  // Sets `walkingTime` for a walk of `distance` metres along the ray.
  void computeWalkingTimeClicked(float distance);
  // Sets `temperatureChange`.
  void computeTTChangeFromAlt(float fromAltitude, float toAltitude);
  // The rows for the point or label described; also sets `detail_distance`. Empty when the ray
  // met no terrain (terrain kinds).
  std::vector<InfoRow> computeMoreInfoInformationValue(const MoreInfoInput& input);
  // "My position": the rows of the ground under the observer, measured along a ray almost
  // straight down (yaw and roll 0.005 rad); the caller's view direction is left as it was.
  std::vector<InfoRow> currentPositionInformation(MoreInfoInput input);

  const RaySetup& ray() const { return ray_; }
  float distXPixel, distYPixel;
  float distanceToTarget = -1;
  std::array<float, 2> latLongClicked{0, 0};
  float detail_distance = 0;
  std::string walkingTime, temperatureChange;

 private:
  terrain::TerrainQueries& queries_;
  RaySetup ray_;
};

}  // namespace info
