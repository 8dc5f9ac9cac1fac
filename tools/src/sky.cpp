#include "sky.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <set>
#include <sstream>
#include <stdexcept>

#include "file_error.h"
#include "records.h"

namespace pd {

namespace {
using Json = nlohmann::json;
using V3 = std::array<double, 3>;

Json loadJson(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw FileError(path, "cannot be read");
  try {
    return Json::parse(in);
  } catch (const Json::exception& e) {
    throw FileError(path, std::string("is not valid JSON: ") + e.what());
  }
}
V3 unit(double raDeg, double decDeg) {
  double a = raDeg * std::numbers::pi / 180, d = decDeg * std::numbers::pi / 180;
  return {std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)};
}
double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
V3 add(const V3& a, const V3& b, double s = 1) { return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]}; }
V3 norm(const V3& a) {
  double l = std::sqrt(dot(a, a));
  return {a[0] / l, a[1] / l, a[2] / l};
}
void toRaDec(const V3& v, double& raHours, double& decDeg) {
  decDeg = std::asin(std::clamp(v[2], -1.0, 1.0)) * 180 / std::numbers::pi;
  double ra = std::atan2(v[1], v[0]) * 180 / std::numbers::pi;
  if (ra < 0) ra += 360;
  raHours = ra / 15.0;
}
// The position the viewer reads back from a written right ascension and declination.
V3 quantised(double raHours, double decDeg, SkyFields* fieldsOut = nullptr) {
  SkyFields f = encodeSky(raHours, decDeg);
  if (fieldsOut) *fieldsOut = f;
  double rh, dd;
  decodeSky(std::atof(f.raH.c_str()), std::atof(f.raM.c_str()), std::atof(f.decD.c_str()), std::atof(f.decM.c_str()),
            rh, dd);
  return unit(rh * 15.0, dd);
}
double angle(const V3& a, const V3& b) { return std::atan2(std::sqrt(dot(cross(a, b), cross(a, b))), dot(a, b)); }
// Angular distance from p to the great-circle arc a-b.
double arcDistance(const V3& p, const V3& a, const V3& b) {
  V3 n = cross(a, b);
  double nl = std::sqrt(dot(n, n));
  if (nl < 1e-12) return angle(p, a);
  n = {n[0] / nl, n[1] / nl, n[2] / nl};
  V3 proj = add(p, n, -dot(p, n));
  double pl = std::sqrt(dot(proj, proj));
  if (pl > 1e-12) {
    proj = {proj[0] / pl, proj[1] / pl, proj[2] / pl};
    // inside the arc when the projection lies between a and b
    if (dot(cross(a, proj), n) >= 0 && dot(cross(proj, b), n) >= 0)
      return std::asin(std::min(1.0, std::fabs(dot(p, n))));
  }
  return std::min(angle(p, a), angle(p, b));
}
}  // namespace

std::string greekLetterName(const std::string& s) {
  static const std::vector<std::pair<std::string, std::string>> letters = {
      {"α", "Alpha"}, {"β", "Beta"},    {"γ", "Gamma"},   {"δ", "Delta"}, {"ε", "Epsilon"}, {"ζ", "Zeta"},
      {"η", "Eta"},   {"θ", "Theta"},   {"ι", "Iota"},    {"κ", "Kappa"}, {"λ", "Lambda"},  {"μ", "Mu"},
      {"ν", "Nu"},    {"ξ", "Xi"},      {"ο", "Omicron"}, {"π", "Pi"},    {"ρ", "Rho"},     {"σ", "Sigma"},
      {"τ", "Tau"},   {"υ", "Upsilon"}, {"φ", "Phi"},     {"χ", "Chi"},   {"ψ", "Psi"},     {"ω", "Omega"}};
  std::string out = s;
  for (const auto& [g, n] : letters) {
    size_t p;
    while ((p = out.find(g)) != std::string::npos) out.replace(p, g.size(), n);
  }
  static const std::vector<std::pair<std::string, std::string>> sup = {
      {"¹", "1"}, {"²", "2"}, {"³", "3"}, {"⁴", "4"}, {"⁵", "5"}, {"⁶", "6"}, {"⁷", "7"}, {"⁸", "8"}, {"⁹", "9"}};
  for (const auto& [g, n] : sup) {
    size_t p;
    while ((p = out.find(g)) != std::string::npos) out.replace(p, g.size(), n);
  }
  return out;
}

