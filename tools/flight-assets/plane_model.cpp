#include "plane_model.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace fa {

namespace {

Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 normalise(Vec3 a) {
  float l = std::sqrt(dot(a, a));
  return l > 0 ? Vec3{a.x / l, a.y / l, a.z / l} : Vec3{0, 0, 1};
}

// Texture atlas regions (u, v in 0..1): the skin is a planar top view of the plane; the canopy
// glass and the nozzles have their own patches.
void skinUv(const Vec3& p, float uv[2]) {
  uv[0] = 0.05f + (p.x + 7.0f) / 14.0f * 0.8f;
  uv[1] = 0.05f + (p.y + 9.0f) / 18.0f * 0.9f;
}

// A convex piece: every triangle is wound so its normal points away from the piece's centre.
struct Piece {
  std::vector<Triangle>& out;
  Vec3 centre;
  int region;  // 0 skin, 1 glass, 2 nozzle
  void tri(Vec3 a, Vec3 b, Vec3 c) {
    Triangle t{{a, b, c}, {}};
    Vec3 n = cross(sub(b, a), sub(c, a));
    Vec3 mid{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
    if (dot(n, sub(mid, centre)) < 0) std::swap(t.p[1], t.p[2]);
    for (int i = 0; i < 3; ++i) {
      if (region == 0) {
        skinUv(t.p[i], t.uv[i]);
      } else {
        // Patches in the right-hand column of the atlas.
        float u0 = 0.9f, v0 = region == 1 ? 0.80f : 0.60f;
        t.uv[i][0] = u0 + 0.08f * (0.5f + 0.5f * std::sin(t.p[i].x + t.p[i].y));
        t.uv[i][1] = v0 + 0.15f * (0.5f + 0.5f * std::cos(t.p[i].y - t.p[i].z));
      }
    }
    out.push_back(t);
  }
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    tri(a, b, c);
    tri(a, c, d);
  }
};

// A tube along Y through elliptical sections (y, half width, half height, centre height).
struct Section {
  float y, rx, rz, cz;
};

void loft(std::vector<Triangle>& out, const std::vector<Section>& sections, int sides, int region, bool capEnd) {
  for (size_t s = 0; s + 1 < sections.size(); ++s) {
    const Section& a = sections[s];
    const Section& b = sections[s + 1];
    Piece piece{out, {0, (a.y + b.y) / 2, (a.cz + b.cz) / 2}, region};
    for (int k = 0; k < sides; ++k) {
      float t0 = 2 * std::numbers::pi_v<float> * k / sides, t1 = 2 * std::numbers::pi_v<float> * (k + 1) / sides;
      Vec3 a0{a.rx * std::cos(t0), a.y, a.cz + a.rz * std::sin(t0)};
      Vec3 a1{a.rx * std::cos(t1), a.y, a.cz + a.rz * std::sin(t1)};
      Vec3 b0{b.rx * std::cos(t0), b.y, b.cz + b.rz * std::sin(t0)};
      Vec3 b1{b.rx * std::cos(t1), b.y, b.cz + b.rz * std::sin(t1)};
      if (a.rx < 0.01f) {
        piece.tri(a0, b1, b0);
      } else if (b.rx < 0.01f) {
        piece.tri(a0, a1, b0);
      } else {
        piece.quad(a0, a1, b1, b0);
      }
    }
  }
  if (capEnd) {
    const Section& e = sections.back();
    Piece cap{out, {0, e.y + 1.0f, e.cz}, 2};
    Vec3 centre{0, e.y, e.cz};
    for (int k = 0; k < sides; ++k) {
      float t0 = 2 * std::numbers::pi_v<float> * k / sides, t1 = 2 * std::numbers::pi_v<float> * (k + 1) / sides;
      cap.tri(centre, {e.rx * std::cos(t0), e.y, e.cz + e.rz * std::sin(t0)},
              {e.rx * std::cos(t1), e.y, e.cz + e.rz * std::sin(t1)});
    }
  }
}

// A thin slab between a root and a tip chord, each given by leading and trailing edge points;
// `side` +1 right, −1 left.
void slab(std::vector<Triangle>& out, Vec3 rootLead, Vec3 rootTrail, Vec3 tipLead, Vec3 tipTrail, float thickness,
          Vec3 up) {
  auto off = [&](Vec3 p, float s) { return Vec3{p.x + up.x * s, p.y + up.y * s, p.z + up.z * s}; };
  const float h = thickness / 2, tipH = thickness / 4;
  Vec3 rl0 = off(rootLead, -h), rl1 = off(rootLead, h), rt0 = off(rootTrail, -h), rt1 = off(rootTrail, h);
  Vec3 tl0 = off(tipLead, -tipH), tl1 = off(tipLead, tipH), tt0 = off(tipTrail, -tipH), tt1 = off(tipTrail, tipH);
  Vec3 c{(rootLead.x + rootTrail.x + tipLead.x + tipTrail.x) / 4,
         (rootLead.y + rootTrail.y + tipLead.y + tipTrail.y) / 4,
         (rootLead.z + rootTrail.z + tipLead.z + tipTrail.z) / 4};
  Piece p{out, c, 0};
  p.quad(rl1, rt1, tt1, tl1);  // upper surface
  p.quad(rl0, tl0, tt0, rt0);  // lower surface
  p.quad(rl0, rl1, tl1, tl0);  // leading edge
  p.quad(rt0, tt0, tt1, rt1);  // trailing edge
  p.quad(tl0, tl1, tt1, tt0);  // tip
  p.quad(rl0, rt0, rt1, rl1);  // root
}

}  // namespace

