// The height-field binding of Illumination, kept apart so that users of the plain sun and moon
// computations do not pull in the terrain marches.
#include "astro/Illumination.h"
#include "terrain/HeightMap.h"
#include "terrain/TerrainQueries.h"

namespace astro {

Illumination::Illumination(terrain::HeightMap& heightMap)
    : Illumination([queries = terrain::TerrainQueries(heightMap)](float dx, float dy, float incA, float incB, float lat,
                                                                  float lon) mutable {
        return queries.computeSunVisibility(dx, dy, incA, incB, lat, lon);
      }) {}

}  // namespace astro
