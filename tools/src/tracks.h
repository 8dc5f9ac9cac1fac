// The flight game's race tracks (start, then the orbs in flying order), whose valleys the
// height field keeps open. The table itself is the game's (flight/TrackTable.h).
#pragma once
#include <vector>

#include "../../flight/TrackTable.h"
#include "terrain.h"

namespace pd {

inline std::vector<Track> raceTracks() {
  std::vector<Track> tracks;
  for (const auto& definition : flight::kTrackTable) {
    Track tr;
    tr.push_back({definition.start.longitude, definition.start.latitude});
    for (const auto& orb : definition.orbs) tr.push_back({orb.longitude, orb.latitude});
    tracks.push_back(tr);
  }
  return tracks;
}

}  // namespace pd
