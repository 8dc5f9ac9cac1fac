#include "terrain/MeshLevels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace terrain {

namespace {

// Sorted distinct values of one coordinate; values closer than a hundred-thousandth of their size
// (of 1 at least) count as one. That is well above a float's rounding, and at 70 km from the eye,
// about the farthest a block lies, it is 0.7 m: a fiftieth of the 37.7 m grid step.
std::vector<float> distinctValues(const float* vertices, int count, int stride, int offset) {
  std::vector<float> values(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) values[i] = vertices[static_cast<size_t>(i) * stride + offset];
  std::sort(values.begin(), values.end());
  std::vector<float> distinct;
  for (float v : values)
    if (distinct.empty() || v - distinct.back() > 1e-5f * std::max(1.0f, std::fabs(v))) distinct.push_back(v);
  return distinct;
}

// Grid lines of a level inside [from, to]: from, from + step, …, and `to` itself.
std::vector<int> levelLines(int from, int to, int step) {
  std::vector<int> lines;
  for (int v = from; v < to; v += step) lines.push_back(v);
  lines.push_back(to);
  return lines;
}

// Chunk borders over `cells` grid cells: as many chunks as make sides near `chunkCells`, evenly.
std::vector<int> chunkLines(int cells, int chunkCells) {
  const int n = std::max(1, (cells + chunkCells / 2) / chunkCells);
  std::vector<int> lines;
  for (int i = 0; i <= n; ++i) lines.push_back(static_cast<int>(static_cast<long>(i) * cells / n));
  return lines;
}

struct Builder {
  const MeshGrid& grid;
  const float* vertices;
  int stride;
  bool clockwise;
  std::vector<uint32_t>& out;
  // When set, every triangle's grid points (row, column) × 3 are kept here too.
  std::vector<std::array<int, 6>>* kept = nullptr;

  float height(int r, int c) const { return vertices[static_cast<size_t>(grid.at(r, c)) * stride + 1]; }

  // The box around the grid points of [r0, r1] × [c0, c1].
  MeshBox box(int r0, int r1, int c0, int c1) const {
    MeshBox box;
    for (int k = 0; k < 3; ++k) {
      box.low[k] = std::numeric_limits<float>::max();
      box.high[k] = std::numeric_limits<float>::lowest();
    }
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        const float* v = vertices + static_cast<size_t>(grid.at(r, c)) * stride;
        for (int k = 0; k < 3; ++k) {
          box.low[k] = std::min(box.low[k], v[k]);
          box.high[k] = std::max(box.high[k], v[k]);
        }
      }
    return box;
  }

  // One triangle of grid points (row, column), turned to the block's sense.
  void triangle(int r0, int c0, int r1, int c1, int r2, int c2) {
    // Signed area in (x, z) = (column, row).
    const long area = static_cast<long>(c1 - c0) * (r2 - r0) - static_cast<long>(r1 - r0) * (c2 - c0);
    if (area == 0) return;
    // In (x, z) with z to the south, a negative area is clockwise seen from above.
    const bool isClockwise = area < 0;
    if (kept) kept->push_back({r0, c0, r1, c1, r2, c2});
    if (isClockwise == clockwise)
      out.insert(out.end(), {grid.at(r0, c0), grid.at(r1, c1), grid.at(r2, c2)});
    else
      out.insert(out.end(), {grid.at(r0, c0), grid.at(r2, c2), grid.at(r1, c1)});
  }

  // The two triangles of a cell, split along the diagonal from its north-west corner as the
  // block's own mesh is.
  void cell(int r0, int c0, int r1, int c1) {
    triangle(r0, c0, r1, c0, r1, c1);
    triangle(r0, c0, r1, c1, r0, c1);
  }

  // Triangles between an outer line of points (`outer`, from corner to corner) and an inner line
  // of coarse points, both running along a row line (columns vary, `alongRow`) or a column line.
  // Points are (line, position); the two lines are parallel, so advancing by position gives a
  // strip without overlaps.
  void zipper(int outerLine, const std::vector<int>& outer, int innerLine, const std::vector<int>& inner,
              bool alongRow) {
    auto point = [&](int line, int pos, int& r, int& c) {
      if (alongRow) {
        r = line;
        c = pos;
      } else {
        r = pos;
        c = line;
      }
    };
    size_t i = 0, j = 0;
    while (i + 1 < outer.size() || j + 1 < inner.size()) {
      int ra, ca, rb, cb, rc, cc;
      if (j + 1 >= inner.size() || (i + 1 < outer.size() && outer[i + 1] <= inner[j + 1])) {
        point(outerLine, outer[i], ra, ca);
        point(outerLine, outer[i + 1], rb, cb);
        point(innerLine, inner[j], rc, cc);
        ++i;
      } else {
        point(outerLine, outer[i], ra, ca);
        point(innerLine, inner[j], rb, cb);
        point(innerLine, inner[j + 1], rc, cc);
        ++j;
      }
      triangle(ra, ca, rb, cb, rc, cc);
    }
  }

