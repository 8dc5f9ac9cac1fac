// One motion update of the label overlay with ten labels: auto focus (the centre ray over the
// height field, the torch point, the candidates rebuilt on every tenth update, the label records
// filled and projected) and the fan layout. Generated terrain of 9 tiles: a plain 1000 m below the
// eye with a ridge 15 km north, forty peaks within ±6° of north between 2 and 14 km; the view
// looks down at the plain 8 km out.
#include <benchmark/benchmark.h>

#include <cmath>

#include "info/PointInformation.h"
#include "labels/LabelOverlay.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "tests/places/PlacesFixture.h"

namespace {

constexpr float kLatitude = 46.5f, kLongitude = 7.5f;
constexpr float kPixel = 37.7323f;

double ridgeTerrain(double, double gy) {
  const double north = (placestest::LoadedPanorama::gridY(kLatitude) - gy) * kPixel;
  return north < 15000 ? 500.0 : 2000.0;
}

void BM_LabelMotionUpdate(benchmark::State& state) {
  platform::setLogEnabled(false);
  placestest::LoadedPanorama panorama(kLatitude, kLongitude, ridgeTerrain);
  std::string catalogue;
  for (int i = 0; i < 40; ++i) {
    const double azimuth = (-6.0 + 12.0 * i / 39.0) * math::kPi / 180, distance = 2000 + 300 * i;
    const double gx = placestest::LoadedPanorama::gridX(kLongitude) + distance * std::sin(azimuth) / kPixel;
    const double gy = placestest::LoadedPanorama::gridY(kLatitude) - distance * std::cos(azimuth) / kPixel;
    auto [lat, lon] = placestest::LoadedPanorama::gridLatLong(gx, gy);
    catalogue += placestest::placeLine("Peak " + std::to_string(i), lat, lon, 3);
  }
  panorama.writeCatalogue(places::kPeak, catalogue);
  places::TargetModeContext context;
  context.saveFocusFOV = (8.0f + 0.1f * 2) * static_cast<float>(math::kPi / 180);
  context.targetNumber = 3;  // ten labels
  auto& selection = *panorama.selection;
  // The eye 1000 m above the plain: the centre ray marches some 200 pixels to the ground 8 km out.
  selection.view.my_altitude = 1500;
  panorama.map->setMyAltitude(1500);
  selection.changeTargetMode(places::kPeak, context);
  selection.findNeighborsArrays(true, true, true);

  terrain::TerrainQueries queries(*panorama.map);
  info::PointInformation point(queries, kPixel, kPixel);
  labels::LabelOverlay overlay(selection, point, labels::LabelMetrics::forDevice(false, false));
  overlay.setScreenSize(1280, 720);
  overlay.visibilityDistance = 30000;
  overlay.setTorchLight([](float elevation, float, float) { return std::array<float, 3>{0, elevation, -5000}; });
  scene::FrameState camera;
  camera.fovx = 1.2f;
  camera.fovy = 0.7f;
  camera.zFar = 30000;
  labels::ViewState view;

  int update = 0;
  int labels = 0;
  for (auto _ : state) {
    // The view wanders a little around north and the horizon, as a hand-held device does.
    const float wobble = 0.01f * std::sin(0.1f * static_cast<float>(update));
    camera.yaw = wobble < 0 ? 2 * static_cast<float>(math::kPi) + wobble : wobble;
    camera.roll = -std::atan(1000.0f / 8000.0f) + wobble / 2;
    view.yaw = camera.yaw;
    view.roll = camera.roll + static_cast<float>(math::kPi / 2);
    view.targetRefreshCount = update % 10;
    overlay.setCamera(camera);
    overlay.autoFocus(view);
    overlay.draw(view);
    labels = selection.visible_target_number;
    benchmark::DoNotOptimize(overlay.widgets().data());
    ++update;
  }
  state.counters["labels"] = labels;
}
BENCHMARK(BM_LabelMotionUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
