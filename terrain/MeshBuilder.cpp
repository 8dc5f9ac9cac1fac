#include "terrain/MeshBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "terrain/TileGrid.h"

namespace terrain {

namespace {

int blockCapacity(const HeightMap& map) { return static_cast<int>((map.width0 + 1) * (map.height0 + 2)); }

}  // namespace

MeshBuilder::MeshBuilder(HeightMap& heightMap) : map_(heightMap), meshSize_(heightMap.neighboorsImagesNumber) {}

void MeshBuilder::getVertexSizeWithPixelMeterX(float xPixelMeter, float yPixelMeter) {
  if (auto* delegate = map_.delegate()) delegate->heightMapLoadingStatus("Generate 3D points", 0.6f);
  xPixelMeter_ = xPixelMeter;
  yPixelMeter_ = yPixelMeter;
  map_.arrayMeshSize.assign(static_cast<size_t>(std::max(meshSize_, 0)), blockCapacity(map_));
  nbrePixel_ = 0;
  for (int capacity : map_.arrayMeshSize) nbrePixel_ += capacity;
  platform::log("points number: %d", nbrePixel_);
}

void MeshBuilder::textureOffsets(int w, int texCount, int side, unsigned width0, unsigned height0, float& j, float& k) {
  j = k = 0;
  if (texCount == 4) {
    float s = static_cast<float>((side / 2 + 1) * 3);
    if (w == 1 || w == 3) j = -s * static_cast<float>(width0);
    if (w == 2 || w == 3) k = -s * static_cast<float>(height0);
  } else if (w >= 0 && w <= 8) {
    float s = static_cast<float>(((side + 2) / 3) * 3);
    j = -s * static_cast<float>(width0) * static_cast<float>(w % 3);
    k = -s * static_cast<float>(height0) * static_cast<float>(w / 3);
  }
}

std::vector<float> MeshBuilder::getVertexArray(int b) {
  indexVector_.clear();
  currentVertexMeshSize_ = writtenVertexCount_ = 0;
  if (b < 0 || b >= meshSize_ || b >= static_cast<int>(map_.meshFrustumArray.size()) || map_.side <= 0) return {};

  const long side = map_.side;
  const long width = map_.width, height = map_.height;
  const long width0 = map_.width0, height0 = map_.height0;

  // Block extent: rows are meshed in pairs (i − 1, i), columns in pairs (j, j + 1).
  const long top = (b / side) * height0;
  const long left = (b % side) * width0;
  long e = std::min(top + height0, height - 2);
  if (std::lround(map_.yOffset) + e == kGridHeightPixels) e -= 3;
  const long f = std::min(left + width0, width - 2);
  const long i0 = top == 0 ? 1 : top;

  const long rowPairs = e >= i0 ? (e - i0) / 2 + 1 : 0;
  const long columns = f >= left ? ((f - left) / 2 + 1) * 2 : 0;

  MeshBounds& bounds = map_.meshFrustumArray[b];
  float J = 0, K = 0;
  textureOffsets(bounds.textureIndex, map_.texCount, map_.side, map_.width0, map_.height0, J, K);

  const int capacity = blockCapacity(map_);
  const long written = rowPairs * 2 * columns;
  // The capacity bounds every block of the usual odd-width tiles; other tile sizes get the room
  // they need rather than a write past the end.
  const long count = std::max<long>(capacity, written);
  std::vector<float> vertices(static_cast<size_t>(count) * kVertexFloats, 0.0f);

  const float texSize = static_cast<float>(std::max(map_.texSize, 1));
  const unsigned nStride = map_.nbytesPerPixels;
  const bool hasNormals = nStride >= 2 && map_.npixels.size() >= static_cast<size_t>(nStride) * width * height;
  const GridPlacement& placement = map_.startPlacement();
  const bool placed = !placement.empty();
  const float myX = map_.myXCoord, myY = map_.myYCoord;

  float* out = vertices.data();
  auto put = [&](long row, long column) {
    float n1 = -1, n2 = -1;
    if (hasNormals) {
      const uint8_t* n = &map_.npixels[(static_cast<size_t>(row) * width + column) * nStride];
      n1 = n[0] / 255.0f * 2.0f - 1.0f;
      n2 = n[1] / 255.0f * 2.0f - 1.0f;
    }
    const float h = map_.hpixels[static_cast<size_t>(row) * width + column] * kHeightScale;
    if (placed) {
      // Where the point is seen from the start position: the earth's curvature and refraction.
      const FramePoint p = placement.apparent(static_cast<double>(column), static_cast<double>(row), h);
      out[0] = static_cast<float>(p.x);
      out[1] = static_cast<float>(p.y);
      out[2] = static_cast<float>(p.z);
    } else {
      out[0] = (static_cast<float>(column) - myX) * xPixelMeter_;
      out[1] = h;
      out[2] = (static_cast<float>(row) - myY) * yPixelMeter_;
    }
    out[3] = (3.0f * static_cast<float>(column) + J) / texSize;
    out[4] = (3.0f * static_cast<float>(row) + K) / texSize;
    out[5] = n1;
    out[6] = n2;
    out += kVertexFloats;
  };

  indexVector_.reserve(static_cast<size_t>(std::max<long>(rowPairs * 2 - 1, 0) * std::max<long>(columns - 1, 0) * 6));
  uint32_t previous = 0;  // first vertex of the previous row pair
  for (long pair = 0; pair < rowPairs; ++pair) {
    const long i = i0 + 2 * pair;
    const uint32_t d = static_cast<uint32_t>(pair * 2 * columns);
    for (long c = 0; c < columns; ++c) {
      put(i - 1, left + c);
      put(i, left + c);
    }
    for (uint32_t c = 0; c + 1 < static_cast<uint32_t>(columns); ++c) {
      if (pair > 0) {
        const uint32_t p = previous;
        indexVector_.insert(indexVector_.end(), {p + 2 * c + 1, d + 2 * c, d + 2 * c + 2});
        indexVector_.insert(indexVector_.end(), {p + 2 * c + 1, d + 2 * c + 2, p + 2 * c + 3});
      }
    }
    for (uint32_t c = 0; c + 1 < static_cast<uint32_t>(columns); ++c) {
      indexVector_.insert(indexVector_.end(), {d + 2 * c, d + 2 * c + 1, d + 2 * c + 3});
      indexVector_.insert(indexVector_.end(), {d + 2 * c, d + 2 * c + 3, d + 2 * c + 2});
    }
    previous = d;
  }

  if (written > 0) {
    const float* first = vertices.data();
    const float* last = vertices.data() + (written - 1) * kVertexFloats;
    for (int a = 0; a < 3; ++a) bounds.centre[a] = (first[a] + last[a]) * 0.5f;
    const float dx = last[0] - first[0], dz = last[2] - first[2];
    bounds.radius = 0.5f * std::sqrt(dx * dx + dz * dz);
    for (long v = written; v < count; ++v) std::copy(last, last + kVertexFloats, vertices.data() + v * kVertexFloats);
  }
  currentVertexMeshSize_ = static_cast<int>(count);
  writtenVertexCount_ = static_cast<int>(written);
  return vertices;
}

std::vector<uint32_t> MeshBuilder::getIndexArray(int /*block*/) {
  std::vector<uint32_t> indices(indexVector_.begin(), indexVector_.end());
  currentIndexMeshSize_ = static_cast<int>(indices.size());
  indexVector_.clear();
  return indices;
}

}  // namespace terrain
