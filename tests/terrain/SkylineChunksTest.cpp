// Which chunks may reach the skyline: a chunk stays under it only where nearer or farther terrain
// is sure to rise higher in every direction the chunk spans; and which ones nearer terrain hides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "terrain/SkylineChunks.h"
#include "tests/support/ChunkFixture.h"

using namespace terrain;
using testsupport::box;
using testsupport::ridgeOverValley;

namespace {

// Every chunk with the same slack, at the finer level too.
ChunkSight sight(const std::vector<MeshChunk>& chunks, const float eye[3], float margin = 0, float slack = 0,
                 bool findHidden = true) {
  std::vector<const MeshChunk*> pointers;
  for (const MeshChunk& c : chunks) pointers.push_back(&c);
  const std::vector<float> slacks(chunks.size(), slack);
  return chunkSight(pointers, slacks, slacks, eye, 0.001f, margin, findHidden);
}

std::vector<char> reaching(const std::vector<MeshChunk>& chunks, const float eye[3], float margin = 0,
                           float slack = 0) {
  return sight(chunks, eye, margin, slack, false).reachesSkyline;
}

}  // namespace

// The eye stands 500 m high at the origin. A ridge 1 km east (x 900 … 1100, z −500 … 500) whose
// lowest point is 1000 m is seen at least atan(500 / 1208) ≈ 22.5° up across its whole width.
TEST(SkylineChunks, TerrainBehindAHigherRidgeStaysUnderTheSkylineAndTheRestMayReachIt) {
  const float eye[3] = {0, 500, 0};
  const MeshChunk ridge = box(900, 1100, -500, 500, 1000, 1200);
  struct Case {
    const char* what;
    MeshChunk chunk;
    bool reaches, hidden;
  };
  const Case cases[] = {
      // 2000 m at 5 km east: at most atan(1500 / 5000) ≈ 16.7° up, under the ridge and behind it.
      {"lower peak behind the ridge", box(5000, 5200, -100, 100, 1800, 2000), false, true},
      // 2700 m at 5 km: up to atan(2200 / 5000) ≈ 23.7°, above what the ridge is sure to reach.
      {"higher peak behind the ridge", box(5000, 5200, -100, 100, 1800, 2700), true, false},
      // In front of the ridge and low: under the skyline, but nothing stands before it.
      {"meadow before the ridge", box(300, 500, -50, 50, 400, 450), false, false},
      // Partly beside the ridge (z up to 3 km at 5 km east: directions the ridge does not cover).
      {"peak reaching past the ridge's end", box(5000, 5200, 400, 3000, 1800, 2000), true, false},
      // West, where nothing stands.
      {"low hill on the other side", box(-3000, -2800, -100, 100, 200, 300), true, false},
      // The eye above it: every direction crosses it.
      {"ground under the eye", box(-100, 100, -100, 100, 400, 450), true, false},
  };
  for (const Case& c : cases) {
    const std::vector<char> r = reaching({ridge, c.chunk}, eye);
    EXPECT_TRUE(r[0]) << c.what << ": the ridge itself";
    EXPECT_EQ(r[1] != 0, c.reaches) << c.what;
    const ChunkSight s = sight({ridge, c.chunk}, eye);
    EXPECT_EQ(s.reachesSkyline, r) << c.what;
    EXPECT_FALSE(s.hidden[0]) << c.what << ": the ridge itself";
    EXPECT_EQ(s.hidden[1] != 0, c.hidden) << c.what;
  }
}

// Only nearer terrain hides: a chunk overlapping the ridge's distances is not hidden by it, and a
// chunk hidden by a chunk that is hidden in turn stays hidden (the nearest one stands before both).
TEST(SkylineChunks, OnlyTerrainWhollyNearerHidesAChunk) {
  const float eye[3] = {0, 500, 0};
  const MeshChunk ridge = box(900, 1100, -500, 500, 1000, 1200);
  // Low, but reaching from 1 km to 1.3 km east: partly as near as the ridge.
  const MeshChunk overlapping = box(1000, 1300, -100, 100, 200, 300);
  // Behind the ridge, low enough to be hidden, and high enough over its own span to hide what
  // lies farther (its lowest point at 4 km seen atan(800 / 4012) ≈ 11.3° up).
  const MeshChunk wall = box(4000, 4200, -300, 300, 1300, 1400);
  const MeshChunk farther = box(9000, 9200, -100, 100, 1500, 1900);  // ≤ atan(1400 / 9000) ≈ 8.8°
  const ChunkSight s = sight({ridge, overlapping, wall, farther}, eye);
  EXPECT_EQ(s.hidden, (std::vector<char>{0, 0, 1, 1}));
}

