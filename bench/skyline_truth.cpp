// How far a snapshot's skyline lies from the true line of sight over the program's own heights.
//
//   panorama --snapshot s.png --lat … --lon … --yaw … --pitch … --width W --height H --benchmark 1
//            --skyline rows.json --labels-json camera.json
//   panorama-skyline-truth --lat … --lon … --rows rows.json --camera camera.json [--tiles N] [--refraction K]
//   panorama --list --kind peak --json --lat … --lon … > list.json
//   panorama-skyline-truth --lat … --lon … --places list.json --catalogue data/peakCoord.txt
//
// For every column of the picture the reference marches from the eye (5 m above the ground) along
// the geodesic of the column's azimuth (GeographicLib), 20 m steps growing to 100 m, places every
// ground point in the eye's frame (GeographicLib), raises it by refraction k s² / 2R and keeps the
// highest elevation angle: the true skyline. The snapshot's skyline row (the first from the top
// that shows terrain) becomes an elevation through the camera; the program prints the median and
// the 90th percentile of the differences in degrees, as JSON. With --places: how many peaks within
// 100 km the list reports visible or hidden as the same march finds them.
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/LocalCartesian.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "settings/Manager.h"
#include "terrain/FarField.h"
#include "terrain/HeightMap.h"
#include "terrain/TileGrid.h"

