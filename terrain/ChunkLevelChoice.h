#pragma once
// The level each terrain chunk in view is drawn at, kept while the eye stands still: looking
// around from one place tests the chunks' sight once, not at every frame.
#include <vector>

#include "terrain/MeshLevels.h"

namespace terrain {

struct LevelTolerances {
  float pixels = 8;         // height error allowed where the chunk stays under the skyline
  float skylinePixels = 1;  // where it may reach the skyline
  float marginPixels = 0;   // how far under the skyline a chunk must stay to count as under it
  bool leaveHidden = true;  // chunks that nearer terrain hides get no level
  bool operator==(const LevelTolerances&) const = default;
};

// A chunk: its block and its place among the block's chunks.
struct ChunkAt {
  int block = 0;
  int index = 0;
};

class ChunkLevelChoice {
 public:
  // The built level of each chunk of `inView` (chunks of `blocks`) seen from `eye` (the chunks'
  // coordinates) on a picture of `pixelsPerRadian`: the coarsest whose height error stays within
  // the skyline tolerance where the chunk may reach the skyline, within the other tolerance
  // elsewhere; -1 where nearer terrain hides it (see chunkSight).
  // The test of sight runs on the chunks in view. While the eye, the picture's scale, the
  // tolerances and the chunks stay, the levels are kept; when the view then turns to a chunk not
  // yet tested, the test runs once on every chunk of `blocks`. What a test on more chunks finds
  // holds for fewer: the chunks out of view only add terrain that is sure to be there, and what
  // they would hide in view is hidden by terrain in view too.
  const std::vector<int>& choose(const std::vector<std::vector<MeshChunk>>& blocks, const std::vector<ChunkAt>& inView,
                                 const float eye[3], float pixelsPerRadian, const LevelTolerances& tolerances);
  // The chunks changed: forget every level.
  void forget();
  // How many times the test of sight ran.
  int tests() const { return tests_; }

 private:
  void test(const std::vector<std::vector<MeshChunk>>& blocks, const std::vector<ChunkAt>& chunks);
  bool sameChunks(const std::vector<std::vector<MeshChunk>>& blocks) const;

  static constexpr int kUnknown = -2;
  bool known_ = false;
  float eye_[3] = {0, 0, 0};
  float pixelsPerRadian_ = 0;
  LevelTolerances tolerances_;
  std::vector<std::vector<int>> levels_;  // per block and chunk: built level, -1 hidden, kUnknown
  std::vector<int> chosen_;
  int tests_ = 0;
};

}  // namespace terrain
