#include "pickers/PanoramaNavigation.h"

#include <algorithm>
#include <cmath>

#include "places/PlaceKinds.h"
#include "platform/Math.h"

namespace pickers {

namespace {
// The map's window of places is this many times the view's.
constexpr float kMapFocusWidening = 3;
}  // namespace

bool searchButtonActs(const PanoramaModes& modes) {
  return !modes.gesturesDisabled && !modes.dynamicMode && !modes.quiz;
}

bool mapButtonActs(const PanoramaModes& modes) { return searchButtonActs(modes) && !modes.skyKind; }

float headingTowards(float east, float north) {
  const float length = std::sqrt(east * east + north * north);
  if (length == 0) return 0;
  float heading = std::acos(std::clamp(north / length, -1.0f, 1.0f));
  if (east <= 0) heading = -heading;
  if (heading < 0) heading += math::kTwoPiF;
  if (heading >= math::kTwoPiF) heading -= math::kTwoPiF;
  return heading;
}

float mapFocusFov(float distance, float visibilityDistance, float defaultFocusFov, int kind) {
  const float d = distance / (1.04f * visibilityDistance);
  float fov = (1 - d * d) * defaultFocusFov * kMapFocusWidening;
  if (kind == places::kUser)
    fov *= 1.5f;
  else if (kind == places::kCityAll)
    fov *= 0.6f;
  return fov;
}

int mapLabelOffset(const std::vector<float>& headingDistances, float distance, int labelCount) {
  const auto farther =
      std::find_if(headingDistances.begin(), headingDistances.end(), [distance](float d) { return d > distance; });
  const int first = static_cast<int>(farther - headingDistances.begin());
  return std::max(0, first - labelCount / 2);
}

std::vector<MapMarker> panoramaMapMarkers(
    std::pair<double, double> centre, std::pair<double, double> me, const std::vector<LabelRecordSummary>& records,
    bool onlyFirst, const std::function<std::optional<std::pair<double, double>>(int)>& positionOf) {
  std::vector<MapMarker> markers;
  markers.push_back({"Center", kCentreMarkerIndex, "", centre.first, centre.second});
  markers.push_back({"Me", kMeMarkerIndex, "me", me.first, me.second});
  const size_t count = onlyFirst ? std::min<size_t>(records.size(), 1) : records.size();
  for (size_t i = 0; i < count; ++i) {
    const auto& r = records[i];
    if (!(r.visibility > 0) || r.name.empty()) continue;
    const auto position = positionOf ? positionOf(r.index) : std::nullopt;
    if (!position) continue;
    markers.push_back({r.name, r.index, "circle", position->first, position->second});
  }
  return markers;
}

}  // namespace pickers