  uint32_t size() const { return static_cast<uint32_t>(out.size()); }

  // The index lists of `level` for the chunk of grid lines [r0, r1] × [c0, c1].
  void buildLevel(MeshChunk& chunk, int level, int r0, int r1, int c0, int c1) {
    const int step = kLevelSteps[level];
    std::vector<int> rows = levelLines(r0, r1, step), columns = levelLines(c0, c1, step);
    const bool tooSmall = level > 0 && (rows.size() < 4 || columns.size() < 4);
    // A chunk too small for the coarsest step draws it as its four sides joined to its middle
    // point, when the next finer level has cells of its own.
    const bool fan =
        tooSmall && level == kLevelCount - 1 && chunk.built[level - 1] == level - 1 && r1 - r0 >= 2 && c1 - c0 >= 2;
    if (fan) {
      rows = {r0, (r0 + r1) / 2, r1};
      columns = {c0, (c0 + c1) / 2, c1};
    } else if (tooSmall) {
      // Too small for this step: the finer level stands in.
      chunk.first[level] = chunk.first[level - 1];
      chunk.count[level] = chunk.count[level - 1];
      chunk.interiorCount[level] = chunk.interiorCount[level - 1];
      chunk.error[level] = chunk.error[level - 1];
      chunk.built[level] = chunk.built[level - 1];
      return;
    }
    chunk.built[level] = level;
    chunk.first[level] = size();
    if (level == 0) {
      for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) cell(r, c, r + 1, c + 1);
      chunk.interiorCount[0] = chunk.count[0] = size() - chunk.first[0];
      chunk.error[0] = 0;
      return;
    }
    const size_t n = rows.size(), m = columns.size();
    for (size_t i = 1; i + 2 < n; ++i)
      for (size_t j = 1; j + 2 < m; ++j) cell(rows[i], columns[j], rows[i + 1], columns[j + 1]);
    chunk.interiorCount[level] = size() - chunk.first[level];
    // The sides at the level itself right after the interior, so that the whole chunk is one
    // range; then the sides at each finer level.
    std::vector<std::array<int, 6>> fanTriangles;
    if (fan) kept = &fanTriangles;
    for (int sideLevel = level; sideLevel >= 0; --sideLevel) {
      sides(chunk.sides[level], sideLevel, rows, columns);
      if (sideLevel == level) chunk.count[level] = size() - chunk.first[level];
    }
    kept = nullptr;
    // A fan's triangles are not the level's cells: its error is measured on them, with its sides
    // at every level.
    chunk.error[level] = fan ? error(fanTriangles) : error(rows, columns);
  }

  // The four strips joining the interior within the level's lines `rows` × `columns` to the
  // chunk's sides through the points of `sideLevel`.
  void sides(std::array<std::array<IndexRange, kLevelCount>, kChunkSides>& strips, int sideLevel,
             const std::vector<int>& rows, const std::vector<int>& columns) {
    const size_t n = rows.size(), m = columns.size();
    const int r0 = rows.front(), r1 = rows.back(), c0 = columns.front(), c1 = columns.back();
    const std::vector<int> innerColumns(columns.begin() + 1, columns.end() - 1);
    const std::vector<int> innerRows(rows.begin() + 1, rows.end() - 1);
    const std::vector<int> outerColumns = levelLines(c0, c1, kLevelSteps[sideLevel]);
    const std::vector<int> outerRows = levelLines(r0, r1, kLevelSteps[sideLevel]);
    for (int side = 0; side < kChunkSides; ++side) {
      const uint32_t first = size();
      switch (side) {
        case kNorthSide:
          zipper(r0, outerColumns, rows[1], innerColumns, true);
          break;
        case kSouthSide:
          zipper(r1, outerColumns, rows[n - 2], innerColumns, true);
          break;
        case kWestSide:
          zipper(c0, outerRows, columns[1], innerRows, false);
          break;
        default:
          zipper(c1, outerRows, columns[m - 2], innerRows, false);
          break;
      }
      strips[side][sideLevel] = {first, size() - first};
    }
  }

  // Largest distance in height between the grid points of [r0, r1] × [c0, c1] and the surface of
  // the level's cells (lines `rows` × `columns`).
  float error(const std::vector<int>& rows, const std::vector<int>& columns) const {
    float worst = 0;
    for (size_t a = 0; a + 1 < rows.size(); ++a)
      for (size_t b = 0; b + 1 < columns.size(); ++b) {
        const int r0 = rows[a], r1 = rows[a + 1], c0 = columns[b], c1 = columns[b + 1];
        const float y00 = height(r0, c0), y01 = height(r0, c1), y10 = height(r1, c0), y11 = height(r1, c1);
        for (int r = r0; r <= r1; ++r)
          for (int c = c0; c <= c1; ++c) {
            const float v = static_cast<float>(r - r0) / static_cast<float>(r1 - r0);
            const float u = static_cast<float>(c - c0) / static_cast<float>(c1 - c0);
            const float y = v >= u ? y00 + v * (y10 - y00) + u * (y11 - y10) : y00 + u * (y01 - y00) + v * (y11 - y01);
            worst = std::max(worst, std::fabs(height(r, c) - y));
          }
      }
    return worst;
  }

  // Largest distance in height between the grid points and the triangles (of grid points) over them.
  float error(const std::vector<std::array<int, 6>>& triangles) const {
    float worst = 0;
    for (const auto& t : triangles) {
      const int ra = t[0], ca = t[1], rb = t[2], cb = t[3], rc = t[4], cc = t[5];
      const long area = static_cast<long>(cb - ca) * (rc - ra) - static_cast<long>(rb - ra) * (cc - ca);
      if (area == 0) continue;
      const float ya = height(ra, ca), yb = height(rb, cb), yc = height(rc, cc);
      for (int r = std::min({ra, rb, rc}); r <= std::max({ra, rb, rc}); ++r)
        for (int c = std::min({ca, cb, cc}); c <= std::max({ca, cb, cc}); ++c) {
          // Barycentric weights from the signed areas of the point with each edge.
          const long wa = static_cast<long>(cb - c) * (rc - r) - static_cast<long>(rb - r) * (cc - c);
          const long wb = static_cast<long>(cc - c) * (ra - r) - static_cast<long>(rc - r) * (ca - c);
          const long wc = area - wa - wb;
          const bool inside = area > 0 ? (wa >= 0 && wb >= 0 && wc >= 0) : (wa <= 0 && wb <= 0 && wc <= 0);
          if (!inside) continue;
          const float y = (static_cast<float>(wa) * ya + static_cast<float>(wb) * yb + static_cast<float>(wc) * yc) /
                          static_cast<float>(area);
          worst = std::max(worst, std::fabs(height(r, c) - y));
        }
    }
    return worst;
  }
};

}  // namespace