std::vector<MeshLine> orientSegments(int n, const std::vector<std::pair<int, int>>& edges) {
  const auto N = static_cast<size_t>(n);
  std::vector<std::vector<std::pair<int, int>>> adj(N);
  for (size_t e = 0; e < edges.size(); ++e) {
    adj[static_cast<size_t>(edges[e].first)].push_back({edges[e].second, static_cast<int>(e)});
    adj[static_cast<size_t>(edges[e].second)].push_back({edges[e].first, static_cast<int>(e)});
  }
  // Spanning tree of a component from `root`, skipping edge `skip`; every vertex but the
  // root starts the edge to its parent.
  std::vector<int> parentEdge(N, -2);
  std::vector<char> tree(edges.size(), 0);
  auto grow = [&](int root, int skip, std::vector<int>& members) {
    parentEdge[static_cast<size_t>(root)] = -1;
    members.assign(1, root);
    for (size_t head = 0; head < members.size(); ++head)
      for (auto [w, e] : adj[static_cast<size_t>(members[head])]) {
        if (e == skip || parentEdge[static_cast<size_t>(w)] != -2) continue;
        parentEdge[static_cast<size_t>(w)] = e;
        tree[static_cast<size_t>(e)] = 1;
        members.push_back(w);
      }
  };
  std::vector<MeshLine> lines(N);
  std::vector<MeshLine> extra;
  std::vector<int> members;
  for (int r = 0; r < n; ++r) {
    if (parentEdge[static_cast<size_t>(r)] != -2) continue;
    grow(r, -1, members);
    // An edge outside the tree lies on a cycle: re-root the tree at one of its ends
    // without it, so that the root's own line starts that edge.
    int cyc = -1;
    for (int v : members)
      for (auto [w, e] : adj[static_cast<size_t>(v)])
        if (!tree[static_cast<size_t>(e)] && cyc < 0) cyc = e;
    int root = r;
    if (cyc >= 0) {
      for (int v : members) {
        parentEdge[static_cast<size_t>(v)] = -2;
        for (auto [w, e] : adj[static_cast<size_t>(v)]) tree[static_cast<size_t>(e)] = 0;
      }
      root = edges[static_cast<size_t>(cyc)].first;
      grow(root, cyc, members);
    }
    for (int v : members) {
      int e = parentEdge[static_cast<size_t>(v)];
      int link = -1;
      if (e >= 0)
        link = edges[static_cast<size_t>(e)].first == v ? edges[static_cast<size_t>(e)].second
                                                        : edges[static_cast<size_t>(e)].first;
      lines[static_cast<size_t>(v)] = {v, link};
    }
    if (cyc >= 0) {
      lines[static_cast<size_t>(root)].link = edges[static_cast<size_t>(cyc)].second;
      tree[static_cast<size_t>(cyc)] = 1;
    }
    for (int v : members)
      for (auto [w, e] : adj[static_cast<size_t>(v)])
        if (!tree[static_cast<size_t>(e)] && v == edges[static_cast<size_t>(e)].first) {
          extra.push_back({v, w});
          tree[static_cast<size_t>(e)] = 1;
        }
  }
  lines.insert(lines.end(), extra.begin(), extra.end());
  return lines;
}

