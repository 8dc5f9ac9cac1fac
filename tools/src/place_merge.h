// Catalogue entries at one point become one place. GeoNames often lists one summit, lake or pass
// under several names (a name per language, a fore-summit, an old spelling) at the same position;
// the viewer would label it several times.
//
// Rule: the entries are taken in catalogue order (most important first: smallest size class,
// then the kind's rank, e.g. for peaks the height plus the number of names GeoNames knows). An
// entry within `radiusMetres` of a place already kept is merged into the first such place: its
// name becomes one of that place's alternate names (a name equal to one already there is dropped)
// and the place keeps the smaller of the two size classes. The main name is thus the one of the
// most important entry, the position that entry's.
#pragma once
#include <vector>

#include "grid.h"
#include "places.h"

namespace pd {

// Merges in place; returns how many entries were merged into others.
int mergeSamePoint(std::vector<Place>& places, double radiusMetres = kMetresPerPixel);

// Ground distance in metres between two positions (spherical earth, 6371 km).
double groundDistance(double lat1, double lon1, double lat2, double lon2);

}  // namespace pd
