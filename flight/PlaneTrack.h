#pragma once
#include <optional>
#include <string>
#include <vector>

#include "flight/TrackTable.h"

namespace flight {

// One race track with the figures derived from its points: `distance` is the length of start →
// orb 1 → … → last orb in whole kilometres (truncated), `visibilityRequired` the largest distance
// from the centre to an orb plus 5 km, in whole kilometres (truncated).
struct PlaneTrack {
  int ID = 0;
  std::string name;
  LatLon startCoordinate;
  LatLon centerCoordinate;
  float startYaw = 0;
  float startRoll = 0;
  std::vector<LatLon> orbArray;
  int distance = 0;
  int visibilityRequired = 0;

  static PlaneTrack initWithID(int ID, const std::string& name, LatLon startCoordinate, LatLon centerCoordinate,
                               float startYaw, float startRoll, std::vector<LatLon> orbArray);
  static PlaneTrack fromDefinition(const TrackDefinition& definition);
};

// The four built-in tracks, in menu order.
std::vector<PlaneTrack> builtInTracks();
// The track of a menu position, or none for a number outside 0 … 3.
std::optional<PlaneTrack> trackWithID(int id);

// Outcome of choosing a track in the menu: accepted when the visibility distance of the settings
// (metres) exceeds the track's requirement; otherwise an alert explains how far one must see.
struct TrackChoice {
  bool accepted = false;
  std::string alertTitle;    // localized
  std::string alertMessage;  // localized, with the required kilometres filled in
};
TrackChoice trackSelected(const PlaneTrack& track, float visibilityDistance);

}  // namespace flight