namespace {

std::map<std::string, std::string> genitives(const Json& cons) {
  std::map<std::string, std::string> genitive;
  for (const auto& f : cons["features"]) {
    std::string id = f["id"];
    genitive[id] = f["properties"].value("gen", id);
  }
  return genitive;
}

// starCoord.txt: stars to magnitude 6, brightest first, named by proper name, Bayer letter,
// Flamsteed number, variable name or Hipparcos number.
std::string starCatalogue(const Json& stars, const Json& names, const std::map<std::string, std::string>& genitive,
                          int& count) {
  struct Star {
    double mag, raDeg, dec;
    long hip;
  };
  std::vector<Star> list;
  for (const auto& f : stars["features"]) {
    double mag = f["properties"]["mag"].get<double>();
    if (mag > 6.0) continue;
    list.push_back({mag, f["geometry"]["coordinates"][0].get<double>(), f["geometry"]["coordinates"][1].get<double>(),
                    f["id"].get<long>()});
  }
  std::sort(list.begin(), list.end(),
            [](const Star& a, const Star& b) { return a.mag != b.mag ? a.mag < b.mag : a.hip < b.hip; });
  std::string text;
  for (const auto& s : list) {
    std::string name;
    std::string key = std::to_string(s.hip);
    if (names.contains(key)) {
      const auto& n = names[key];
      std::string proper = n.value("name", ""), bayer = n.value("bayer", ""), flam = n.value("flam", "");
      std::string c = n.value("c", "");
      auto g = genitive.find(c);
      std::string gen = g != genitive.end() ? g->second : c;
      if (!proper.empty())
        name = proper;
      else if (!bayer.empty())
        name = greekLetterName(bayer) + " " + gen;
      else if (!flam.empty())
        name = flam + " " + gen;
      else if (!n.value("var", "").empty())
        name = n.value("var", "") + " " + gen;
    }
    if (name.empty()) name = "HIP " + key;
    double ra = s.raDeg < 0 ? s.raDeg + 360 : s.raDeg;
    text += skyLine(toMacRoman(name), ra / 15.0, s.dec, s.mag, 0.0);
    ++count;
  }
  return text;
}

// constellationCoord.txt: one label per constellation, sorted by name.
std::string constellationLabels(const Json& cons, int& count) {
  std::vector<std::pair<std::string, std::string>> labelLines;
  for (const auto& f : cons["features"]) {
    double ra = f["geometry"]["coordinates"][0].get<double>();
    double dec = f["geometry"]["coordinates"][1].get<double>();
    if (ra < 0) ra += 360;
    std::string name = f["properties"].value("name", f["id"].get<std::string>());
    labelLines.push_back({name, skyLine(toMacRoman(name), ra / 15.0, dec, 0.0, 0.0)});
  }
  std::sort(labelLines.begin(), labelLines.end());
  std::string text;
  for (const auto& l : labelLines) text += l.second;
  count = static_cast<int>(labelLines.size());
  return text;
}

}  // namespace

namespace {

std::vector<SkyFigure> figuresOf(const Json& lines) {
  std::vector<SkyFigure> figures;
  for (const auto& f : lines["features"]) {
    SkyFigure fig;
    fig.id = f["id"];
    fig.rank = std::atoi(f["properties"].value("rank", "3").c_str());
    fig.maxDec = -90;
    double sum = 0;
    int cnt = 0;
    for (const auto& l : f["geometry"]["coordinates"]) {
      std::vector<std::pair<double, double>> pl;
      for (const auto& p : l) {
        double ra = p[0].get<double>();
        if (ra < 0) ra += 360;
        double dec = p[1].get<double>();
        pl.push_back({ra, dec});
        fig.maxDec = std::max(fig.maxDec, dec);
        sum += dec;
        ++cnt;
      }
      fig.polylines.push_back(pl);
    }
    fig.meanDec = cnt ? sum / cnt : -90;
    if (fig.maxDec > kLowestRisingDeclination) figures.push_back(std::move(fig));
  }
  return figures;
}

}  // namespace

