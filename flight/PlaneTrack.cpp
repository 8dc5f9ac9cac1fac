/*
 * Builds race tracks from the table of definitions and decides whether the chosen visibility
 * distance is enough to fly one. The built-in list and the lookup by number both go through
 * initWithID(), which derives the length and the required visibility once, so a later change to
 * the orbs would leave both figures stale.
 */
#include "flight/PlaneTrack.h"

#include <algorithm>

#include "platform/Localization.h"
#include "terrain/Distance.h"

namespace flight {

namespace {
float metresBetween(const LatLon& a, const LatLon& b) {
  return terrain::findDistFrom2Points(static_cast<float>(a.latitude), static_cast<float>(a.longitude),
                                      static_cast<float>(b.latitude), static_cast<float>(b.longitude));
}
}  // namespace

PlaneTrack PlaneTrack::initWithID(int ID, const std::string& name, LatLon startCoordinate, LatLon centerCoordinate,
                                  float startYaw, float startRoll, std::vector<LatLon> orbArray) {
  PlaneTrack t;
  t.ID = ID;
  t.name = name;
  t.startCoordinate = startCoordinate;
  t.centerCoordinate = centerCoordinate;
  t.startYaw = startYaw;
  t.startRoll = startRoll;
  t.orbArray = std::move(orbArray);

  float length = 0;
  // The first leg runs from the start to the first orb, and no leg leads back. Without orbs the
  // length is 0 and the required visibility 5 km.
  LatLon previous = startCoordinate;
  float farthest = 0;
  for (const auto& orb : t.orbArray) {
    length += metresBetween(previous, orb);
    previous = orb;
    farthest = std::max(farthest, metresBetween(centerCoordinate, orb));
  }
  t.distance = static_cast<int>(length / 1000.0f);
  // An orb 12,300 m from the centre gives 17,300 m, stored as 17.
  t.visibilityRequired = static_cast<int>((farthest + 5000.0f) / 1000.0f);
  return t;
}

PlaneTrack PlaneTrack::fromDefinition(const TrackDefinition& d) {
  return initWithID(d.id, d.name, d.start, d.centre, d.startYaw, d.startRoll,
                    std::vector<LatLon>(d.orbs.begin(), d.orbs.end()));
}

std::vector<PlaneTrack> builtInTracks() {
  std::vector<PlaneTrack> tracks;
  for (const auto& d : kTrackTable) tracks.push_back(PlaneTrack::fromDefinition(d));
  return tracks;
}

std::optional<PlaneTrack> trackWithID(int id) {
  // The number is a position in the table; the ID stored in the track comes from the definition.
  if (id < 0 || id >= static_cast<int>(kTrackTable.size())) return std::nullopt;
  return PlaneTrack::fromDefinition(kTrackTable[static_cast<size_t>(id)]);
}

TrackChoice trackSelected(const PlaneTrack& track, float visibilityDistance) {
  TrackChoice choice;
  // The comparison is strict and uses the truncated kilometres: a requirement of 17 is refused at
  // exactly 17,000 m and accepted just above it.
  if (visibilityDistance > static_cast<float>(track.visibilityRequired) * 1000.0f) {
    choice.accepted = true;
    return choice;
  }
  choice.alertTitle = platform::tr("information");
  choice.alertMessage =
      platform::format(platform::tr("plane track request distance %d").c_str(), track.visibilityRequired);
  return choice;
}

}  // namespace flight
