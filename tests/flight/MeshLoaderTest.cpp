/*
 * Writes small OBJ files into a temporary folder and checks that the loader either expands the
 * indexed faces into flat arrays, one entry per corner, or refuses the file with an error that
 * names it. The tests share one block of vertices, texture coordinates and normals and append
 * their own face lines.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "flight/MeshLoader.h"
#include "tests/support/TileFixture.h"

namespace {

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// the loader opens the file.
void write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

// OBJ indices start at 1, so the highest valid ones here are 4 for positions, 3 for texture
// coordinates and 2 for normals.
const char* kHeader =
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
    "vt 0.25 -0.5\nvt 1 1\nvt -0.75 0\n"
    "vn 0 0 1\nvn 1 0 0\n";

TEST(MeshLoader, ReadsTrianglesCornerByCornerWithMirroredTextureCoordinates) {
  testsupport::TempDir dir;
  write(dir.path() / "m.obj", std::string(kHeader) + "f 1/1/1 2/2/1 3/3/1\nf 4/3/2 2/2/2 1/1/2\n");
  flight::Mesh mesh;
  std::string error;
  ASSERT_TRUE(flight::MeshLoader::loadObjFile(dir.path() / "m.obj", mesh, error)) << error;
  EXPECT_EQ(mesh.vertexCount, 6);
  EXPECT_EQ(mesh.positions, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}));
  // Negative coordinates come back positive: -0.5 as 0.5 and -0.75 as 0.75.
  EXPECT_EQ(mesh.textureCoords, (std::vector<float>{0.25f, 0.5f, 1, 1, 0.75f, 0, 0.75f, 0, 1, 1, 0.25f, 0.5f}));
  EXPECT_EQ(mesh.normals, (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0}));
}

TEST(MeshLoader, RefusesWhatItCannotDrawNamingTheFile) {
  struct Case {
    const char* what;
    const char* faces;
  } cases[] = {{"a four-cornered face", "f 1/1/1 2/2/1 3/3/1 4/3/1\n"},
               {"a corner without a normal", "f 1/1 2/2 3/3\n"},
               {"a corner without texture", "f 1//1 2//1 3//1\n"},
               {"an index past the end", "f 1/1/1 2/2/1 9/3/1\n"},
               {"no faces at all", ""}};
  testsupport::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = dir.path() / "bad.obj";
    write(file, std::string(kHeader) + c.faces);
    flight::Mesh mesh;
    std::string error;
    EXPECT_FALSE(flight::MeshLoader::loadObjFile(file, mesh, error));
    EXPECT_NE(error.find("bad.obj"), std::string::npos) << error;
    // A refused file must leave no half-read triangles in the mesh.
    EXPECT_EQ(mesh.vertexCount, 0);
  }
  flight::Mesh mesh;
  std::string error;
  EXPECT_FALSE(flight::MeshLoader::loadObjFile(dir.path() / "missing.obj", mesh, error));
  EXPECT_NE(error.find("missing.obj"), std::string::npos) << error;
}

}  // namespace
