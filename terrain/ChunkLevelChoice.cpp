/*
 * Picks the level each visible terrain chunk is drawn at and keeps the answers while eye, scale,
 * tolerances and chunk counts stay the same. choose decides whether the kept levels still serve,
 * test refills them from the chunks' height errors and their sight, and choose then copies out
 * those in view. One place costs at most two tests: one on the first view, one on all chunks once
 * the view turns to an untested one.
 */
#include "terrain/ChunkLevelChoice.h"

#include <algorithm>

#include "terrain/SkylineChunks.h"

namespace terrain {

const std::vector<int>& ChunkLevelChoice::choose(const std::vector<std::vector<MeshChunk>>& blocks,
                                                 const std::vector<ChunkAt>& inView, const float eye[3],
                                                 float pixelsPerRadian, const LevelTolerances& tolerances) {
  // The eye is compared exactly, so the smallest move starts afresh. sameChunks compares only
  // counts; chunks replaced by equally many others need a call to forget.
  const bool samePlace = known_ && std::equal(eye, eye + 3, eye_) && pixelsPerRadian == pixelsPerRadian_ &&
                         tolerances == tolerances_ && sameChunks(blocks);
  const auto unknown = [&](const ChunkAt& c) {
    return levels_[static_cast<size_t>(c.block)][static_cast<size_t>(c.index)] == kUnknown;
  };
  // The order of this condition matters: levels_ is indexed only once samePlace has proved that
  // its sizes match the blocks.
  if (!samePlace || std::any_of(inView.begin(), inView.end(), unknown)) {
    std::vector<ChunkAt> tested;
    if (samePlace) {
      // The view turned: test every chunk once.
      for (size_t b = 0; b < blocks.size(); ++b)
        for (size_t i = 0; i < blocks[b].size(); ++i) tested.push_back({static_cast<int>(b), static_cast<int>(i)});
    } else {
      known_ = true;
      std::copy(eye, eye + 3, eye_);
      pixelsPerRadian_ = pixelsPerRadian;
      tolerances_ = tolerances;
      tested = inView;
    }
    levels_.resize(blocks.size());
    // Sizes must be set before test writes into them. Chunks left out of `tested` stay kUnknown,
    // which is what triggers the later full test.
    for (size_t b = 0; b < blocks.size(); ++b) levels_[b].assign(blocks[b].size(), kUnknown);
    test(blocks, tested);
  }
  // The result follows the order of inView and lives in a member, so the next call overwrites what
  // the returned reference shows.
  chosen_.resize(inView.size());
  for (size_t k = 0; k < inView.size(); ++k)
    chosen_[k] = levels_[static_cast<size_t>(inView[k].block)][static_cast<size_t>(inView[k].index)];
  return chosen_;
}

void ChunkLevelChoice::forget() {
  known_ = false;
  levels_.clear();
}

bool ChunkLevelChoice::sameChunks(const std::vector<std::vector<MeshChunk>>& blocks) const {
  if (blocks.size() != levels_.size()) return false;
  for (size_t b = 0; b < blocks.size(); ++b)
    if (blocks[b].size() != levels_[b].size()) return false;
  return true;
}

void ChunkLevelChoice::test(const std::vector<std::vector<MeshChunk>>& blocks, const std::vector<ChunkAt>& chunks) {
  ++tests_;
  const float skylinePixels = tolerances_.skylinePixels;
  // Taking the larger tolerance keeps slack an upper bound whichever one is applied below, even if
  // the skyline tolerance is the looser.
  const float coarsePixels = std::max(tolerances_.pixels, skylinePixels);
  std::vector<const MeshChunk*> pointers(chunks.size());
  // Each chunk's largest height error at the coarsest level it may get, and at the level it gets
  // where it may reach the skyline (its sides may be finer: the errors of every finer level count).
  std::vector<float> slack(chunks.size(), 0.0f), fineSlack(chunks.size(), 0.0f);
  for (size_t k = 0; k < chunks.size(); ++k) {
    const MeshChunk& chunk = blocks[static_cast<size_t>(chunks[k].block)][static_cast<size_t>(chunks[k].index)];
    pointers[k] = &chunk;
    const int coarsest = chooseLevel(chunk, eye_, pixelsPerRadian_, coarsePixels);
    const int fine = chooseLevel(chunk, eye_, pixelsPerRadian_, skylinePixels);
    for (int level = 0; level <= coarsest; ++level) {
      // A running maximum, since a finer level may have the larger error: errors 0, 3, 2 with
      // coarsest 2 and fine 0 give slack 3 and fineSlack 0.
      slack[k] = std::max(slack[k], chunk.error[static_cast<size_t>(level)]);
      if (level <= fine) fineSlack[k] = slack[k];
    }
  }
  // Pixels become angles here: at 1000 pixels per radian, a margin of 2 pixels is 0.002 radians.
  // The scale must not be zero.
  const ChunkSight sight = chunkSight(pointers, slack, fineSlack, eye_, 1 / pixelsPerRadian_,
                                      tolerances_.marginPixels / pixelsPerRadian_, tolerances_.leaveHidden);
  for (size_t k = 0; k < chunks.size(); ++k) {
    const MeshChunk& chunk = *pointers[k];
    int& level = levels_[static_cast<size_t>(chunks[k].block)][static_cast<size_t>(chunks[k].index)];
    if (tolerances_.leaveHidden && sight.hidden[k]) {
      // Hidden is a settled answer, distinct from kUnknown, so it does not cause another test.
      level = -1;
      continue;
    }
    const float pixels = sight.reachesSkyline[k] ? skylinePixels : tolerances_.pixels;
    // The choice is a position in the chunk's own list; `built` turns it into the level that is
    // kept and returned.
    level = chunk.built[static_cast<size_t>(chooseLevel(chunk, eye_, pixelsPerRadian_, pixels))];
  }
}

}  // namespace terrain
