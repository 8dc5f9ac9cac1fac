#pragma once

namespace terrain {
// Great-circle distance in metres between two positions in degrees (haversine on a sphere of
// radius 6378137 m, with the single-precision steps the whole program shares).
float findDistFrom2Points(float lat1, float lon1, float lat2, float lon2);
// Metres per pixel of the tile grid along its southern and western edges (about 37.7323 m).
float gridMetresPerPixelX();
float gridMetresPerPixelY();
}  // namespace terrain
