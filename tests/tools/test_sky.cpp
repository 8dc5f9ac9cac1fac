#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "records.h"
#include "sky.h"

using namespace pd;
namespace fs = std::filesystem;

TEST(StickFigures, EachComponentNeedsMaxOfVerticesAndEdgesLines) {
  struct Case {
    int vertices;
    std::vector<std::pair<int, int>> edges;
    size_t lines;
  } cases[] = {
      {4, {{0, 1}, {1, 2}, {2, 3}}, 4},                  // a path
      {4, {{0, 1}, {0, 2}, {0, 3}}, 4},                  // a star: the hub is reached, not left
      {3, {{0, 1}, {1, 2}, {0, 2}}, 3},                  // a triangle: the root starts the closing edge
      {4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}}, 5},  // a square with a diagonal: 5 edges
      {2, {}, 2},                                        // lone points keep their lines
  };
  for (const auto& c : cases) {
    auto lines = orientSegments(c.vertices, c.edges);
    EXPECT_EQ(lines.size(), c.lines);
    // every edge is drawn exactly once
    std::multiset<std::pair<int, int>> drawn;
    for (const auto& l : lines)
      if (l.link >= 0) {
        ASSERT_LT(static_cast<size_t>(l.link), lines.size());
        drawn.insert(std::minmax(l.vertex, lines[static_cast<size_t>(l.link)].vertex));
      }
    std::multiset<std::pair<int, int>> want;
    for (auto e : c.edges) want.insert(std::minmax(e.first, e.second));
    EXPECT_EQ(drawn, want);
  }
}

TEST(StickFigures, GreekLettersAreSpelledOut) {
  EXPECT_EQ(greekLetterName("α"), "Alpha");
  EXPECT_EQ(greekLetterName("κ1"), "Kappa1");
  EXPECT_EQ(greekLetterName("θ²"), "Theta2");
}

namespace {
using V3 = std::array<double, 3>;
V3 unit(double raH, double dec) {
  double a = raH * 15 * M_PI / 180, d = dec * M_PI / 180;
  return {std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)};
}
struct Vertex {
  V3 p;
  double u, v;
};
std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string l;
  while (std::getline(in, l)) out.push_back(l + "\n");
  return out;
}
// Texture position where the viewer's triangles put a sky direction, or false.
bool project(const std::vector<Vertex>& v, const V3& d, double& u, double& w) {
  for (size_t t = 0; t + 2 < v.size(); t += 3) {
    const V3 &a = v[t].p, &b = v[t + 1].p, &c = v[t + 2].p;
    V3 e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    V3 pv{d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    double det = e1[0] * pv[0] + e1[1] * pv[1] + e1[2] * pv[2];
    if (std::fabs(det) < 1e-12) continue;
    V3 tv{-a[0], -a[1], -a[2]};
    double s1 = (tv[0] * pv[0] + tv[1] * pv[1] + tv[2] * pv[2]) / det;
    V3 q{tv[1] * e1[2] - tv[2] * e1[1], tv[2] * e1[0] - tv[0] * e1[2], tv[0] * e1[1] - tv[1] * e1[0]};
    double s2 = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
    double dist = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
    if (s1 < -1e-9 || s2 < -1e-9 || s1 + s2 > 1 + 1e-9 || dist <= 0) continue;
    u = v[t].u + s1 * (v[t + 1].u - v[t].u) + s2 * (v[t + 2].u - v[t].u);
    w = v[t].v + s1 * (v[t + 1].v - v[t].v) + s2 * (v[t + 2].v - v[t].v);
    return true;
  }
  return false;
}
}  // namespace

