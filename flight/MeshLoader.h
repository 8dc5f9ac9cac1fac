#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace flight {

// The plane model as flat arrays, one entry per triangle corner in file order.
struct Mesh {
  int vertexCount = 0;
  std::vector<float> positions;      // 3 per vertex
  std::vector<float> normals;        // 3 per vertex
  std::vector<float> textureCoords;  // 2 per vertex, mirrored to positive values
};

// Reads OBJ models made of triangles whose corners all carry position, texture and normal
// indices. Failures leave `error` with a message that names the file.
class MeshLoader {
 public:
  // The resource "F-18" of type "obj".
  static bool loadObjMesh(Mesh& mesh, std::string& error);
  static bool loadObjFile(const std::filesystem::path& file, Mesh& mesh, std::string& error);
};

}  // namespace flight
