#include "terrain_stage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>

#include "build_log.h"
#include "file_error.h"
#include "grid.h"
#include "image_io.h"
#include "parallel.h"
#include "tracks.h"

namespace fs = std::filesystem;

namespace pd {

namespace {

bool isSummitCode(const std::string& fcode) {
  return fcode == "PK" || fcode == "MT" || fcode == "PKS" || fcode == "HLL";
}

void setHeightPixel(std::uint8_t* p, std::uint16_t e) {
  p[0] = 0;
  p[1] = static_cast<std::uint8_t>(e >> 8);
  p[2] = static_cast<std::uint8_t>(e & 0xFF);
}

void setNormalPixel(std::uint8_t* q, double nx, double ny, double nz) {
  q[0] = static_cast<std::uint8_t>(std::lround((nx + 1) / 2 * 255));
  q[1] = static_cast<std::uint8_t>(std::lround((nz + 1) / 2 * 255));
  q[2] = static_cast<std::uint8_t>(std::lround(ny * 255));
}

// A file that cannot be read stops the build (a FileError); one that holds nothing inside the
// grid is left out with a warning.
bool loadLayer(const std::string& file, const std::string& name, bool measured, int threads, std::vector<Layer>& into) {
  Layer l;
  l.name = name;
  l.real = measured;
  std::string err;
  if (loadRasterLayer(file, l, err, threads)) {
    into.push_back(std::move(l));
    return true;
  }
  warn("skipping " + file + ": " + err);
  return false;
}

void writeImage(const std::string& path, bool png, const Image& img, int quality, bool fullChroma = false) {
  std::string why;
  bool ok = png ? writePng(path, img, quality, &why) : writeJpeg(path, img, quality, fullChroma, &why);
  requireWritten(ok, path, why);
}

// Copernicus windows of one model make one layer; GLO-30 over GLO-90 where both are.
void loadCopernicus(const Sources& src, int threads, std::vector<Layer>& into) {
  for (const auto& [files, model] : {std::pair{&src.glo90, "Copernicus GLO-90"}, {&src.glo30, "Copernicus GLO-30"}}) {
    if (files->empty()) continue;
    Layer l;
    l.name = std::string(model) + " (" + std::to_string(files->size()) + (files->size() == 1 ? " tile)" : " tiles)");
    l.real = true;
    std::string why;
    if (loadMosaicLayer(*files, l, why, threads))
      into.push_back(std::move(l));
    else
      warn("skipping the " + std::string(model) + " tiles: " + why);
  }
}

void loadImported(const Sources& src, int threads, std::vector<Layer>& into) {
  for (const auto& f : src.userDems)
    if (loadLayer(f, "imported " + fs::path(f).filename().string(), true, threads, into)) into.back().imported = true;
}

}  // namespace

std::pair<long long, long long> posKey(double lat, double lon) {
  return {std::llround(lat * 1e6), std::llround(lon * 1e6)};
}

ElevationLayers loadElevationLayers(const Sources& src, int threads) {
  ElevationLayers e;
  // Where Copernicus covers the whole grid, the coarser sources would weigh nothing anywhere.
  if (copernicusCoversGrid(src)) {
    info("[terrain] Copernicus covers the whole grid: the relief tiles, the Swiss grid and SRTM are not needed");
    loadCopernicus(src, threads, e.finer);
    loadImported(src, threads, e.finer);
    return e;
  }
  e.relief.name = "relief tiles 3.7 km";
  std::string err;
  e.haveRelief = !src.reliefDir.empty() && loadReliefTiles(src.reliefDir, e.relief, err, threads);
  if (!e.haveRelief) warn("coarse relief tiles not found (run tools/fetch-sources): " + err);
  if (!src.swissGrid.empty())
    loadLayer(src.swissGrid, "Swiss 1 km grid", false, threads, e.finer);
  else
    warn("the 1 km Swiss elevation grid is missing (run panorama-data fetch)");
  // SRTM tiles of one resolution make one layer, so that neighbouring tiles join without the
  // feathered edge each would have alone (and one grid-sized field is held, not one per tile).
  struct Mosaic {
    Layer layer;
    int tiles = 0;
    double cellSum = 0;
  };
  std::map<long, Mosaic> mosaics;  // by cell size in 10 m steps: 1" and 3" tiles apart
  for (const auto& f : src.hgt) {
    std::vector<Layer> one;
    if (!loadLayer(f, "SRTM " + fs::path(f).stem().string(), true, threads, one)) continue;
    Mosaic& m = mosaics[std::lround(one[0].resolution / 10)];
    m.cellSum += one[0].resolution;
    if (m.tiles++ == 0) {
      m.layer = std::move(one[0]);
      continue;
    }
    for (size_t i = 0; i < m.layer.height.v.size(); ++i)
      if (!std::isnan(one[0].height.v[i])) m.layer.height.v[i] = one[0].height.v[i];
  }
  for (auto& [cell, m] : mosaics) {
    if (m.tiles > 1) {
      m.layer.resolution = m.cellSum / m.tiles;
      m.layer.name = "SRTM " + std::to_string(m.tiles) + " tiles" + fmt(" of %.0f m", m.layer.resolution);
    }
    e.finer.push_back(std::move(m.layer));
  }
  loadCopernicus(src, threads, e.finer);
  loadImported(src, threads, e.finer);
  return e;
}

ReliefCalibration calibrateRelief(const Field& grey, const std::vector<Layer>& finer) {
  std::vector<std::vector<float>> byGrey(256);
  for (const auto& l : finer)
    for (int y = 0; y < grey.h; y += 4)
      for (int x = 0; x < grey.w; x += 4) {
        float g = grey.at(x, y), m = l.height.at(x, y);
        if (std::isnan(g) || std::isnan(m)) continue;
        byGrey[static_cast<size_t>(std::clamp(static_cast<int>(std::lround(g)), 0, 255))].push_back(m);
      }
  ReliefCalibration c;
  std::vector<double>& lut = c.metres;
  lut.assign(256, std::numeric_limits<double>::quiet_NaN());
  std::vector<int> known;
  for (int g = 0; g < 256; ++g) {
    auto& v = byGrey[static_cast<size_t>(g)];
    if (v.size() < 30) continue;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    lut[static_cast<size_t>(g)] = v[v.size() / 2];
    known.push_back(g);
  }
  c.levels = static_cast<int>(known.size());
  if (known.size() < 2) {
    for (int g = 0; g < 256; ++g) lut[static_cast<size_t>(g)] = g * 8850.0 / 255.0;
    return c;
  }
  for (int g = 0; g < 256; ++g) {
    if (!std::isnan(lut[static_cast<size_t>(g)])) continue;
    auto hi = std::lower_bound(known.begin(), known.end(), g);
    int a, b;
    if (hi == known.begin()) {
      a = known[0];
      b = known[std::min<size_t>(known.size() - 1, 5)];
    } else if (hi == known.end()) {
      b = known.back();
      a = known[known.size() - std::min<size_t>(known.size(), 6)];
    } else {
      a = *(hi - 1);
      b = *hi;
    }
    double la = lut[static_cast<size_t>(a)], lb = lut[static_cast<size_t>(b)];
    lut[static_cast<size_t>(g)] = la + (lb - la) * (g - a) / static_cast<double>(b - a);
  }
  for (int g = 1; g < 256; ++g)
    lut[static_cast<size_t>(g)] = std::max(lut[static_cast<size_t>(g)], lut[static_cast<size_t>(g - 1)]);
  return c;
}

void applyReliefCalibration(Field& grey, const std::vector<double>& lut) {
  for (float& v : grey.v) {
    if (std::isnan(v)) continue;
    double g = std::clamp(static_cast<double>(v), 0.0, 255.0);
    int g0 = std::min(254, static_cast<int>(g));
    double f = g - g0;
    v = static_cast<float>(
        std::max(0.0, lut[static_cast<size_t>(g0)] * (1 - f) + lut[static_cast<size_t>(g0 + 1)] * f));
  }
}

std::vector<Layer> stackLayers(ElevationLayers e) {
  std::vector<Layer> layers;
  if (e.haveRelief) {
    layers.push_back(std::move(e.relief));
  } else {
    Layer flat;
    flat.name = "flat fill";
    flat.resolution = 10000;
    flat.height = Field(kGridW, kGridH, 500);
    layers.push_back(std::move(flat));
  }
  std::stable_sort(e.finer.begin(), e.finer.end(), [](const Layer& a, const Layer& b) {
    if (a.real != b.real) return !a.real;              // measured data on top
    if (a.imported != b.imported) return !a.imported;  // the user's own files over everything
    return a.resolution > b.resolution;
  });
  for (auto& l : e.finer) layers.push_back(std::move(l));
  return layers;
}

SurveyData surveyConstraints(const TerrainContext& ctx) {
  SurveyData s;
  for (const auto& r : ctx.geonames) {
    if (!insideGrid(r.lat, r.lon)) continue;
    if (r.fclass == "T" && isSummitCode(r.fcode) && r.elevation > -1e8) {
      s.points.push_back({r.lat, r.lon, r.elevation, true});
    } else if (r.fclass == "T" && r.fcode == "PASS" && r.elevation > -1e8) {
      s.points.push_back({r.lat, r.lon, r.elevation, false});
    } else if (r.fclass == "H" && r.fcode == "GLCR") {
      s.glaciers.push_back({r.lat, r.lon, std::min(1.0, r.altCount / 10.0)});
    } else if (r.fclass == "P" && r.population > 0) {
      s.towns.push_back({r.lat, r.lon, r.population});
    }
  }
  for (const auto& r : ctx.towns)
    if (r.country != "CH" && r.fclass == "P" && insideGrid(r.lat, r.lon))
      s.towns.push_back({r.lat, r.lon, r.population});
  for (const auto& lake : ctx.lakes) {
    LakeArea la{lake, std::numeric_limits<double>::quiet_NaN()};
    int best = -1;
    for (const auto& r : ctx.geonames) {
      if (r.fclass != "H" || r.fcode != "LK") continue;
      double lvl = r.elevation > -1e8 ? r.elevation : r.dem;
      if (lvl < -1e8 || !pointInFeature(lake, r.lon, r.lat)) continue;
      if (r.altCount > best) {
        best = r.altCount;
        la.level = lvl;
      }
    }
    s.lakes.push_back(std::move(la));
  }
  for (const auto& r : ctx.geonames) {
    if (r.fclass != "H" || (r.fcode != "LK" && r.fcode != "RSV" && r.fcode != "LKS")) continue;
    if (!insideGrid(r.lat, r.lon)) continue;
    double lvl = r.elevation > -1e8 ? r.elevation : r.dem;
    if (lvl < -1e8) continue;
    bool outlined = false;
    for (const auto& l : ctx.lakes)
      if (pointInFeature(l, r.lon, r.lat)) outlined = true;
    if (!outlined) s.lakePoints.push_back({r.lat, r.lon, lvl});
  }
  return s;
}

void writeGridTiles(const std::string& out, const Field& h, const CoverFields& cover, const LandCoverClasses& landCover,
                    const std::vector<int>& tiles, int threads) {
  Progress p("terrain tiles", static_cast<int>(tiles.size()));
  parallelFor(static_cast<int>(tiles.size()), threads, [&](int i) {
    int k = tiles[static_cast<size_t>(i)];
    int tx = (k - 1) % kCols + 1, ty = (k - 1) / kCols + 1;
    Image hi(kTileW, kTileH, 3), ni(kTileW, kTileH, 3);
    for (int y = 0; y < kTileH; ++y)
      for (int x = 0; x < kTileW; ++x) {
        int gx = tileLeft(tx) + x, gy = tileTop(ty) + y;
        setHeightPixel(hi.at(x, y), encodeHeight(h.at(gx, gy)));
        double nx, ny, nz;
        surfaceNormal(h, gx, gy, nx, ny, nz);
        setNormalPixel(ni.at(x, y), nx, ny, nz);
      }
    std::string base = out + "/" + std::to_string(k);
    writeImage(base + "h.png", true, hi, 6);
    writeImage(base + "n.jpg", false, ni, 95, true);
    Image summer, winter;
    colourTiles(h, cover, tx, ty, summer, winter,
                landCover.empty() ? std::vector<std::uint8_t>{} : landCover.sample(colourTileLattice(tx, ty)));
    writeImage(base + "c.jpg", false, summer, 88);
    writeImage(base + "wc.jpg", false, winter, 88);
    p.step();
  });
}

double writeOutsideTiles(const std::string& out, const Field& h) {
  std::vector<float> rim;
  for (int x = 0; x < h.w; ++x) {
    rim.push_back(h.at(x, 0));
    rim.push_back(h.at(x, h.h - 1));
  }
  for (int y = 0; y < h.h; ++y) {
    rim.push_back(h.at(0, y));
    rim.push_back(h.at(h.w - 1, y));
  }
  std::nth_element(rim.begin(), rim.begin() + static_cast<long>(rim.size() / 2), rim.end());
  std::uint16_t e = encodeHeight(rim[rim.size() / 2]);
  Image hi(kTileW, kTileH, 3), ni(kTileW, kTileH, 3);
  for (int y = 0; y < kTileH; ++y)
    for (int x = 0; x < kTileW; ++x) {
      setHeightPixel(hi.at(x, y), e);
      std::uint8_t* q = ni.at(x, y);
      q[0] = 128;
      q[1] = 128;
      q[2] = 255;
    }
  writeImage(out + "/0h.png", true, hi, 6);
  writeImage(out + "/0n.jpg", false, ni, 95, true);
  const std::uint8_t meadow[3] = {118, 138, 96}, snow[3] = {214, 220, 226};
  Image c(kColourW, kColourH, 3), wc(kColourW, kColourH, 3);
  for (int y = 0; y < kColourH; ++y)
    for (int x = 0; x < kColourW; ++x) {
      std::copy(meadow, meadow + 3, c.at(x, y));
      std::copy(snow, snow + 3, wc.at(x, y));
    }
  writeImage(out + "/0c.jpg", false, c, 88);
  writeImage(out + "/0wc.jpg", false, wc, 88);
  return decodeHeight(static_cast<std::uint8_t>(e >> 8), static_cast<std::uint8_t>(e & 0xFF));
}

std::vector<MapTown> mapTowns(const TerrainContext& ctx) {
  std::vector<MapTown> towns;
  for (const auto& r : ctx.geonames)
    if (r.fclass == "P" && r.population >= 15000 && insideGrid(r.lat, r.lon) && r.fcode != "PPLX")
      towns.push_back({r.name, r.lat, r.lon, r.population});
  for (const auto& r : ctx.towns)
    if (r.country != "CH" && r.fclass == "P" && r.population >= 15000 && insideGrid(r.lat, r.lon))
      towns.push_back({r.name, r.lat, r.lon, r.population});
  return towns;
}

bool compareWithMeasuredTile(const std::string& hgtFile, const Field& h, std::vector<double>& d) {
  std::vector<std::uint8_t> raw;
  if (!readFile(hgtFile, raw)) return false;
  int n = static_cast<int>(std::lround(std::sqrt(raw.size() / 2.0)));
  std::string stem = fs::path(hgtFile).stem().string();
  if (stem.size() < 7 || n < 2 || static_cast<size_t>(n) * n * 2 != raw.size()) return false;
  if ((stem[0] != 'N' && stem[0] != 'S') || (stem[3] != 'E' && stem[3] != 'W')) return false;
  double lat0 = std::atoi(stem.substr(1, 2).c_str()) * (stem[0] == 'S' ? -1 : 1);
  double lon0 = std::atoi(stem.substr(4, 3).c_str()) * (stem[3] == 'W' ? -1 : 1);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      double lat = lat0 + 1 - static_cast<double>(r) / (n - 1), lon = lon0 + static_cast<double>(c) / (n - 1);
      if (lat - lat0 < 0.03 || lat0 + 1 - lat < 0.03 || lon - lon0 < 0.03 || lon0 + 1 - lon < 0.03) continue;
      if (!insideGrid(lat, lon)) continue;
      size_t i = (static_cast<size_t>(r) * n + c) * 2;
      auto v = static_cast<std::int16_t>((raw[i] << 8) | raw[i + 1]);
      if (v < -1000) continue;
      d.push_back(h.bilinear(gridX(lon), gridY(lat)) - v);
    }
  return true;
}

