// Summer and winter colour of the ground from elevation, slope, aspect, water, glaciers
// and settlements.
#pragma once
#include <cstdint>
#include <vector>

#include "image_io.hpp"
#include "raster.hpp"

namespace pd {

struct GlacierPoint {
    double lat, lon, weight;  // weight ~ how large the glacier is (0..1)
};
struct TownPoint {
    double lat, lon;
    long population;
};

// Per-sample quantities of the height grid that the colouring reads.
struct CoverFields {
    Field slope;      // gradient magnitude (rise over run)
    Field northness;  // -1 facing south .. 1 facing north, scaled by steepness
    Field shade;      // 0..1 hill shading, light from the north-west
    Field glacier;    // 0..1 nearness to a catalogued glacier
    Field urban;      // 0..1 built-up share
    Field water;      // 1 on lakes
};
CoverFields makeCoverFields(const Field& height, const std::vector<std::uint8_t>& water,
                            const std::vector<GlacierPoint>& glaciers, const std::vector<TownPoint>& towns,
                            int threads);

// The colour at a grid position (fractional pixels); rgb receives 0..255.
void groundColour(const Field& height, const CoverFields& f, double gx, double gy, bool winter, std::uint8_t rgb[3]);

// The colour tile (645 x 648) of tile column tx, row ty.
Image colourTile(const Field& height, const CoverFields& f, int tx, int ty, bool winter);

}  // namespace pd
