#pragma once
// Search and the map used inside an open panorama to find a place rather than to choose a new
// observer position: when their buttons may act, the view direction towards a point picked on the
// map, the width of the window of places gathered around that direction, where the labels start
// in it, and the markers the map shows. UI-free.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pickers {

// The panorama's modes that block the buttons.
struct PanoramaModes {
  bool gesturesDisabled = false;
  bool dynamicMode = false;  // the dynamic place kind: no places to find
  bool quiz = false;
  bool skyKind = false;  // stars or constellations
};

// The search button acts unless gestures are disabled, in dynamic mode or in the quiz.
bool searchButtonActs(const PanoramaModes& modes);
// The map button: as search, and never for the sky kinds.
bool mapButtonActs(const PanoramaModes& modes);

// Heading (radians clockwise from north, in [0, 2π)) of a point `east`, `north` metres from the
// observer; 0 for the observer's own point.
float headingTowards(float east, float north);

// Half-width of the window of places gathered on a heading picked on the map, for a point
// `distance` metres away: three times the view's usual window, wider for user places and
// narrower for the dense list of all cities.
float mapFocusFov(float distance, float visibilityDistance, float defaultFocusFov, int kind);

// Where the labels start among the places on the heading (their distances, nearest first): half
// the label count before the first place farther than `distance`, not before the first.
int mapLabelOffset(const std::vector<float>& headingDistances, float distance, int labelCount);

// One marker of the map inside a panorama.
inline constexpr int kCentreMarkerIndex = -2, kMeMarkerIndex = -1;
struct MapMarker {
  std::string name;
  int index = 0;      // catalogue index; kMeMarkerIndex, kCentreMarkerIndex
  std::string image;  // "me", "circle", or empty (the centre)
  double latitude = 0, longitude = 0;
};

// A label record as the map reads it.
struct LabelRecordSummary {
  std::string name;
  int index = 0;
  float visibility = 0;
};

// "Center" at the opening position, "Me" at the observer, then every label record with a
// visibility above 0 whose position is known (only the first record when `onlyFirst`).
std::vector<MapMarker> panoramaMapMarkers(
    std::pair<double, double> centre, std::pair<double, double> me, const std::vector<LabelRecordSummary>& records,
    bool onlyFirst, const std::function<std::optional<std::pair<double, double>>(int)>& positionOf);

}  // namespace pickers
