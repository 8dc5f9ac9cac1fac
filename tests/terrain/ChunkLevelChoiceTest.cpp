// The level each chunk in view is drawn at: finer where it may reach the skyline, none where
// nearer terrain hides it, and kept while the eye stands still, however the view turns.
#include <gtest/gtest.h>

#include <vector>

#include "terrain/ChunkLevelChoice.h"
#include "tests/support/ChunkFixture.h"

using namespace terrain;
using testsupport::box;

namespace {

// Height errors of the levels, metres: seen 1 km away on a picture of 1000 pixels a radian, level 1
// keeps within 1 pixel and level 2 within 8.
MeshChunk withLevels(MeshChunk chunk) {
  chunk.error = {0, 0.5f, 4, 20};
  chunk.built = {0, 1, 2, 3};
  return chunk;
}

// The eye stands 500 m high at the origin. East: a ridge 1 km away (its crest 1000 … 1200 m), a
// lower peak 5 km away behind it, a meadow before it; west, 3 km away, a low hill.
struct Landscape {
  std::vector<std::vector<MeshChunk>> blocks{
      {withLevels(testsupport::ridgeOverValley()), withLevels(box(5000, 5200, -100, 100, 1800, 2000)),
       withLevels(box(300, 500, -50, 50, 400, 450))},
      {withLevels(box(-3200, -3000, -100, 100, 200, 300))}};
  const std::vector<ChunkAt> east{{0, 0}, {0, 1}, {0, 2}}, west{{1, 0}}, around{{0, 0}, {0, 1}, {0, 2}, {1, 0}};
  float eye[3] = {0, 500, 0};
  float pixelsPerRadian = 1000;
  LevelTolerances tolerances{8, 1, 0, true};
};

}  // namespace

TEST(ChunkLevelChoice, FinerWhereTheChunkMayReachTheSkylineNoneWhereItIsHidden) {
  struct Case {
    const char* what;
    bool leaveHidden;
    std::vector<int> levels;  // ridge, peak behind it, meadow, hill west
  };
  const Case cases[] = {
      // The ridge (900 m away) and the hill (3 km) line the skyline: the level within 1 pixel
      // (level 2 would be 4.4 and 1.3 pixels). The meadow is under it: within 8 pixels at 300 m is
      // level 1 (level 2 would be 13 pixels). The peak behind the ridge is hidden.
      {"hidden terrain left out", true, {1, -1, 1, 1}},
      // Drawn, the peak is under the skyline: within 8 pixels 5 km away is level 3 (3.9 pixels).
      {"hidden terrain drawn", false, {1, 3, 1, 1}},
  };
  for (const Case& c : cases) {
    Landscape l;
    l.tolerances.leaveHidden = c.leaveHidden;
    ChunkLevelChoice choice;
    EXPECT_EQ(choice.choose(l.blocks, l.around, l.eye, l.pixelsPerRadian, l.tolerances), c.levels) << c.what;
  }
}

// Looking east, then west, then all around from the same place tests the chunks' sight twice:
// once for the chunks first in view, once for all of them when the view turned; the levels are
// those the chunks get when all are tested at once.
TEST(ChunkLevelChoice, TheLevelsAreKeptWhileTheEyeStandsStillWhereverTheViewTurns) {
  Landscape l;
  ChunkLevelChoice choice;
  struct Step {
    const char* what;
    const std::vector<ChunkAt>& view;
    std::vector<int> levels;
    int tests;
  };
  const Step steps[] = {
      {"east", l.east, {1, -1, 1}, 1},           {"east again", l.east, {1, -1, 1}, 1},
      {"turned west", l.west, {1}, 2},           {"all around", l.around, {1, -1, 1, 1}, 2},
      {"east once more", l.east, {1, -1, 1}, 2},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(choice.choose(l.blocks, s.view, l.eye, l.pixelsPerRadian, l.tolerances), s.levels) << s.what;
    EXPECT_EQ(choice.tests(), s.tests) << s.what;
  }
}

// Whatever the levels depend on, changed, tests the chunks again.
TEST(ChunkLevelChoice, AnotherEyeScaleToleranceOrChunksTestsAgain) {
  struct Case {
    const char* what;
    void (*change)(Landscape&, ChunkLevelChoice&);
  };
  const Case cases[] = {
      {"the eye 1 m higher", [](Landscape& l, ChunkLevelChoice&) { l.eye[1] += 1; }},
      {"the eye 1 m east", [](Landscape& l, ChunkLevelChoice&) { l.eye[0] += 1; }},
      {"zoomed in", [](Landscape& l, ChunkLevelChoice&) { l.pixelsPerRadian *= 2; }},
      {"a finer tolerance", [](Landscape& l, ChunkLevelChoice&) { l.tolerances.pixels = 4; }},
      {"a finer skyline tolerance", [](Landscape& l, ChunkLevelChoice&) { l.tolerances.skylinePixels = 0.5f; }},
      {"a skyline margin", [](Landscape& l, ChunkLevelChoice&) { l.tolerances.marginPixels = 2; }},
      {"hidden terrain drawn", [](Landscape& l, ChunkLevelChoice&) { l.tolerances.leaveHidden = false; }},
      {"a block built again", [](Landscape&, ChunkLevelChoice& c) { c.forget(); }},
      {"a block more", [](Landscape& l, ChunkLevelChoice&) { l.blocks.push_back({}); }},
  };
  for (const Case& c : cases) {
    Landscape l;
    ChunkLevelChoice choice;
    choice.choose(l.blocks, l.east, l.eye, l.pixelsPerRadian, l.tolerances);
    c.change(l, choice);
    choice.choose(l.blocks, l.east, l.eye, l.pixelsPerRadian, l.tolerances);
    EXPECT_EQ(choice.tests(), 2) << c.what;
  }
}

// Zoomed in 8 times, the meadow's level 2 (13 pixels at 1× zoom) would move it by 100 pixels and
// level 1 by 13: it is drawn in full. Levels kept from the wider view would be wrong.
TEST(ChunkLevelChoice, ZoomingInGivesFinerLevels) {
  Landscape l;
  ChunkLevelChoice choice;
  EXPECT_EQ(choice.choose(l.blocks, l.east, l.eye, l.pixelsPerRadian, l.tolerances)[2], 1);
  EXPECT_EQ(choice.choose(l.blocks, l.east, l.eye, 8 * l.pixelsPerRadian, l.tolerances)[2], 0);
}