namespace {
// Measured data kept as it is: weight above one half.
bool isMeasured(float realWeight) { return realWeight > 0.5f; }
}  // namespace

double measuredShare(const Field& realWeight) {
  if (realWeight.v.empty()) return 0;
  size_t n = static_cast<size_t>(std::count_if(realWeight.v.begin(), realWeight.v.end(), isMeasured));
  return static_cast<double>(n) / static_cast<double>(realWeight.v.size());
}

std::vector<std::uint8_t> measuredFlags(const Field& realWeight) {
  std::vector<std::uint8_t> flags(realWeight.v.size());
  std::transform(realWeight.v.begin(), realWeight.v.end(), flags.begin(),
                 [](float w) { return static_cast<std::uint8_t>(isMeasured(w)); });
  return flags;
}

std::string fidelityReport(const TerrainContext& ctx, const TerrainResult& tr, const Moves& moves,
                           const std::vector<std::string>& measuredTiles) {
  const Field& h = tr.height;
  std::ostringstream rep;
  std::vector<double> dPeak, dPass, dPeakMeasured, dPeakCoarse;
  std::vector<std::pair<double, std::string>> worst;
  for (const auto& r : ctx.geonames) {
    if (!insideGrid(r.lat, r.lon) || r.elevation < -1e8 || r.fclass != "T") continue;
    double lat = r.lat, lon = r.lon;
    auto mv = moves.find(posKey(lat, lon));
    if (mv != moves.end()) {
      lat = mv->second.first;
      lon = mv->second.second;
    }
    double t = h.bilinear(gridX(lon), gridY(lat));
    if (isSummitCode(r.fcode)) {
      dPeak.push_back(t - r.elevation);
      (tr.realWeight.bilinear(gridX(lon), gridY(lat)) > 0.5 ? dPeakMeasured : dPeakCoarse).push_back(t - r.elevation);
      worst.push_back(
          {std::fabs(t - r.elevation), r.name + fmt(" (%.0f m surveyed", r.elevation) + fmt(", %.0f m)", t)});
    } else if (r.fcode == "PASS") {
      dPass.push_back(t - r.elevation);
    }
  }
  Stats sp = absStats(dPeak), ss = absStats(dPass);
  rep << "peaks vs survey: " << sp.n << " peaks, median " << fmt("%.1f", sp.median) << " m, 95% " << fmt("%.1f", sp.p95)
      << " m, max " << fmt("%.1f", sp.max) << " m, beyond 30 m: " << sp.beyond30 << "\n";
  Stats sm = absStats(dPeakMeasured), sc = absStats(dPeakCoarse);
  rep << "  on coarse ground: " << sc.n << " peaks, median " << fmt("%.1f", sc.median) << " m, max "
      << fmt("%.1f", sc.max) << " m, beyond 30 m: " << sc.beyond30 << "\n";
  rep << "  on measured ground: " << sm.n << " peaks, median " << fmt("%.1f", sm.median) << " m, max "
      << fmt("%.1f", sm.max) << " m, beyond 30 m: " << sm.beyond30
      << " (measured ground is not lowered, nor raised by more than 150 m)\n";
  std::sort(worst.begin(), worst.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  rep << "largest peak differences:";
  for (size_t i = 0; i < std::min<size_t>(5, worst.size()); ++i) rep << (i ? "; " : " ") << worst[i].second;
  rep << "\n";
  rep << "passes vs survey: " << ss.n << " passes, median " << fmt("%.1f", ss.median) << " m, max "
      << fmt("%.1f", ss.max) << " m, beyond 30 m: " << ss.beyond30 << "\n";
  rep << "summits over measured data moved onto the measured top: " << tr.snappedSummits << " (median shift "
      << fmt("%.0f", tr.snapMedianMetres) << " m); raised where the measurement cut them: " << tr.raisedSummits
      << "; points fitted in coarse areas: " << tr.adjustedPoints << "\n";
  std::vector<double> all;
  int tiles = 0;
  for (const auto& f : measuredTiles) {
    std::vector<double> d;
    if (!compareWithMeasuredTile(f, h, d) || d.empty()) continue;
    Stats s = absStats(d);
    rep << "terrain vs " << fs::path(f).stem().string() << " posts (" << s.n
        << " inside, 0.03 deg from its edges): median " << fmt("%.1f", s.median) << " m, 95% " << fmt("%.1f", s.p95)
        << " m, max " << fmt("%.1f", s.max) << " m, beyond 30 m: " << s.beyond30 << "\n";
    all.insert(all.end(), d.begin(), d.end());
    ++tiles;
  }
  if (tiles > 1) {
    Stats s = absStats(all);
    rep << "terrain vs all " << tiles << " measured tiles (" << s.n << " posts): median " << fmt("%.1f", s.median)
        << " m, 95% " << fmt("%.1f", s.p95) << " m, max " << fmt("%.1f", s.max) << " m, beyond 30 m: " << s.beyond30
        << "\n";
  }
  rep << "area on measured ground: " << fmt("%.1f", 100.0 * measuredShare(tr.realWeight)) << "% of the grid\n";
  rep << "lakes flattened: " << tr.lakesFlattened << " outlines, " << tr.lakePointsFlattened << " points; "
      << tr.measuredFlatLakes << " lakes found as flats of measured data\n";
  rep << "race corridors: " << tr.trackSamplesCapped << " of " << tr.trackSamples
      << " centre-line samples lowered under the flight line\n";
  return rep.str();
}

std::string buildTerrainTiles(const BuildOptions& opt, const Sources& src, const TerrainContext& ctx, Moves& moves,
                              Field* heights, std::vector<std::uint8_t>* measured) {
  using Clock = std::chrono::steady_clock;
  auto t0 = Clock::now();
  std::ostringstream rep;

  ElevationLayers elevation = loadElevationLayers(src, opt.threads);
  if (elevation.haveRelief) {
    // The relief tiles' grey levels are not linear in height.
    ReliefCalibration c = calibrateRelief(elevation.relief.height, elevation.finer);
    if (c.levels >= 2) {
      rep << "relief tiles calibrated on " << c.levels << " grey levels:";
      for (int g : {120, 140, 160, 180, 200, 220})
        rep << " " << g << "->" << fmt("%.0f", c.metres[static_cast<size_t>(g)]) << " m";
      rep << "\n";
    } else {
      warn("relief tiles not calibrated (no overlapping source); assuming 0..8850 m");
    }
    applyReliefCalibration(elevation.relief.height, c.metres);
  }
  TerrainInputs in;
  in.threads = opt.threads;
  in.layers = stackLayers(std::move(elevation));
  std::vector<std::string> layerNames;
  for (const auto& l : in.layers) {
    layerNames.push_back(l.name);
    rep << "source: " << l.name << fmt(" (%.0f m cells", l.resolution) << (l.real ? ", measured" : ", coarse") << ")\n";
  }

  SurveyData survey = surveyConstraints(ctx);
  in.points = survey.points;
  in.lakes = std::move(survey.lakes);
  in.lakePoints = std::move(survey.lakePoints);
  in.tracks = raceTracks();
  TerrainResult tr = buildTerrain(std::move(in), stageProgress);
  for (size_t i = 0; i < survey.points.size() && i < tr.points.size(); ++i)
    if (survey.points[i].lat != tr.points[i].lat || survey.points[i].lon != tr.points[i].lon)
      moves[posKey(survey.points[i].lat, survey.points[i].lon)] = {tr.points[i].lat, tr.points[i].lon};
  auto tFused = Clock::now();

  CoverFields cover = makeCoverFields(tr.height, tr.water, survey.glaciers, survey.towns, opt.threads,
                                      tileWindowBox(opt).grown(kCoverMargin));
  const LandCoverClasses landCover(src.landcover);
  writeGridTiles(opt.out, tr.height, cover, landCover, gridTilesToWrite(opt), opt.threads);
  double outside = writeOutsideTiles(opt.out, tr.height);
  rep << "outside tiles: flat at " << fmt("%.0f", outside) << " m\n";
  auto tTiles = Clock::now();

  info("[map] drawing swiss_map.png");
  SampleLattice mapPixels{gridLon(0.5), gridLat(0.5), 2 / kPxPerDegLon, 2 / kPxPerDegLat, kMapW, kMapH};
  std::vector<std::uint8_t> mapClasses = landCover.empty() ? std::vector<std::uint8_t>{} : landCover.sample(mapPixels);
  writeImage(opt.out + "/swiss_map.png", true,
             reliefMap(tr.height, cover, mapClasses, ctx.countries, mapTowns(ctx), opt.threads), 6);

  std::vector<std::string> measuredTiles = src.hgt;
  for (const auto& f : src.userDems)
    if (fs::path(f).extension() == ".hgt" || fs::path(f).extension() == ".HGT") measuredTiles.push_back(f);
  rep << fidelityReport(ctx, tr, moves, measuredTiles);
  std::map<int, int> perSource;
  for (int s : tr.tileSource) ++perSource[s];
  rep << "tiles per dominant source:";
  for (auto [s, c] : perSource) rep << " " << layerNames[static_cast<size_t>(s)] << "=" << c;
  rep << "\n";
  auto secs = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
  rep << "terrain timing: height field " << fmt("%.0f", secs(t0, tFused)) << " s, tiles "
      << fmt("%.0f", secs(tFused, tTiles)) << " s\n";
  if (heights) *heights = std::move(tr.height);
  if (measured) *measured = measuredFlags(tr.realWeight);
  return rep.str();
}

}  // namespace pd
