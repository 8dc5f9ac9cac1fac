/*
 * Reads a triangle OBJ model into flat, unindexed arrays that can be drawn corner by corner. The
 * resource lookup ends in the same path as loading from a given file. That path parses the whole
 * model first, then checks each face and corner while copying, and gives up at the first one it
 * cannot use. On failure the mesh is left empty, so a caller never sees a half-filled one.
 */
#include "flight/MeshLoader.h"

#include <tiny_obj_loader.h>

#include <cmath>
#include <fstream>

#include "platform/Log.h"
#include "platform/Paths.h"

namespace flight {

// If the resource is not found, `mesh` keeps its former content; it is cleared only once
// loadObjFile() runs.
bool MeshLoader::loadObjMesh(Mesh& mesh, std::string& error) {
  auto file = platform::Resources::find("F-18", "obj");
  if (!file) {
    error = "cannot open the plane model \"F-18.obj\": no such resource";
    return false;
  }
  return loadObjFile(*file, mesh, error);
}

bool MeshLoader::loadObjFile(const std::filesystem::path& file, Mesh& mesh, std::string& error) {
  // Cleared before the file is opened, so the early failures below also leave an empty mesh.
  mesh = Mesh{};
  const std::string name = file.string();
  std::ifstream in(file);
  if (!in) {
    error = "cannot open the plane model \"" + name + "\"";
    return false;
  }
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warning, loadError;
  // No triangulation: a face must already be a triangle.
  const bool ok = tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &loadError, &in, nullptr, false);
  if (!ok) {
    error = "cannot read the plane model \"" + name + "\": " + loadError;
    return false;
  }
  size_t faces = 0;
  for (const auto& shape : shapes) faces += shape.mesh.num_face_vertices.size();
  if (faces == 0) {
    error = "the plane model \"" + name + "\" has no faces";
    return false;
  }
  // Three corners with 3 floats each make 9 per face, and 3 corners with 2 texture floats make 6:
  // 100 faces need 900 and 600.
  mesh.positions.reserve(faces * 9);
  mesh.normals.reserve(faces * 9);
  mesh.textureCoords.reserve(faces * 6);
  for (const auto& shape : shapes) {
    size_t offset = 0;
    for (size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f) {
      const int corners = shape.mesh.num_face_vertices[f];
      // The reserved sizes, the step of `offset` and the final vertex count all rely on three
      // corners per face.
      if (corners != 3) {
        error = "the plane model \"" + name + "\" has a face with " + std::to_string(corners) +
                " corners; only triangles are read";
        mesh = Mesh{};
        return false;
      }
      for (int c = 0; c < 3; ++c) {
        const tinyobj::index_t& i = shape.mesh.indices[offset + static_cast<size_t>(c)];
        // The parser gives -1 for an index the file leaves out. The upper bounds test the last
        // component read: vertex index 2 reads floats 6 to 8, so at least 9 must exist.
        if (i.vertex_index < 0 || i.texcoord_index < 0 || i.normal_index < 0 ||
            static_cast<size_t>(i.vertex_index) * 3 + 2 >= attrib.vertices.size() ||
            static_cast<size_t>(i.texcoord_index) * 2 + 1 >= attrib.texcoords.size() ||
            static_cast<size_t>(i.normal_index) * 3 + 2 >= attrib.normals.size()) {
          error = "the plane model \"" + name +
                  "\" has a face corner without a valid position, texture and "
                  "normal index";
          mesh = Mesh{};
          return false;
        }
        for (int k = 0; k < 3; ++k)
          mesh.positions.push_back(attrib.vertices[static_cast<size_t>(i.vertex_index) * 3 + k]);
        // The sign is dropped, so -0.25 is stored as 0.25.
        for (int k = 0; k < 2; ++k)
          mesh.textureCoords.push_back(std::fabs(attrib.texcoords[static_cast<size_t>(i.texcoord_index) * 2 + k]));
        for (int k = 0; k < 3; ++k) mesh.normals.push_back(attrib.normals[static_cast<size_t>(i.normal_index) * 3 + k]);
      }
      offset += 3;
    }
  }
  mesh.vertexCount = static_cast<int>(faces * 3);
  platform::log("plane num vert:%d ", mesh.vertexCount);
  return true;
}

}  // namespace flight