namespace {

double argument(int argc, char** argv, const std::string& name, double fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (name == argv[i]) return std::atof(argv[i + 1]);
  return fallback;
}
std::string text(int argc, char** argv, const std::string& name) {
  for (int i = 1; i + 1 < argc; ++i)
    if (name == argv[i]) return argv[i + 1];
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  const double lat0 = argument(argc, argv, "--lat", NAN), lon0 = argument(argc, argv, "--lon", NAN);
  const int tiles = static_cast<int>(argument(argc, argv, "--tiles", 81));
  const double k = argument(argc, argv, "--refraction", 0.13);
  std::ifstream rowsFile(text(argc, argv, "--rows")), cameraFile(text(argc, argv, "--camera"));
  const std::string placesPath = text(argc, argv, "--places");
  if (!std::isfinite(lat0) || !std::isfinite(lon0) || (placesPath.empty() && (!rowsFile || !cameraFile))) {
    std::fprintf(stderr,
                 "usage: panorama-skyline-truth --lat … --lon … (--rows rows.json --camera labels.json | --places "
                 "list.json)\n");
    return 2;
  }
  // The program's own heights: the loaded block and the far field.
  terrain::HeightMapSettings settings;
  settings.neighboorsImagesNumber = tiles;
  settings.useLight = false;
  terrain::HeightMap map(tiles, settings);
  map.computeHeightMap(
      static_cast<float>(lat0), static_cast<float>(lon0),
      terrain::neighbourTiles(terrain::lookForIndex(static_cast<float>(lat0), static_cast<float>(lon0)), tiles));
  terrain::attachFarField(map, true);
  auto ground = [&](double lat, double lon) {
    const double x = (lon - 5.9) * map.stepWidth - map.xOffset, y = (47.85 - lat) * map.stepHeight - map.yOffset;
    return map.hasGround(x, y) ? std::optional<double>(map.groundAt(x, y)) : std::nullopt;
  };
  const double eye = *ground(lat0, lon0) + 5;
  const GeographicLib::Geodesic& geodesic = GeographicLib::Geodesic::WGS84();
  const GeographicLib::LocalCartesian frame(lat0, lon0, 0, GeographicLib::Geocentric::WGS84());
  // Apparent elevation of a point of height h, and its horizontal distance.
  auto seenFromEye = [&](double lat, double lon, double h, double eyeHeight, double& distance) {
    double e, n, u;
    frame.Forward(lat, lon, h, e, n, u);
    distance = std::hypot(e, n);
    return std::atan2(u + k * distance * distance / (2 * 6.381e6) - eyeHeight, distance);
  };
  if (!placesPath.empty()) {
    // Peaks of --list within 100 km: seen from 5 m above the eye, 5 m above their ground, hidden
    // when anything on the way stands higher, but for the last 15 half pixels before them (which
    // the program counts as partly visible).
    std::ifstream placesFile(placesPath), catalogueFile(text(argc, argv, "--catalogue"));
    const nlohmann::json places = nlohmann::json::parse(placesFile);
    // The catalogue's positions by line number (name, latitude, longitude, … tab-separated).
    std::vector<std::pair<double, double>> positions;
    for (std::string line; std::getline(catalogueFile, line);) {
      const size_t a = line.find('\t'), b = line.find('\t', a + 1);
      positions.emplace_back(std::atof(line.c_str() + a + 1), std::atof(line.c_str() + b + 1));
    }
    int considered = 0, agreeing = 0;
    nlohmann::json disagreeing = nlohmann::json::array();
    for (const auto& p : places) {
      if (p["distance_m"].get<double>() > 100000) continue;
      const int index = p["index"];
      if (index < 1 || index > static_cast<int>(positions.size())) continue;
      const auto [lat, lon] = positions[static_cast<size_t>(index - 1)];
      double length, azimuth, azimuth2;
      geodesic.Inverse(lat0, lon0, lat, lon, length, azimuth, azimuth2);
      const auto h = ground(lat, lon);
      if (!h) continue;
      double targetDistance;
      const double target = seenFromEye(lat, lon, *h + 5, eye + 5, targetDistance);
      bool visible = true;
      const double tolerance = 15 * 0.5 * 37.7;
      for (double s = 20; s < length - tolerance; s += std::clamp(s / 1000, 20.0, 60.0)) {
        double la, lo, d;
        geodesic.Direct(lat0, lon0, azimuth, s, la, lo);
        const auto g = ground(la, lo);
        if (g && seenFromEye(la, lo, *g, eye + 5, d) > target) {
          visible = false;
          break;
        }
      }
      ++considered;
      if (visible == (p["visibility"].get<double>() > 0))
        ++agreeing;
      else if (disagreeing.size() < 20)
        disagreeing.push_back({p["name"], length, visible});
    }
    nlohmann::json out = {{"peaks_within_100_km", considered},
                          {"agreeing", agreeing},
                          {"share", considered ? static_cast<double>(agreeing) / considered : 0.0},
                          {"disagreeing", disagreeing}};
    std::printf("%s\n", out.dump().c_str());
    return 0;
  }
  const nlohmann::json rows = nlohmann::json::parse(rowsFile), camera = nlohmann::json::parse(cameraFile)["camera"];
  const double width = camera["width"], height = camera["height"];
  const double yaw = camera["yaw_deg"].get<double>() * math::kPi / 180,
               pitch = camera["pitch_deg"].get<double>() * math::kPi / 180;
  const double tx = std::tan(camera["fovx_deg"].get<double>() * math::kPi / 360);
  const double ty = std::tan(camera["fovy_deg"].get<double>() * math::kPi / 360);
  // A picture point (x right, y down from the top-left, pixels) as azimuth and elevation.
  auto direction = [&](double px, double py, double& azimuth, double& elevation) {
    const double xv = (2 * px / width - 1) * tx, yv = (1 - 2 * py / height) * ty, zv = -1;
    const double y1 = yv * std::cos(pitch) - zv * std::sin(pitch), z1 = yv * std::sin(pitch) + zv * std::cos(pitch);
    const double x2 = xv * std::cos(yaw) - z1 * std::sin(yaw), z2 = xv * std::sin(yaw) + z1 * std::cos(yaw);
    azimuth = std::atan2(x2, -z2);
    elevation = std::atan2(y1, std::hypot(x2, z2));
  };
  std::vector<double> differences;
  for (size_t column = 0; column < rows.size(); ++column) {
    const int row = rows[column];
    if (row <= 0 || row >= height) continue;  // terrain to the top, or none in the column
    double azimuth, seen, ignored;
    direction(column + 0.5, row, azimuth, seen);  // the top edge of the first terrain pixel
    direction(column + 0.5, row, ignored, seen);
    double best = -math::kPi / 2;
    for (double s = 20; s < 400000; s += std::clamp(s / 1000, 20.0, 100.0)) {
      double lat, lon;
      geodesic.Direct(lat0, lon0, azimuth * 180 / math::kPi, s, lat, lon);
      const auto h = ground(lat, lon);
      if (!h) break;
      double e, n, u;
      frame.Forward(lat, lon, *h, e, n, u);
      const double d = std::hypot(e, n);
      best = std::max(best, std::atan2(u + k * d * d / (2 * 6.381e6) - eye, d));
    }
    differences.push_back(std::fabs(seen - best) * 180 / math::kPi);
  }
  if (differences.empty()) {
    std::printf("{\"columns\": 0}\n");
    return 1;
  }
  std::sort(differences.begin(), differences.end());
  nlohmann::json out = {{"columns", differences.size()},
                        {"median_deg", differences[differences.size() / 2]},
                        {"p90_deg", differences[differences.size() * 9 / 10]},
                        {"pixel_deg", camera["fovy_deg"].get<double>() / height}};
  std::printf("%s\n", out.dump().c_str());
  return 0;
}
