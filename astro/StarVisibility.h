#pragma once

namespace terrain {
class TerrainQueries;
}

namespace astro {

// Relief test of star and constellation labels seen from the observer: for each label i, with
// elevation vertAngle[i] − π/2 and azimuth horizAngle[i] (radians), marches toward the label
// and stores 0.8 (seen) or the height field's notVisibleAlpha (hidden) in visibility[i].
// distXPixel, distYPixel: metres per pixel of the view along x and y.
void findStarVisibilityArray(terrain::TerrainQueries& queries, const float* vertAngle, const float* horizAngle,
                             int arrayLength, float distXPixel, float distYPixel, float* visibility);

}  // namespace astro