MeshGrid findMeshGrid(const float* vertices, int vertexCount, int stride, int columnOffset, int rowOffset) {
  MeshGrid grid;
  if (!vertices || vertexCount < 4) return grid;
  const std::vector<float> xs = distinctValues(vertices, vertexCount, stride, columnOffset);
  const std::vector<float> zs = distinctValues(vertices, vertexCount, stride, rowOffset);
  if (xs.size() < 2 || zs.size() < 2) return grid;
  const int columns = static_cast<int>(xs.size()), rows = static_cast<int>(zs.size());
  if (static_cast<long>(rows) * columns > vertexCount) return grid;
  const float dx = (xs.back() - xs.front()) / static_cast<float>(columns - 1);
  const float dz = (zs.back() - zs.front()) / static_cast<float>(rows - 1);
  constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> cells(static_cast<size_t>(rows) * columns, kNone);
  for (int i = 0; i < vertexCount; ++i) {
    const float* v = vertices + static_cast<size_t>(i) * stride;
    const float fc = (v[columnOffset] - xs.front()) / dx, fr = (v[rowOffset] - zs.front()) / dz;
    const long c = std::lround(fc), r = std::lround(fr);
    // Every vertex must sit on a grid point: uneven spacing is no grid.
    if (std::fabs(fc - static_cast<float>(c)) > 0.01f || std::fabs(fr - static_cast<float>(r)) > 0.01f) return grid;
    uint32_t& cell = cells[static_cast<size_t>(r) * columns + c];
    if (cell == kNone) cell = static_cast<uint32_t>(i);
  }
  if (std::find(cells.begin(), cells.end(), kNone) != cells.end()) return grid;
  grid.rows = rows;
  grid.columns = columns;
  grid.vertex = std::move(cells);
  return grid;
}

bool trianglesClockwise(const float* vertices, const uint32_t* indices, int indexCount, int stride) {
  for (int t = 0; t + 2 < indexCount; t += 3) {
    const float* a = vertices + static_cast<size_t>(indices[t]) * stride;
    const float* b = vertices + static_cast<size_t>(indices[t + 1]) * stride;
    const float* c = vertices + static_cast<size_t>(indices[t + 2]) * stride;
    const float area = (b[0] - a[0]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[0] - a[0]);
    if (area != 0) return area < 0;
  }
  return false;
}

