#pragma once

namespace terrain {

// The view frustum as six planes (a, b, c, d), a·x + b·y + c·z + d ≥ 0 on the inner side with
// (a, b, c) of unit length, taken from the product of a model-view and a projection matrix. The
// renderer skips mesh blocks whose bounding sphere lies wholly outside one plane.
class Frustum {
 public:
  Frustum();
  ~Frustum();
  Frustum(const Frustum&) = default;
  Frustum& operator=(const Frustum&) = default;

  // Both matrices are column-major 4 × 4 arrays of 16 floats (OpenGL storage order).
  void buildFrustumWithModelView(const float* modelView, const float* projection);
  // False when the sphere lies on the outer side of a plane by at least its radius.
  bool isSphereInFrustum(float x, float y, float z, float radius) const;

  float frustum[6][4];
  float clip[16];
  float t = 0;  // last normalisation length
};

}  // namespace terrain
