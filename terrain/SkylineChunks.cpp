#include "terrain/SkylineChunks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/Math.h"

namespace terrain {

namespace {

constexpr size_t kParts = kChunkParts * kChunkParts;

// atan2 by the polynomial of Abramowitz and Stegun 4.4.49 (error below 2e-8 rad, a few times
// faster than the library's); `kAngleError` bounds it with float rounding.
constexpr float kAngleError = 1e-5f;
float quickAtan2(float y, float x) {
  const float ax = std::fabs(x), ay = std::fabs(y);
  const float big = std::max(ax, ay);
  if (big == 0) return 0;
  const float a = std::min(ax, ay) / big, s = a * a;
  float r =
      a *
      (1 +
       s * (-0.3333314528f +
            s * (0.1999355085f +
                 s * (-0.1420889944f +
                      s * (0.1065626393f +
                           s * (-0.0752896400f + s * (0.0429096138f + s * (-0.0161657367f + s * 0.0028662257f))))))));
  if (ay > ax) r = math::kPiF / 2 - r;
  if (x < 0) r = math::kPiF - r;
  return y < 0 ? -r : r;
}

// A part of a chunk seen from the eye: the directions its footprint spans, its distances, and the
// elevation angles it guarantees and may reach.
struct PartView {
  bool aroundEye = false;
  float fromAngle = 0, toAngle = 0;  // azimuths, from ≤ to, to − from < π
  float nearest = 0, farthest = 0;   // horizontal distances of the footprint from the eye
  // Elevation angles: the least the drawn surface is sure to reach over the footprint with the
  // chunk's slack and with its fine slack, and the most it may reach with the slack.
  float guaranteed = 0, fineGuaranteed = 0, highest = 0;
};

PartView footprintView(const MeshBox& part, const float eye[3]) {
  PartView view;
  const float x0 = part.low[0] - eye[0], x1 = part.high[0] - eye[0];
  const float z0 = part.low[2] - eye[2], z1 = part.high[2] - eye[2];
  if (x0 <= 0 && x1 >= 0 && z0 <= 0 && z1 >= 0) {
    view.aroundEye = true;
    return view;
  }
  const float nearX = std::max({x0, 0.0f, -x1}), nearZ = std::max({z0, 0.0f, -z1});
  const float farX = std::max(std::fabs(x0), std::fabs(x1)), farZ = std::max(std::fabs(z0), std::fabs(z1));
  view.nearest = std::sqrt(nearX * nearX + nearZ * nearZ);
  view.farthest = std::sqrt(farX * farX + farZ * farZ);
  // The directions the footprint spans run from one corner to another: the eye is outside it, so
  // its corners spread over less than half a turn, where the sign of a cross product orders
  // them. Only those two azimuths are needed.
  const float corners[4][2] = {{x0, z0}, {x1, z0}, {x0, z1}, {x1, z1}};
  const float* first = corners[0];
  const float* last = corners[0];
  for (const float* c : corners) {
    if (first[0] * c[1] - first[1] * c[0] < 0) first = c;  // c lies clockwise of first
    if (last[0] * c[1] - last[1] * c[0] > 0) last = c;
  }
  view.fromAngle = quickAtan2(first[1], first[0]);
  view.toAngle = quickAtan2(last[1], last[0]);
  if (view.toAngle < view.fromAngle) view.toAngle += 2 * math::kPiF;
  return view;
}

// The angle a height over the footprint is sure to be seen at least or at most, rounded down and
// up by the angles' own error.
float leastAngle(const PartView& view, float height, const float eye[3]) {
  const float h = height - eye[1];
  return quickAtan2(h, h >= 0 ? view.farthest : view.nearest) - kAngleError;
}
float mostAngle(const PartView& view, float height, const float eye[3]) {
  const float h = height - eye[1];
  return quickAtan2(h, h >= 0 ? view.nearest : view.farthest) + kAngleError;
}

// A chunk's whole footprint up to its highest point: its directions and its highest angle bound
// those of each of its parts, so that one look settles a chunk that lies well under a bound.
PartView wholeView(const MeshChunk& chunk, const float eye[3]) {
  MeshBox box;
  std::copy(chunk.low, chunk.low + 3, box.low);
  std::copy(chunk.high, chunk.high + 3, box.high);
  PartView view = footprintView(box, eye);
  if (!view.aroundEye) view.highest = mostAngle(view, chunk.high[1], eye);
  return view;
}

}  // namespace

ChunkSight chunkSight(const std::vector<const MeshChunk*>& chunks, const std::vector<float>& slack,
                      const std::vector<float>& fineSlack, const float eye[3], float radiansPerBin, float marginRadians,
                      bool findHidden) {
  ChunkSight sight;
  sight.reachesSkyline.assign(chunks.size(), 1);
  sight.hidden.assign(chunks.size(), 0);
  std::vector<char>& reaching = sight.reachesSkyline;
  if (!(radiansPerBin > 0) || slack.size() != chunks.size() || fineSlack.size() != chunks.size()) return sight;
  const int bins = static_cast<int>(std::min(std::ceil(2 * math::kPiF / radiansPerBin), 1.0f * (1 << 20)));
  const float perBin = 2 * math::kPiF / static_cast<float>(bins);
  auto binOf = [&](float angle) { return static_cast<long>(std::floor((angle + math::kPiF) / perBin)); };
  // Bins first … last, which may run past either end of the turn by less than a turn, as at most
  // two runs of the array.
  auto forRuns = [&](long first, long last, auto&& run) {
    if (first > last) return;
    if (first < 0) {
      run(static_cast<size_t>(first + bins), static_cast<size_t>(std::min(last + bins, static_cast<long>(bins) - 1)));
      first = 0;
    }
    if (last >= bins) {
      run(static_cast<size_t>(std::max(first - bins, 0L)), static_cast<size_t>(last - bins));
      last = bins - 1;
    }
    if (first <= last) run(static_cast<size_t>(first), static_cast<size_t>(last));
  };

  // Raises the bins whose middle direction crosses a part's footprint (the picture samples the
  // terrain at its pixels' middles too) to the angle it guarantees, with the span narrowed by the
  // angles' error: neighbouring footprints leave no bin between them.
  auto raise = [&](std::vector<float>& field, const PartView& v, float angle) {
    forRuns(binOf(v.fromAngle + kAngleError - perBin / 2) + 1, binOf(v.toAngle - kAngleError - perBin / 2),
            [&](size_t from, size_t to) {
              float* bin = field.data();
              for (size_t b = from; b <= to; ++b) bin[b] = std::max(bin[b], angle);
            });
  };
  // The least of the bins over a part's directions and their neighbours.
  auto least = [&](const std::vector<float>& field, const PartView& v) {
    float lowest = std::numeric_limits<float>::infinity();
    forRuns(binOf(v.fromAngle - kAngleError) - 1, binOf(v.toAngle + kAngleError) + 1, [&](size_t from, size_t to) {
      const float* bin = field.data();
      for (size_t b = from; b <= to; ++b) lowest = std::min(lowest, bin[b]);
    });
    return lowest;
  };

  // The drawn surface over a part lies within the slack of the part's own heights, and within the
  // whole chunk's heights.
  std::vector<PartView> views(chunks.size() * kParts), wholes(chunks.size());
  for (size_t i = 0; i < chunks.size(); ++i) {
    const MeshChunk& chunk = *chunks[i];
    wholes[i] = wholeView(chunk, eye);
    for (size_t p = 0; p < kParts; ++p) {
      const MeshBox& part = chunk.parts[p];
      PartView& v = views[i * kParts + p];
      v = footprintView(part, eye);
      if (v.aroundEye) continue;
      v.guaranteed = leastAngle(v, std::max(part.low[1] - slack[i], chunk.low[1]), eye);
      v.fineGuaranteed = leastAngle(v, std::max(part.low[1] - std::min(fineSlack[i], slack[i]), chunk.low[1]), eye);
      v.highest = mostAngle(v, std::min(part.high[1] + slack[i], chunk.high[1]), eye);
    }
  }
  // What the chunks guarantee in each direction with their fine slack. A chunk found under these
  // guarantees is drawn with its slack, which lowers its own guarantee, but never one that counts:
  // a part's guaranteed angle is below its highest, so the chunk that guarantees a direction most
  // is never under the guarantee of that direction, and is drawn with its fine slack.
  std::vector<float> guaranteed(static_cast<size_t>(bins), -std::numeric_limits<float>::infinity());
  for (const PartView& v : views)
    if (!v.aroundEye) raise(guaranteed, v, v.fineGuaranteed);
  for (size_t i = 0; i < chunks.size(); ++i) {
    // Under the guarantees as a whole, or else part by part.
    const PartView& whole = wholes[i];
    const bool wholeUnder = !whole.aroundEye && whole.highest + marginRadians < least(guaranteed, whole);
    bool reaches = false;
    for (size_t p = 0; p < kParts && !reaches && !wholeUnder; ++p) {
      const PartView& v = views[i * kParts + p];
      reaches = v.aroundEye || v.highest + marginRadians >= least(guaranteed, v);
    }
    reaching[i] = reaches ? 1 : 0;
  }
  if (!findHidden) return sight;

  // Hidden chunks: nearest first, against the guarantees of the chunks lying wholly nearer.
  std::vector<float> nearest(chunks.size(), 0.0f), farthest(chunks.size(), 0.0f);
  for (size_t i = 0; i < chunks.size(); ++i) {
    float chunkNearest = std::numeric_limits<float>::infinity(), chunkFarthest = 0;
    for (size_t p = 0; p < kParts; ++p) {
      const PartView& v = views[i * kParts + p];
      chunkNearest = std::min(chunkNearest, v.aroundEye ? 0.0f : v.nearest);
      chunkFarthest = std::max(chunkFarthest, v.farthest);
    }
    nearest[i] = chunkNearest;
    farthest[i] = chunkFarthest;
  }
  std::vector<size_t> order(chunks.size()), hiders(chunks.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = hiders[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return nearest[a] < nearest[b]; });
  std::sort(hiders.begin(), hiders.end(), [&](size_t a, size_t b) { return farthest[a] < farthest[b]; });
  std::vector<float> horizon(static_cast<size_t>(bins), -std::numeric_limits<float>::infinity());
  size_t added = 0;
  for (size_t i : order) {
    for (; added < hiders.size() && farthest[hiders[added]] < nearest[i]; ++added)
      for (size_t p = 0; p < kParts; ++p) {
        const PartView& v = views[hiders[added] * kParts + p];
        if (!v.aroundEye) raise(horizon, v, reaching[hiders[added]] ? v.fineGuaranteed : v.guaranteed);
      }
    if (reaching[i] || added == 0) continue;  // what may reach the skyline is never hidden
    const PartView& whole = wholes[i];
    if (!whole.aroundEye && whole.highest + marginRadians < least(horizon, whole)) {
      sight.hidden[i] = 1;
      continue;
    }
    bool hidden = true;
    for (size_t p = 0; p < kParts && hidden; ++p) {
      const PartView& v = views[i * kParts + p];
      hidden = !v.aroundEye && v.highest + marginRadians < least(horizon, v);
    }
    sight.hidden[i] = hidden ? 1 : 0;
  }
  return sight;
}

}  // namespace terrain