MeshLevels buildMeshLevels(const MeshGrid& grid, const float* vertices, bool clockwise, int stride, int chunkCells) {
  MeshLevels levels;
  if (!grid.valid() || !vertices || chunkCells < 1) return levels;
  Builder builder{grid, vertices, stride, clockwise, levels.indices};
  const std::vector<int> rowChunks = chunkLines(grid.rows - 1, chunkCells);
  const std::vector<int> columnChunks = chunkLines(grid.columns - 1, chunkCells);
  for (size_t a = 0; a + 1 < rowChunks.size(); ++a)
    for (size_t b = 0; b + 1 < columnChunks.size(); ++b) {
      const int r0 = rowChunks[a], r1 = rowChunks[a + 1], c0 = columnChunks[b], c1 = columnChunks[b + 1];
      MeshChunk chunk;
      const MeshBox whole = builder.box(r0, r1, c0, c1);
      std::copy(whole.low, whole.low + 3, chunk.low);
      std::copy(whole.high, whole.high + 3, chunk.high);
      for (int pr = 0; pr < kChunkParts; ++pr)
        for (int pc = 0; pc < kChunkParts; ++pc)
          chunk.parts[static_cast<size_t>(pr) * kChunkParts + pc] =
              builder.box(r0 + (r1 - r0) * pr / kChunkParts, r0 + (r1 - r0) * (pr + 1) / kChunkParts,
                          c0 + (c1 - c0) * pc / kChunkParts, c0 + (c1 - c0) * (pc + 1) / kChunkParts);
      for (int level = 0; level < kLevelCount; ++level) builder.buildLevel(chunk, level, r0, r1, c0, c1);
      const int index = static_cast<int>(a * (columnChunks.size() - 1) + b);
      const int columnsOfChunks = static_cast<int>(columnChunks.size() - 1);
      if (a > 0) chunk.neighbour[kNorthSide] = index - columnsOfChunks;
      if (a + 2 < rowChunks.size()) chunk.neighbour[kSouthSide] = index + columnsOfChunks;
      if (b > 0) chunk.neighbour[kWestSide] = index - 1;
      if (b + 2 < columnChunks.size()) chunk.neighbour[kEastSide] = index + 1;
      levels.chunks.push_back(chunk);
    }
  return levels;
}

ChunkRanges chunkRanges(const MeshChunk& chunk, int level, const std::array<int, kChunkSides>& sideLevels) {
  ChunkRanges ranges;
  level = std::clamp(level, 0, kLevelCount - 1);
  auto add = [&](IndexRange r) {
    if (r.count == 0) return;
    IndexRange* last = ranges.size > 0 ? &ranges.range[static_cast<size_t>(ranges.size) - 1] : nullptr;
    if (last && last->first + last->count == r.first)
      last->count += r.count;
    else
      ranges.range[static_cast<size_t>(ranges.size++)] = r;
  };
  if (level == 0) {
    add({chunk.first[0], chunk.count[0]});
    return ranges;
  }
  add({chunk.first[level], chunk.interiorCount[level]});
  for (int side = 0; side < kChunkSides; ++side)
    add(chunk.sides[level][side][std::clamp(sideLevels[static_cast<size_t>(side)], 0, level)]);
  return ranges;
}

std::array<int, kChunkSides> sideLevels(const std::vector<MeshChunk>& chunks, const std::vector<int>& levels,
                                        size_t index) {
  std::array<int, kChunkSides> sides{};
  const int own = levels[index];
  for (int side = 0; side < kChunkSides; ++side) {
    const int n = chunks[index].neighbour[static_cast<size_t>(side)];
    if (n == kNoNeighbour)
      sides[static_cast<size_t>(side)] = 0;
    else if (levels[static_cast<size_t>(n)] < 0)
      sides[static_cast<size_t>(side)] = own;
    else
      sides[static_cast<size_t>(side)] = std::min(own, levels[static_cast<size_t>(n)]);
  }
  return sides;
}

float distanceToChunk(const MeshChunk& chunk, const float eye[3]) {
  float d2 = 0;
  for (int k = 0; k < 3; ++k) {
    const float d = std::max({chunk.low[k] - eye[k], 0.0f, eye[k] - chunk.high[k]});
    d2 += d * d;
  }
  return std::sqrt(d2);
}

int chooseLevel(const MeshChunk& chunk, const float eye[3], float pixelsPerRadian, float tolerancePixels) {
  const float distance = distanceToChunk(chunk, eye);
  int chosen = 0;
  for (int level = 1; level < kLevelCount; ++level) {
    if (distance <= 0) break;
    // Seen from that distance, the height error spans this many pixels (small angles).
    const float pixels = chunk.error[level] / distance * pixelsPerRadian;
    if (pixels > tolerancePixels) break;
    chosen = level;
  }
  return chosen;
}

}  // namespace terrain
