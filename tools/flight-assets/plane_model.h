// A low-poly jet in the game's model axes: nose +Y, right wing +X, top +Z, metres.
#pragma once
#include <string>
#include <vector>

namespace fa {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

struct Triangle {
  Vec3 p[3];
  float uv[3][2];
};

// Fuselage, canopy, wings, tailplanes, twin fins and engine nozzles.
std::vector<Triangle> buildJet();

// OBJ text: "v", "vt", "vn" lines, then "f a/b/c" triangles (one flat normal per face).
std::string toObj(const std::vector<Triangle>& triangles);

}  // namespace fa