std::vector<SkyFigure> readFigures(const std::string& linesJson) { return figuresOf(Json::parse(linesJson)); }

SkyFigureGraph figureGraph(const std::vector<SkyFigure>& figs) {
  SkyFigureGraph g;
  std::map<std::pair<long, long>, int> index;
  std::set<std::pair<int, int>> edgeSet;
  std::vector<std::pair<int, int>> edges;
  for (const auto& fig : figs)
    for (const auto& pl : fig.polylines) {
      int prev = -1;
      for (const auto& [ra, dec] : pl) {
        auto key = std::make_pair(std::lround(ra * 1e4), std::lround(dec * 1e4));
        auto it = index.find(key);
        int v;
        if (it == index.end()) {
          v = static_cast<int>(g.positions.size());
          index[key] = v;
          g.positions.push_back(unit(ra, dec));
        } else {
          v = it->second;
        }
        if (prev >= 0 && prev != v) {
          auto e = std::minmax(prev, v);
          if (edgeSet.insert(e).second) edges.push_back(e);
        }
        prev = v;
      }
    }
  g.lines = orientSegments(static_cast<int>(g.positions.size()), edges);
  g.segments = edges.size();
  return g;
}

std::vector<SkyFigure> selectFigures(std::vector<SkyFigure> figures, size_t maxFigures, size_t maxLines) {
  std::stable_sort(figures.begin(), figures.end(), [](const SkyFigure& a, const SkyFigure& b) {
    return a.rank != b.rank ? a.rank < b.rank : a.meanDec > b.meanDec;
  });
  while (figures.size() > maxFigures || figureGraph(figures).lines.size() > maxLines) figures.pop_back();
  return figures;
}

std::string linkedStarMeshText(const SkyFigureGraph& g) {
  std::string text;
  for (const auto& l : g.lines) {
    double rh, dd;
    toRaDec(g.positions[static_cast<size_t>(l.vertex)], rh, dd);
    SkyFields f = encodeSky(rh, dd);
    text += f.raH + "\t" + f.raM + "\t" + f.decD + "\t" + f.decM + "\t" + std::to_string(l.link + 1) + "\n";
  }
  return text;
}

