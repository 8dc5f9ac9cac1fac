#pragma once
// Which terrain chunks may reach the skyline. Where the skyline runs, a height error of a level
// moves the outline against the sky; below it, the same error only moves a contour over terrain.
// So the chunks that may touch the skyline can get a finer level than the others.
#include <vector>

#include "terrain/MeshLevels.h"

namespace terrain {

// For each chunk, whether some point of it may lie on the skyline seen from `eye` (the chunks'
// coordinates, y up), whatever level each chunk is drawn at.
// Every direction that crosses a chunk's footprint meets terrain at least as high, in elevation
// angle, as the chunk's lowest point seen from the footprint's least favourable distance, so
// everything below that angle in that direction is terrain. A chunk whose highest possible angle
// stays more than `marginRadians` below what the chunks guarantee, in every direction it spans
// and the neighbouring ones, lies under the skyline. Directions are cut into bins of
// `radiansPerBin` (about a pixel of the picture), each standing for its middle direction, as the
// picture samples the terrain at its pixels' middles. A chunk around the eye may always reach it.
std::vector<char> chunksReachingSkyline(const std::vector<const MeshChunk*>& chunks, const float eye[3],
                                        float radiansPerBin, float marginRadians);

}  // namespace terrain
