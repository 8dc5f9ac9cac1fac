// One place: its full record, the highest peak nearby, the place in focus and the move to it.
#include <cmath>
#include <cstdio>
#include <tuple>

#include "places/CatalogueRecord.h"
#include "places/NeighborSelection.h"
#include "places/PlaceKinds.h"
#include "terrain/Distance.h"

namespace places {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

void NeighborSelection::loadDetail(const std::string& record, int index) {
  const int kind = mode.targetMode;
  if (isSkyKind(kind)) {
    SkyRecord r = parseSkyRecord(record);
    detail_name = r.name;
    detail_ra_h = r.raHours;
    detail_ra_m = r.raMinutes;
    detail_dec_h = r.decDegrees;
    detail_dec_m = r.decMinutes;
    detail_appa = r.magnitude;
    detail_distance = static_cast<float>(r.distance);
    detail_size = 0;
  } else if (kind == kUser) {
    UserPlaceRecord r = parseUserPlaceRecord(record);
    detail_name = r.name;
    detail_description = r.description;
    detail_latitude = r.latitude;
    detail_longitude = r.longitude;
    detail_size = 0;
    detail_altitude = map_.returnElevation(r.latitude, r.longitude);
  } else {
    PlaceRecord r = parsePlaceRecord(record);
    detail_name = r.name;
    detail_latitude = r.latitude;
    detail_longitude = r.longitude;
    detail_size = r.size;
    detail_altitude = map_.returnElevation(r.latitude, r.longitude);
  }
  detail_index = index;
}

void NeighborSelection::loadPlanetDetail(int index) {
  const auto lines = planetLines();
  const int entry = -index - 1;
  if (entry < 0 || entry >= static_cast<int>(lines.size())) return;
  loadDetail(lines[static_cast<size_t>(entry)], index);
}

void NeighborSelection::getInfoTargetInIndex(int index) {
  if (isSkyKind(mode.targetMode) && index < 0) return loadPlanetDetail(index);
  CatalogueFile file(mode.targetModePath);
  if (!file.isOpen()) return catalogueError();
  std::string record;
  for (int line = 1; file.next(record); ++line) {
    if (line == index) return loadDetail(record, index);
  }
}

std::string NeighborSelection::findUpperTargetNeighboor() {
  // Every candidate's full record comes from one read of the catalogue, made at the first one.
  std::vector<std::string> records;
  bool read = false;
  float best = 0;
  bool found = false;
  std::string bestName;
  for (int i = 0; i < arrayLength; ++i) {
    const auto s = static_cast<size_t>(i);
    if (neighbor_nameArray[s].find('[') != std::string::npos) continue;
    if (!(neighbor_distanceArray[s] < view.visibilityDistance)) continue;
    if (!read) {
      CatalogueFile file(mode.targetModePath);
      if (!file.isOpen()) {
        catalogueError();
        return {};
      }
      std::string record;
      while (file.next(record)) records.push_back(record);
      read = true;
    }
    const int index = neighbor_indexArray[s];
    if (index < 1 || index > static_cast<int>(records.size())) continue;
    loadDetail(records[static_cast<size_t>(index - 1)], index);
    if (detail_altitude > best) {
      best = detail_altitude;
      bestName = detail_name;
      found = true;
    }
  }
  if (!found) return {};
  char text[512];
  std::snprintf(text, sizeof text, "%s (%.0f m)", bestName.c_str(), best);
  return text;
}

void NeighborSelection::computeSearchTarget() {
  map_.setMyAltitude(view.my_altitude);
  if (isSkyKind(mode.targetMode)) {
    float elevation = 0, azimuth = 0;
    if (hooks.findAltitudeAndAzimut)
      std::tie(elevation, azimuth) =
          hooks.findAltitudeAndAzimut(static_cast<float>(detail_ra_h), static_cast<float>(detail_ra_m),
                                      static_cast<float>(detail_dec_h), static_cast<float>(detail_dec_m));
    detail_vertAngle = static_cast<float>((elevation + 90.0) * kPi / 180.0);
    detail_horizAngle = static_cast<float>(azimuth * kPi / 180.0);
    detail_altitude = elevation;
    detail_visibility = detail_vertAngle >= static_cast<float>(kPi / 2) ? 1.0f : 0.5f;
  } else {
    Geometry g = terrainGeometry(detail_latitude, detail_longitude, detail_altitude);
    detail_distance = g.distance;
    detail_horizAngle = g.azimuth;
    detail_vertAngle = g.vertAngle;
    // A hidden searched place is drawn faint rather than not at all.
    const bool wasZero = map_.notVisibleAlpha() == 0;
    if (wasZero) map_.setNotVisibleAlpha(0.4f);
    detail_visibility = detail_distance < view.visibilityDistance
                            ? queries_.computeVisibilityWithTargetLat(detail_latitude, detail_longitude,
                                                                      mode.addedMyAltitude, mode.addedTargetAltitude)
                            : 0.8f;
    if (wasZero) map_.setNotVisibleAlpha(0);
  }
  allocateTargets();
  target_name[0] = detail_name;
  target_size[0] = detail_size;
  target_dist[0] = detail_distance;
  target_angle[0] = detail_horizAngle;
  target_vert_angle[0] = detail_vertAngle;
  target_visibility[0] = detail_visibility;
  target_index[0] = detail_index;
}

TargetMove NeighborSelection::defineTargetPosition() {
  TargetMove move;
  move.newAltitude = map_.returnElevation(detail_latitude, detail_longitude) + 10;
  const float* en = map_.returnPixelValue(detail_latitude, detail_longitude, view.distXPixel, view.distYPixel);
  move.east = en[0];
  move.north = en[1];
  view.my_latitude = detail_latitude;
  view.my_longitude = detail_longitude;
  view.my_altitude = move.newAltitude;
  map_.setMyAltitude(move.newAltitude);
  map_.updatePositionWithLatitude(detail_latitude, detail_longitude);
  move.elevationHandle = 1 - move.newAltitude / 15000;
  move.leftSearchMode = view.searchMode;
  view.searchMode = false;
  return move;
}

}  // namespace places
