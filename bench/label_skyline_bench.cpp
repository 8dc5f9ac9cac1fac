// The skyline layout of one frame on one core: 300 candidate summits in a 1600 × 900 frame (a
// skyline across the picture, nearer hills below it, prominences and names as in the Alps),
// laid out from nothing, and while the view turns 0.2° a frame to and fro (the layout keeps the
// last frame's places); and the overlay's whole motion update with it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "info/PointInformation.h"
#include "labels/LabelOverlay.h"
#include "labels/SkylineLayout.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "tests/labels/SkylineFrames.h"
#include "tests/places/PlacesFixture.h"

namespace {

constexpr int kCandidates = 300;

void BM_SkylineLayoutFirstFrame(benchmark::State& state) {
  const auto frame = skylinetest::realisticFrame(3, static_cast<int>(state.range(0)), 1600, 900, 1);
  const auto candidates = frame.candidates();
  size_t labels = 0;
  for (auto _ : state) {
    labels::SkylineLayout layout;
    labels = layout.layout(candidates, frame.metrics()).size();
    benchmark::DoNotOptimize(labels);
  }
  state.counters["candidates"] = static_cast<double>(candidates.size());
  state.counters["labels"] = static_cast<double>(labels);
}
// 300 candidates; and 1000, as a view over the whole area may hold.
BENCHMARK(BM_SkylineLayoutFirstFrame)->Arg(kCandidates)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SkylineLayoutTurning(benchmark::State& state) {
  // Candidates over a wider field, so that 300 stand in the frame at every turn.
  const auto frame = skylinetest::realisticFrame(3, kCandidates * 13 / 10, 1600, 900, 1.3f);
  std::vector<std::vector<labels::SkylineCandidate>> turns;
  for (int k = 0; k < 30; ++k) turns.push_back(frame.candidates(0.2f * static_cast<float>(math::kPi) / 180 * (k - 15)));
  labels::SkylineLayout layout;
  size_t labels = 0, frameIndex = 0;
  for (auto _ : state) {
    // 0 … 29 … 0: turning one way and back.
    const size_t k = frameIndex % 58, at = k < 30 ? k : 58 - k;
    labels = layout.layout(turns[at], frame.metrics()).size();
    benchmark::DoNotOptimize(labels);
    ++frameIndex;
  }
  size_t inFrame = 0;
  for (const auto& c : turns[15]) inFrame += c.x >= 0 && c.x <= frame.width;
  state.counters["candidates"] = static_cast<double>(inFrame);
  state.counters["labels"] = static_cast<double>(labels);
}
BENCHMARK(BM_SkylineLayoutTurning)->Unit(benchmark::kMicrosecond);

// One motion update of the overlay with the skyline layout: the centre ray, then every visible
// place of the kind projected with the camera, the layout and the label records. Generated terrain
// of 25 tiles, a plain 1000 m below the eye with 300 peaks between 2 and 18 km within the frame's
// ±30°; the view wanders a little around north as a hand-held device does.
void BM_SkylineMotionUpdate(benchmark::State& state) {
  platform::setLogEnabled(false);
  constexpr float kLatitude = 46.5f, kLongitude = 7.5f, kPixel = 37.7323f;
  placestest::LoadedPanorama panorama(
      kLatitude, kLongitude, [](double, double) { return 500.0; }, 25);
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(0, 1);
  std::string catalogue;
  for (int i = 0; i < kCandidates; ++i) {
    const double azimuth = (unit(random) * 60 - 30) * math::kPi / 180, distance = 2000 + 16000 * unit(random);
    const double gx = placestest::LoadedPanorama::gridX(kLongitude) + distance * std::sin(azimuth) / kPixel;
    const double gy = placestest::LoadedPanorama::gridY(kLatitude) - distance * std::cos(azimuth) / kPixel;
    auto [lat, lon] = placestest::LoadedPanorama::gridLatLong(gx, gy);
    std::string line = placestest::placeLine("Peak number " + std::to_string(i), lat, lon, 3);
    line.pop_back();
    catalogue += line + "\t" + std::to_string(static_cast<int>(20 + 900 * unit(random) * unit(random))) + "\n";
  }
  panorama.writeCatalogue(places::kPeak, catalogue);
  panorama.useKind(places::kPeak);
  auto& selection = *panorama.selection;
  selection.view.my_altitude = 1500;
  panorama.map->setMyAltitude(1500);
  selection.findNeighborsArrays(true, true, true);

  terrain::TerrainQueries queries(*panorama.map);
  info::PointInformation point(queries, kPixel, kPixel);
  labels::LabelOverlay overlay(selection, point, labels::LabelMetrics::forDevice(false, false));
  overlay.setScreenSize(1600, 900);
  overlay.visibilityDistance = 30000;
  overlay.setLabelLayout(labels::LabelLayout::kSkyline);
  scene::FrameState camera;
  camera.fovx = 1.2f;
  camera.fovy = 0.7f;
  camera.zFar = 30000;
  labels::ViewState view;
  int update = 0;
  size_t labels = 0;
  for (auto _ : state) {
    const float wobble = 0.01f * std::sin(0.1f * static_cast<float>(update));
    camera.yaw = wobble < 0 ? 2 * static_cast<float>(math::kPi) + wobble : wobble;
    camera.roll = -0.05f + wobble / 2;
    view.yaw = camera.yaw;
    view.roll = camera.roll + static_cast<float>(math::kPi / 2);
    view.targetRefreshCount = update % 10;
    overlay.setCamera(camera);
    overlay.autoFocus(view);
    overlay.draw(view);
    labels = overlay.skylineLabels().size();
    benchmark::DoNotOptimize(labels);
    ++update;
  }
  state.counters["places"] = selection.arrayLength;
  state.counters["labels"] = static_cast<double>(labels);
}
BENCHMARK(BM_SkylineMotionUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