TEST(SkyFiles, SmallCatalogueGivesConsistentFiles) {
  fs::path dir = fs::temp_directory_path() / "pd_sky_fixture";
  fs::create_directories(dir);
  // Three stars of a small triangle figure plus one southern figure that never rises here.
  std::ofstream(dir / "stars.6.json") << R"({"type":"FeatureCollection","features":[
      {"type":"Feature","id":1,"properties":{"mag":1.5,"bv":"0"},"geometry":{"type":"Point","coordinates":[30.0,40.0]}},
      {"type":"Feature","id":2,"properties":{"mag":2.5,"bv":"0"},"geometry":{"type":"Point","coordinates":[40.0,45.0]}},
      {"type":"Feature","id":3,"properties":{"mag":3.5,"bv":"0"},"geometry":{"type":"Point","coordinates":[35.0,35.0]}},
      {"type":"Feature","id":4,"properties":{"mag":6.5,"bv":"0"},"geometry":{"type":"Point","coordinates":[10.0,10.0]}}]})";
  std::ofstream(dir / "starnames.json")
      << R"({"1":{"name":"Testar","bayer":"α","c":"Tst"},"2":{"name":"","bayer":"β","c":"Tst"}})";
  std::ofstream(dir / "constellations.json") << R"({"type":"FeatureCollection","features":[
      {"type":"Feature","id":"Tst","properties":{"name":"Testum","gen":"Testi","rank":"1"},"geometry":{"type":"Point","coordinates":[35,40]}},
      {"type":"Feature","id":"Sou","properties":{"name":"Australis","gen":"Australis","rank":"3"},"geometry":{"type":"Point","coordinates":[100,-70]}}]})";
  std::ofstream(dir / "constellations.lines.json") << R"({"type":"FeatureCollection","features":[
      {"type":"Feature","id":"Tst","properties":{"rank":"1"},"geometry":{"type":"MultiLineString","coordinates":[[[30.0,40.0],[40.0,45.0],[35.0,35.0],[30.0,40.0]]]}},
      {"type":"Feature","id":"Sou","properties":{"rank":"3"},"geometry":{"type":"MultiLineString","coordinates":[[[100,-70],[110,-72]]]}}]})";
  SkyOutput out = buildSky(dir.string(), 256);

  auto stars = lines(out.starCoord);
  ASSERT_EQ(stars.size(), 3u);  // the magnitude 6.5 star is left out
  EXPECT_EQ(readName(stars[0]), "Testar");
  EXPECT_EQ(readName(stars[1]), "Beta Testi");
  EXPECT_EQ(readName(stars[2]), "HIP 3");
  EXPECT_EQ(lines(out.constellationCoord).size(), 2u);

  auto mesh = lines(out.linkedStarMesh);
  EXPECT_EQ(mesh.size(), 3u);  // the triangle only; the southern figure never rises
  int segments = 0;
  for (const auto& l : mesh) {
    int link = readFieldI(l, 5, 4);
    EXPECT_GE(link, 0);
    EXPECT_LE(link, static_cast<int>(mesh.size()));
    segments += link != 0;
  }
  EXPECT_EQ(segments, 3);

  // The drawing under each star of the figure is bright in the atlas.
  auto img = lines(out.constellationImage);
  ASSERT_EQ(img.size(), 6u);
  std::vector<Vertex> verts;
  for (const auto& l : img) {
    double ra, dec;
    decodeSky(std::atof(readName(l).c_str()), readFieldF(l, 2, 3), readFieldF(l, 3, 3), readFieldF(l, 4, 3), ra, dec);
    verts.push_back({unit(ra, dec), readFieldF(l, 5, 8), readFieldF(l, 6, 8)});
  }
  for (auto [raDeg, dec] : {std::pair{30.0, 40.0}, {40.0, 45.0}, {35.0, 35.0}}) {
    double u, v;
    ASSERT_TRUE(project(verts, unit(raDeg / 15, dec), u, v));
    int x = static_cast<int>(u * out.atlas.width), y = static_cast<int>(v * out.atlas.height);
    EXPECT_GT(out.atlas.at(x, y)[0], 180) << raDeg << " " << dec;
  }
  // and the middle of the triangle, away from its lines, is dark
  double u, v;
  ASSERT_TRUE(project(verts, unit(35.0 / 15, 40.0), u, v));
  EXPECT_LT(out.atlas.at(static_cast<int>(u * out.atlas.width), static_cast<int>(v * out.atlas.height))[0], 60);
  fs::remove_all(dir);
}

TEST(StickFigures, SharedStarsAreOneVertexAndTheBestKnownFiguresFitTheLimits) {
  // Figures: A (rank 1) a chain of three stars, B (rank 2) on two of A's stars and one more,
  // repeating A's last segment; C (rank 3) two stars far away; D never rises over the country.
  const std::string json = R"({"features": [
    {"id": "C", "properties": {"rank": "3"}, "geometry": {"coordinates": [[[200, 10], [201, 11]]]}},
    {"id": "B", "properties": {"rank": "2"}, "geometry": {"coordinates": [[[12, 22], [11, 21], [13, 23]]]}},
    {"id": "A", "properties": {"rank": "1"}, "geometry": {"coordinates": [[[10, 20], [11, 21], [12, 22]]]}},
    {"id": "D", "properties": {"rank": "1"}, "geometry": {"coordinates": [[[-30, -60], [-31, -61]]]}}]})";
  std::vector<SkyFigure> figures = readFigures(json);
  ASSERT_EQ(figures.size(), 3u);  // D dropped
  SkyFigureGraph all = figureGraph(figures);
  EXPECT_EQ(all.positions.size(), 6u);  // 2 + 3 + 1 new star of B
  EXPECT_EQ(all.segments, 4u);          // A's two, B's new one, C's one
  EXPECT_EQ(all.lines.size(), 6u);      // max(vertices, edges) per component: 4 + 2

  struct Case {
    size_t maxFigures, maxLines;
    std::vector<std::string> kept;
  };
  for (const Case& c :
       {Case{85, 700, {"A", "B", "C"}}, Case{2, 700, {"A", "B"}}, Case{85, 5, {"A", "B"}}, Case{85, 3, {"A"}}}) {
    std::vector<std::string> ids;
    for (const auto& f : selectFigures(figures, c.maxFigures, c.maxLines)) ids.push_back(f.id);
    EXPECT_EQ(ids, c.kept) << c.maxFigures << " figures, " << c.maxLines << " lines";
  }
}
