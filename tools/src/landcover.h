// Summer and winter colour of the ground from elevation, slope, aspect, water, glaciers
// and settlements.
#pragma once
#include <cstdint>
#include <vector>

#include "image_io.h"
#include "raster.h"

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
  Field slope;       // gradient magnitude (rise over run)
  Field northness;   // -1 facing south .. 1 facing north, scaled by steepness
  Field shade;       // 0..1 hill shading, light from the north-west
  Field glacier;     // 0..1 nearness to a catalogued glacier
  Field urban;       // 0..1 built-up share
  Field water;       // 1 on lakes
  Field regional;    // mean height over about 8 km: the mass of the range sets the tree line
  Field n1, n2, n3;  // noise patterns of about 900 m, 260 m and 2.3 km
};
// The shade and the water (the map's relief and lakes) are made everywhere; the other fields only inside
// `box` (clipped to the field; zero outside), each value there the same as without a box. The
// colour of a grid pixel reads the fields at the pixel and its neighbour east and south
// (`kCoverMargin` covers that).
CoverFields makeCoverFields(const Field& height, const std::vector<std::uint8_t>& water,
                            const std::vector<GlacierPoint>& glaciers, const std::vector<TownPoint>& towns, int threads,
                            PixelBox box = PixelBox{});
constexpr int kCoverMargin = 2;  // pixels around the tiles coloured

// The summer and winter colours at a grid position (fractional pixels). `landClass` is the
// measured land cover there (landcover_classes.h); 0: none, the surface is synthesised from
// height, slope, aspect and noise, with the catalogue's towns and glaciers.
void groundColours(const Field& height, const CoverFields& f, double gx, double gy, std::uint8_t summer[3],
                   std::uint8_t winter[3], std::uint8_t landClass = 0);

// The summer and winter colour tiles (645 x 648) of tile column tx, row ty; `classes` the
// measured land cover of its colour pixels (row-major), empty: none.
void colourTiles(const Field& height, const CoverFields& f, int tx, int ty, Image& summer, Image& winter,
                 const std::vector<std::uint8_t>& classes = {});

}  // namespace pd