std::string drawFigureCell(Image& atlas, const SkyFigure& fig, int x0, int y0, int size) {
  const int atlasSize = atlas.width;
  std::vector<std::pair<V3, V3>> segs;
  std::vector<V3> starsIn;
  V3 c{0, 0, 0};
  for (const auto& pl : fig.polylines) {
    for (size_t i = 0; i < pl.size(); ++i) {
      double rh = pl[i].first / 15.0;
      V3 p = quantised(rh, pl[i].second);  // where the viewer puts this star
      starsIn.push_back(p);
      c = add(c, p);
      if (i > 0) {
        V3 q = quantised(pl[i - 1].first / 15.0, pl[i - 1].second);
        segs.push_back({q, p});
      }
    }
  }
  c = norm(c);
  V3 east = norm(cross({0, 0, 1}, c));
  if (std::fabs(c[2]) > 0.999) east = {0, 1, 0};
  V3 north = cross(c, east);
  double s = 0;
  for (const auto& p : starsIn) {
    double d = dot(p, c);
    s = std::max({s, std::fabs(dot(p, east) / d), std::fabs(dot(p, north) / d)});
  }
  s = s * 1.12 + 0.03;
  const double cx[4] = {-1, 1, 1, -1}, cy[4] = {-1, -1, 1, 1};
  V3 q[4];
  SkyFields qf[4];
  for (int k = 0; k < 4; ++k) {
    V3 p = norm(add(add(c, east, cx[k] * s), north, cy[k] * s));
    double rh, dd;
    toRaDec(p, rh, dd);
    q[k] = quantised(rh, dd, &qf[k]);
  }
  double u0 = static_cast<double>(x0) / atlasSize, u1 = static_cast<double>(x0 + size) / atlasSize;
  double v0 = static_cast<double>(y0) / atlasSize, v1 = static_cast<double>(y0 + size) / atlasSize;
  const double uu[4] = {u0, u1, u1, u0}, vv[4] = {v1, v1, v0, v0};
  const int tri[6] = {0, 1, 2, 0, 2, 3};
  std::string lines;
  for (int t = 0; t < 6; ++t) {
    int k = tri[t];
    char uv[64];
    std::snprintf(uv, sizeof uv, "\t%.6f\t%.6f", uu[k], vv[k]);
    lines += qf[k].raH + "\t" + qf[k].raM + "\t" + qf[k].decD + "\t" + qf[k].decM + uv + "\n";
  }
  // Texel (a, b) of the cell, a to the right and b upwards in 0..1.
  double lineCore = 0.0035, glow = 0.012, starR = 0.006;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      double a = (px + 0.5) / size, b = 1.0 - (py + 0.5) / size;
      V3 P = a >= b ? add(add(q[0], add(q[1], q[0], -1), a), add(q[2], q[1], -1), b)
                    : add(add(q[0], add(q[2], q[3], -1), a), add(q[3], q[0], -1), b);
      V3 d = norm(P);
      double best = 1e9;
      for (const auto& sg : segs) best = std::min(best, arcDistance(d, sg.first, sg.second));
      double starBest = 1e9;
      for (const auto& st : starsIn) starBest = std::min(starBest, angle(d, st));
      double v = 0;
      if (best < lineCore)
        v = 0.75;
      else if (best < glow)
        v = 0.75 * std::pow(1.0 - (best - lineCore) / (glow - lineCore), 2.0);
      if (starBest < starR)
        v = std::max(v, 1.0);
      else if (starBest < starR * 2.5)
        v = std::max(v, 1.0 - (starBest - starR) / (starR * 1.5));
      // faint wash near the figure so it reads as a drawing, fading with distance
      double wash = std::max(0.0, 0.10 * (1.0 - best / 0.08));
      v = std::max(v, wash);
      atlas.at(x0 + px, y0 + py)[0] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    }
  }
  return lines;
}

SkyOutput buildSky(const std::string& dir, int atlasSize) {
  SkyOutput out;
  Json stars = loadJson(dir + "/stars.6.json");
  Json names = loadJson(dir + "/starnames.json");
  Json cons = loadJson(dir + "/constellations.json");
  out.starCoord = starCatalogue(stars, names, genitives(cons), out.stars);
  out.constellationCoord = constellationLabels(cons, out.constellations);

  // Stick figures of the constellations that rise over the country, within the file's limits.
  std::vector<SkyFigure> figures = selectFigures(figuresOf(loadJson(dir + "/constellations.lines.json")));
  SkyFigureGraph graph = figureGraph(figures);
  out.meshLines = static_cast<int>(graph.lines.size());
  out.meshSegments = static_cast<int>(graph.segments);
  out.linkedStarMesh = linkedStarMeshText(graph);

  // Drawing atlas: one square cell per figure, in the order of their ids.
  std::sort(figures.begin(), figures.end(), [](const SkyFigure& a, const SkyFigure& b) { return a.id < b.id; });
  int cellsPerRow = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(figures.size()))));
  if (cellsPerRow < 1) cellsPerRow = 1;
  int cell = atlasSize / cellsPerRow;
  out.atlas = Image(atlasSize, atlasSize, 1, 0);
  for (size_t fi = 0; fi < figures.size(); ++fi) {
    int col = static_cast<int>(fi) % cellsPerRow, row = static_cast<int>(fi) / cellsPerRow;
    out.constellationImage += drawFigureCell(out.atlas, figures[fi], col * cell + 2, row * cell + 2, cell - 4);
    ++out.drawnConstellations;
  }
  return out;
}

}  // namespace pd
