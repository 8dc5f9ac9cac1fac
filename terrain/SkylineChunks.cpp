#include "terrain/SkylineChunks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace terrain {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A chunk seen from the eye: the directions its footprint spans and the elevation angles it
// guarantees and may reach.
struct ChunkView {
  bool aroundEye = false;
  float fromAngle = 0, toAngle = 0;   // azimuths, from ≤ to, to − from < π
  float guaranteed = 0, highest = 0;  // elevation angles
};

ChunkView viewOf(const MeshChunk& chunk, const float eye[3]) {
  ChunkView view;
  const float x0 = chunk.low[0] - eye[0], x1 = chunk.high[0] - eye[0];
  const float z0 = chunk.low[2] - eye[2], z1 = chunk.high[2] - eye[2];
  if (x0 <= 0 && x1 >= 0 && z0 <= 0 && z1 >= 0) {
    view.aroundEye = true;
    return view;
  }
  const float nearX = std::max({x0, 0.0f, -x1}), nearZ = std::max({z0, 0.0f, -z1});
  const float nearest = std::hypot(nearX, nearZ);
  const float farthest = std::hypot(std::max(std::fabs(x0), std::fabs(x1)), std::max(std::fabs(z0), std::fabs(z1)));
  const float low = chunk.low[1] - eye[1], high = chunk.high[1] - eye[1];
  view.guaranteed = std::atan2(low, low >= 0 ? farthest : nearest);
  view.highest = std::atan2(high, high >= 0 ? nearest : farthest);
  // The corners' azimuths around the centre's: the eye is outside the footprint, so they spread
  // over less than half a turn.
  const float centre = std::atan2((z0 + z1) / 2, (x0 + x1) / 2);
  float from = 0, to = 0;
  for (float x : {x0, x1})
    for (float z : {z0, z1}) {
      float d = std::atan2(z, x) - centre;
      if (d > kPi) d -= 2 * kPi;
      if (d < -kPi) d += 2 * kPi;
      from = std::min(from, d);
      to = std::max(to, d);
    }
  view.fromAngle = centre + from;
  view.toAngle = centre + to;
  return view;
}

}  // namespace

std::vector<char> chunksReachingSkyline(const std::vector<const MeshChunk*>& chunks, const float eye[3],
                                        float radiansPerBin, float marginRadians) {
  std::vector<char> reaching(chunks.size(), 1);
  if (!(radiansPerBin > 0)) return reaching;
  const int bins = static_cast<int>(std::min(std::ceil(2 * kPi / radiansPerBin), 1.0f * (1 << 20)));
  const float perBin = 2 * kPi / static_cast<float>(bins);
  auto binOf = [&](float angle) { return static_cast<long>(std::floor((angle + kPi) / perBin)); };
  // A span covers less than half a turn, so one turn added or taken off brings a bin in range.
  auto wrap = [&](long bin) { return static_cast<size_t>(bin < 0 ? bin + bins : bin >= bins ? bin - bins : bin); };

  std::vector<ChunkView> views(chunks.size());
  std::vector<float> guaranteed(static_cast<size_t>(bins), -std::numeric_limits<float>::infinity());
  for (size_t i = 0; i < chunks.size(); ++i) {
    views[i] = viewOf(*chunks[i], eye);
    const ChunkView& v = views[i];
    if (v.aroundEye) continue;
    // The bins whose middle direction crosses the footprint (the picture samples the terrain at
    // its pixels' middles too): neighbouring footprints leave no bin between them.
    for (long b = binOf(v.fromAngle - perBin / 2) + 1; b <= binOf(v.toAngle - perBin / 2); ++b)
      guaranteed[wrap(b)] = std::max(guaranteed[wrap(b)], v.guaranteed);
  }
  for (size_t i = 0; i < chunks.size(); ++i) {
    const ChunkView& v = views[i];
    if (v.aroundEye) continue;
    bool reaches = false;
    for (long b = binOf(v.fromAngle) - 1; b <= binOf(v.toAngle) + 1 && !reaches; ++b)
      reaches = v.highest + marginRadians >= guaranteed[wrap(b)];
    reaching[i] = reaches ? 1 : 0;
  }
  return reaching;
}

}  // namespace terrain