// The margin keeps a chunk close under the ridge's line drawn.
TEST(SkylineChunks, TheMarginKeepsAChunkCloseBehindTheRidgeDrawn) {
  const float eye[3] = {0, 500, 0};
  const MeshChunk ridge = box(900, 1100, -500, 500, 1000, 1200);
  const float ridgeAngle = std::atan2(500.0f, std::hypot(1100.0f, 500.0f));
  const float top = 500 + 5000 * std::tan(ridgeAngle - 0.01f);  // 0.01 rad under the ridge's sure angle
  const MeshChunk peak = box(5000, 5200, -100, 100, 1500, top);
  EXPECT_TRUE(sight({ridge, peak}, eye, 0.005f).hidden[1]);
  EXPECT_FALSE(sight({ridge, peak}, eye, 0.02f).hidden[1]);
}

// The margin keeps a chunk whose top comes close to the ridge's line among the candidates.
TEST(SkylineChunks, AChunkWithinTheMarginBelowTheRidgeMayStillReachIt) {
  const float eye[3] = {0, 500, 0};
  const MeshChunk ridge = box(900, 1100, -500, 500, 1000, 1200);
  const float ridgeAngle = std::atan2(500.0f, std::hypot(1100.0f, 500.0f));
  // The top at 5 km seen 0.01 rad under the ridge's sure angle.
  const float top = 500 + 5000 * std::tan(ridgeAngle - 0.01f);
  const MeshChunk peak = box(5000, 5200, -100, 100, 1500, top);
  EXPECT_FALSE(reaching({ridge, peak}, eye, 0.005f)[1]);
  EXPECT_TRUE(reaching({ridge, peak}, eye, 0.02f)[1]);
}

// Directions wrap around: a ridge across the west (azimuth ±180°) hides what lies behind it too.
TEST(SkylineChunks, ARidgeAcrossTheTurnsSeamHidesWhatIsBehindIt) {
  const float eye[3] = {0, 500, 0};
  const MeshChunk ridge = box(-1100, -900, -500, 500, 1000, 1200);
  const MeshChunk behind = box(-5200, -5000, -100, 100, 1800, 2000);
  const MeshChunk above = box(-5200, -5000, -100, 100, 1800, 2700);
  const std::vector<char> r = reaching({ridge, behind, above}, eye);
  EXPECT_TRUE(r[0]);
  EXPECT_FALSE(r[1]);
  EXPECT_TRUE(r[2]);
}

// A ridge inside a chunk that also holds a deep valley: the ridge's parts hide what lies behind
// them though the chunk's lowest point would not, as long as the chunk's level keeps the ridge.
TEST(SkylineChunks, ARidgeWithinAChunkHidesWhatIsBehindItAsLongAsItsLevelKeepsTheRidge) {
  const float eye[3] = {0, 500, 0};
  const MeshChunk ridge = ridgeOverValley();
  // 2000 m at 5 km east: at most atan(1500 / 5000) ≈ 16.7° up; the ridge is at least
  // atan(500 / 1208) ≈ 22.5° up, while the chunk's lowest point (0 m) guarantees nothing.
  const MeshChunk behind = box(5000, 5200, -100, 100, 1800, 2000);
  EXPECT_FALSE(reaching({ridge, behind}, eye)[1]);
  // A level that may lower the ridge by 300 m leaves only atan(200 / 1208) ≈ 9.4° sure.
  EXPECT_TRUE(reaching({ridge, behind}, eye, 0, 300)[1]);
  // The same holds for hiding it from sight.
  EXPECT_TRUE(sight({ridge, behind}, eye).hidden[1]);
  EXPECT_FALSE(sight({ridge, behind}, eye, 0, 300).hidden[1]);
  // The chunk's box alone would not hide it.
  EXPECT_TRUE(reaching({box(900, 1100, -500, 500, 0, 1200), behind}, eye)[1]);
}

// A chunk that may reach the skyline is drawn with the level for it, finer than the coarsest it
// may get: the ridge keeps its crest, so what lies behind it stays under the skyline and hidden,
// even where the coarsest level could have lowered the crest by 300 m.
TEST(SkylineChunks, TerrainBehindARidgeKeptFineForTheSkylineStaysUnderIt) {
  const float eye[3] = {0, 500, 0};
  const MeshChunk ridge = ridgeOverValley();
  const MeshChunk behind = box(5000, 5200, -100, 100, 1800, 2000);
  const std::vector<const MeshChunk*> chunks{&ridge, &behind};
  struct Case {
    const char* what;
    float ridgeFineSlack;
    std::vector<char> reaching, hidden;
  };
  const Case cases[] = {
      {"the ridge drawn in full where it may reach the skyline", 0, {1, 0}, {0, 1}},
      {"its level there may lower the crest by 100 m", 100, {1, 0}, {0, 1}},
      // atan(200 / 1208) ≈ 9.4° sure, under the 16.7° the chunk behind may reach.
      {"its level there may lower the crest by 300 m too", 300, {1, 1}, {0, 0}},
  };
  for (const Case& c : cases) {
    const ChunkSight s = chunkSight(chunks, {300, 300}, {c.ridgeFineSlack, 300}, eye, 0.001f, 0);
    EXPECT_EQ(s.reachesSkyline, c.reaching) << c.what;
    EXPECT_EQ(s.hidden, c.hidden) << c.what;
  }
}
