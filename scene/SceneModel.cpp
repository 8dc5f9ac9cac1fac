#include "scene/SceneModel.h"

#include <algorithm>

#include "terrain/MeshBuilder.h"

namespace scene {

void SceneModel::includeMeshHeights(const std::vector<float>& vertices, int vertexCount) {
  const size_t stride = terrain::kVertexFloats;
  const size_t count = std::min(static_cast<size_t>(std::max(vertexCount, 0)), vertices.size() / stride);
  for (size_t v = 0; v < count; ++v) {
    state_.maxY = std::max(state_.maxY, vertices[v * stride + 1]);
    state_.minY = std::min(state_.minY, vertices[v * stride + 1]);
  }
}

}  // namespace scene
