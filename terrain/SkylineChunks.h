#pragma once
// Which terrain chunks may reach the skyline. Where the skyline runs, a height error of a level
// moves the outline against the sky; below it, the same error only moves a contour over terrain.
// So the chunks that may touch the skyline can get a finer level than the others; and a chunk that
// nearer terrain hides in every direction need not be drawn at all.
#include <vector>

#include "terrain/MeshLevels.h"

namespace terrain {

// For each chunk, whether some point of it may lie on the skyline seen from `eye` (the chunks'
// coordinates, y up), compared with the full mesh: `slack[i]` is the largest height error of the
// levels chunk i may be drawn at, `fineSlack[i]` (at most `slack[i]`) that of the levels it is
// drawn at where it may reach the skyline.
// Every direction that crosses a part's footprint (MeshChunk::parts) meets terrain at least as
// high, in elevation angle, as the part's lowest point less its chunk's error (never below the
// chunk's lowest point), seen from the footprint's least favourable distance, so everything below
// that angle in that direction is terrain. A chunk whose parts' highest possible angles (highest
// point plus the slack) stay more than `marginRadians` below what the chunks guarantee with their
// fine slack, in every direction they span and the neighbouring ones, lies under the skyline; the
// rest may reach it and are drawn with their fine slack, which keeps those guarantees.
// Directions are cut into bins of `radiansPerBin` (about a pixel of the picture), each standing for
// its middle direction, as the picture samples the terrain at its pixels' middles. A chunk around
// the eye may always reach it.
// And, with `findHidden`, for each chunk whether nearer terrain hides it: in every direction it
// spans (and the neighbouring ones), the parts of the chunks lying wholly nearer than its nearest
// point guarantee terrain more than `marginRadians` above its highest possible angle. A ray towards
// any point of it then meets that nearer terrain first, as the eye stands above the terrain. Holds
// for an eye at `eye` only, and when the hiding chunks are drawn or hidden in turn. Without
// `findHidden`, no chunk counts as hidden.
struct ChunkSight {
  std::vector<char> reachesSkyline;
  std::vector<char> hidden;
};
ChunkSight chunkSight(const std::vector<const MeshChunk*>& chunks, const std::vector<float>& slack,
                      const std::vector<float>& fineSlack, const float eye[3], float radiansPerBin, float marginRadians,
                      bool findHidden = true);

}  // namespace terrain