std::vector<Triangle> buildJet() {
  std::vector<Triangle> t;
  // Fuselage from the nose tip to the tail, slightly flattened.
  loft(t,
       {{9.0f, 0.0f, 0.0f, 0.1f},
        {8.2f, 0.25f, 0.25f, 0.1f},
        {7.0f, 0.5f, 0.5f, 0.15f},
        {5.5f, 0.75f, 0.75f, 0.2f},
        {4.0f, 0.95f, 0.9f, 0.2f},
        {2.0f, 1.3f, 0.95f, 0.1f},
        {0.0f, 1.45f, 0.9f, 0.0f},
        {-2.5f, 1.5f, 0.85f, 0.0f},
        {-5.0f, 1.35f, 0.8f, 0.0f},
        {-7.0f, 1.15f, 0.7f, 0.0f}},
       12, 0, false);
  // Canopy: a glass bubble over the front of the fuselage.
  loft(t,
       {{5.6f, 0.0f, 0.0f, 0.75f},
        {5.0f, 0.35f, 0.3f, 0.8f},
        {4.0f, 0.5f, 0.5f, 0.8f},
        {2.8f, 0.5f, 0.45f, 0.75f},
        {1.8f, 0.35f, 0.3f, 0.7f},
        {1.2f, 0.0f, 0.0f, 0.65f}},
       10, 1, false);
  // Twin engine nozzles.
  for (float side : {-0.55f, 0.55f}) {
    std::vector<Section> s = {{-7.0f, 0.5f, 0.5f, 0.0f}, {-8.0f, 0.45f, 0.45f, 0.0f}};
    size_t first = t.size();
    loft(t, s, 10, 2, true);
    for (size_t i = first; i < t.size(); ++i)
      for (auto& p : t[i].p) p.x += side;
  }
  // Wings, tailplanes and the two canted fins.
  for (float s : {-1.0f, 1.0f}) {
    slab(t, {s * 1.2f, 2.5f, 0.0f}, {s * 1.2f, -3.2f, 0.0f}, {s * 6.2f, -1.6f, -0.1f}, {s * 6.2f, -3.0f, -0.1f}, 0.35f,
         {0, 0, 1});
    // Leading-edge extension along the fuselage.
    slab(t, {s * 0.9f, 6.0f, 0.0f}, {s * 1.2f, 2.0f, 0.0f}, {s * 1.25f, 5.5f, 0.0f}, {s * 1.9f, 1.8f, 0.0f}, 0.2f,
         {0, 0, 1});
    slab(t, {s * 1.1f, -5.6f, -0.1f}, {s * 1.1f, -8.0f, -0.1f}, {s * 3.6f, -7.2f, -0.2f}, {s * 3.6f, -8.3f, -0.2f},
         0.2f, {0, 0, 1});
    slab(t, {s * 1.0f, -3.8f, 0.6f}, {s * 1.0f, -7.2f, 0.6f}, {s * 1.7f, -6.3f, 3.4f}, {s * 1.7f, -7.6f, 3.4f}, 0.2f,
         {1, 0, 0});
  }
  return t;
}

std::string toObj(const std::vector<Triangle>& triangles) {
  std::string out = "# panorama jet: nose +Y, right wing +X, top +Z, metres\n";
  char line[160];
  for (const auto& t : triangles)
    for (const auto& p : t.p) {
      std::snprintf(line, sizeof line, "v %.4f %.4f %.4f\n", p.x, p.y, p.z);
      out += line;
    }
  for (const auto& t : triangles)
    for (const auto& uv : t.uv) {
      std::snprintf(line, sizeof line, "vt %.4f %.4f\n", uv[0], uv[1]);
      out += line;
    }
  for (const auto& t : triangles) {
    Vec3 n = normalise(cross(sub(t.p[1], t.p[0]), sub(t.p[2], t.p[0])));
    std::snprintf(line, sizeof line, "vn %.4f %.4f %.4f\n", n.x, n.y, n.z);
    out += line;
  }
  for (size_t i = 0; i < triangles.size(); ++i) {
    const size_t v = i * 3 + 1, n = i + 1;
    std::snprintf(line, sizeof line, "f %zu/%zu/%zu %zu/%zu/%zu %zu/%zu/%zu\n", v, v, n, v + 1, v + 1, n, v + 2, v + 2,
                  n);
    out += line;
  }
  return out;
}

}  // namespace fa
