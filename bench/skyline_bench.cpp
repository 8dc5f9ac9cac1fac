// Which terrain chunks may reach the skyline (and, with argument 1, which nearer terrain hides),
// once a frame: every chunk of 49 tile-sized blocks of alpine heights all around the eye, as when
// the whole landscape is drawn, at the picture resolution of a 1280 × 720 view with a 26° vertical
// field; and the levels of the chunks in a view, kept or chosen again.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "terrain/ChunkLevelChoice.h"
#include "terrain/SkylineChunks.h"
#include "terrain/TileGrid.h"

namespace {

// 720 rows over a 26° vertical field.
const float kPixelsPerRadian = 360 / std::tan(0.226f);

// 7 × 7 tile-sized blocks of alpine chunks around the origin, each block's chunks as the mesh
// levels cut it, with level errors of 0, 2, 8 and 30 m.
std::vector<std::vector<terrain::MeshChunk>> alpineBlocks() {
  // Chunks along a block's side as the mesh levels cut it, and along the 7 blocks of a side.
  constexpr int kBlockChunks = (terrain::kTileWidth + terrain::kChunkCells / 2) / terrain::kChunkCells;
  constexpr int kSide = 7 * kBlockChunks;
  constexpr float kChunk = 8112.4f / kBlockChunks;  // metres
  std::vector<std::vector<terrain::MeshChunk>> blocks(49);
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) {
      terrain::MeshChunk chunk;
      chunk.low[0] = (c - kSide / 2) * kChunk, chunk.high[0] = chunk.low[0] + kChunk;
      chunk.low[2] = (r - kSide / 2) * kChunk, chunk.high[2] = chunk.low[2] + kChunk;
      const float middle = 2200 + 900 * std::sin(c / 2.3f) * std::cos(r / 3.1f);
      chunk.low[1] = middle - 400, chunk.high[1] = middle + 300;
      // A ridge along one row of parts, lower ground on either side.
      for (int pr = 0; pr < terrain::kChunkParts; ++pr)
        for (int pc = 0; pc < terrain::kChunkParts; ++pc) {
          terrain::MeshBox& part = chunk.parts[static_cast<size_t>(pr) * terrain::kChunkParts + pc];
          const float side = kChunk / terrain::kChunkParts;
          const bool ridge = pr == terrain::kChunkParts / 2;
          part.low[0] = chunk.low[0] + pc * side, part.high[0] = part.low[0] + side;
          part.low[2] = chunk.low[2] + pr * side, part.high[2] = part.low[2] + side;
          part.low[1] = ridge ? middle : middle - 400, part.high[1] = ridge ? middle + 300 : middle;
        }
      chunk.error = {0, 2, 8, 30};
      chunk.built = {0, 1, 2, 3};
      blocks[static_cast<size_t>(r / kBlockChunks * 7 + c / kBlockChunks)].push_back(chunk);
    }
  return blocks;
}

void BM_ChunkSight(benchmark::State& state) {
  const std::vector<std::vector<terrain::MeshChunk>> blocks = alpineBlocks();
  std::vector<terrain::MeshChunk> chunks;
  for (const auto& block : blocks) chunks.insert(chunks.end(), block.begin(), block.end());
  std::vector<const terrain::MeshChunk*> pointers;
  for (const terrain::MeshChunk& chunk : chunks) pointers.push_back(&chunk);
  const std::vector<float> slack(chunks.size(), 20.0f), fineSlack(chunks.size(), 5.0f);
  const float eye[3] = {10, 2400, 10};
  long reaching = 0, hidden = 0;
  for (auto _ : state) {
    const terrain::ChunkSight sight = terrain::chunkSight(pointers, slack, fineSlack, eye, 1 / kPixelsPerRadian,
                                                          2 / kPixelsPerRadian, state.range(0) != 0);
    reaching = hidden = 0;
    for (size_t i = 0; i < chunks.size(); ++i) {
      reaching += sight.reachesSkyline[i];
      hidden += sight.hidden[i];
    }
    benchmark::DoNotOptimize(reaching);
  }
  state.counters["chunks"] = static_cast<double>(chunks.size());
  state.counters["reaching"] = static_cast<double>(reaching);
  state.counters["hidden"] = static_cast<double>(hidden);
}
BENCHMARK(BM_ChunkSight)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The level of each chunk in a 90° view east, a frame: with the eye still (argument 0) the levels
// are kept after the first frame; with the eye 1 m farther each frame (argument 1) the chunks in
// view are tested every frame.
void BM_ChunkLevelChoice(benchmark::State& state) {
  const std::vector<std::vector<terrain::MeshChunk>> blocks = alpineBlocks();
  float eye[3] = {10, 2400, 10};
  std::vector<terrain::ChunkAt> inView;
  for (size_t b = 0; b < blocks.size(); ++b)
    for (size_t i = 0; i < blocks[b].size(); ++i) {
      const terrain::MeshChunk& c = blocks[b][i];
      const float x = (c.low[0] + c.high[0]) / 2 - eye[0], z = (c.low[2] + c.high[2]) / 2 - eye[2];
      if (x > std::fabs(z)) inView.push_back({static_cast<int>(b), static_cast<int>(i)});
    }
  terrain::ChunkLevelChoice choice;
  const terrain::LevelTolerances tolerances{8, 1, 2, true};
  long drawn = 0;
  for (auto _ : state) {
    if (state.range(0) != 0) eye[0] += 1;
    const std::vector<int>& levels = choice.choose(blocks, inView, eye, kPixelsPerRadian, tolerances);
    drawn = 0;
    for (int level : levels) drawn += level >= 0;
    benchmark::DoNotOptimize(drawn);
  }
  state.counters["in_view"] = static_cast<double>(inView.size());
  state.counters["drawn"] = static_cast<double>(drawn);
  state.counters["tests"] = static_cast<double>(choice.tests());
}
BENCHMARK(BM_ChunkLevelChoice)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
