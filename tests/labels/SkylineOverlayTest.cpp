// The skyline layout inside the label overlay: the places of the panorama's neighbour arrays
// projected with the camera, laid out, and handed to the label records, the tap and the detail
// view as the fan's are; search mode keeps the fan.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "info/PointInformation.h"
#include "labels/LabelOverlay.h"
#include "platform/Math.h"
#include "tests/places/PlacesFixture.h"

namespace {

constexpr float kPixel = 37.7323f;
constexpr float kLatitude = 46.5f, kLongitude = 7.5f;
constexpr float kWidth = 1280, kHeight = 720;

double plain(double, double) { return 500; }

// A peak record `distance` metres from the observer at `azimuth` degrees, with a prominence.
std::string peak(const std::string& name, double azimuth, double distance, int prominence) {
  using placestest::LoadedPanorama;
  const double a = azimuth * M_PI / 180;
  auto [lat, lon] = LoadedPanorama::gridLatLong(LoadedPanorama::gridX(kLongitude) + distance * std::sin(a) / kPixel,
                                                LoadedPanorama::gridY(kLatitude) - distance * std::cos(a) / kPixel);
  std::string line = placestest::placeLine(name, lat, lon, 3);
  line.pop_back();
  return line + "\t" + std::to_string(prominence) + "\n";
}

class SkylineOverlay : public ::testing::Test {
 protected:
  SkylineOverlay()
      : panorama(kLatitude, kLongitude, plain, 25),
        queries(*panorama.map),
        point(queries, kPixel, kPixel),
        overlay(*panorama.selection, point, labels::LabelMetrics::forDevice(false, false)) {
    overlay.setScreenSize(kWidth, kHeight);
    overlay.visibilityDistance = 30000;
    camera.fovx = 1.2f;
    camera.fovy = 2 * std::atan(std::tan(0.6f) * kHeight / kWidth);
    camera.zNear = 1;
    camera.zFar = 100000;
    overlay.setCamera(camera);
    overlay.setLabelLayout(labels::LabelLayout::kSkyline);
  }

  void load(const std::string& catalogue) {
    panorama.writeCatalogue(places::kPeak, catalogue);
    panorama.useKind(places::kPeak);
    panorama.selection->findNeighborsArrays(true, true, true);
  }

  void update(const labels::ViewState& state = {}) {
    overlay.autoFocus(state);
    overlay.draw(state);
  }

  placestest::LoadedPanorama panorama;
  terrain::TerrainQueries queries;
  info::PointInformation point;
  labels::LabelOverlay overlay;
  scene::FrameState camera;
};

TEST_F(SkylineOverlay, EveryPlaceInTheFrameIsNamedAndTheRecordsFollowTheLabels) {
  // Twelve peaks ahead within ±28°, one behind the observer and one outside the frame's width.
  std::string catalogue;
  for (int i = 0; i < 12; ++i)
    catalogue += peak("Peak " + std::to_string(i), -28 + 5.1 * i, 3000 + 700 * i, 100 + 50 * i);
  catalogue += peak("Behind", 180, 4000, 900) + peak("Aside", 50, 4000, 900);
  load(catalogue);
  update();
  ASSERT_TRUE(overlay.skylineShown());
  const auto& labels = overlay.skylineLabels();
  std::set<std::string> names;
  for (const auto& l : labels) names.insert(l.text.substr(0, l.nameBytes));
  EXPECT_EQ(names.size(), 12u);
  EXPECT_FALSE(names.count("Behind") || names.count("Aside"));
  // The fan shows nothing; record i is label i, at its summit, with its prominence.
  for (const auto& w : overlay.widgets()) EXPECT_EQ(w.alpha, 0);
  auto& s = *panorama.selection;
  ASSERT_EQ(s.visible_target_number, static_cast<int>(labels.size()));
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(s.target_name[i], labels[i].text.substr(0, labels[i].nameBytes));
    EXPECT_EQ(s.target_index[i], labels[i].id);
    EXPECT_EQ(s.target_x[i], labels[i].summitX);
    // The record projects to the label's summit, as the fan's records do.
    const float x = s.target_x[i], y = s.target_y[i];
    overlay.getTargetScreenCoordinates(static_cast<int>(i));
    EXPECT_NEAR(s.target_x[i], x, 0.01f);
    EXPECT_NEAR(s.target_y[i], y, 0.01f);
    const int n = std::stoi(s.target_name[i].substr(5));
    EXPECT_EQ(s.target_prominence[i], 100 + 50 * n);
    EXPECT_NEAR(s.target_altitude[i], 500, 1);
  }
}

TEST_F(SkylineOverlay, ATapOnALabelOrItsLeaderChoosesItsPlace) {
  load(peak("Left", -15, 5000, 300) + peak("Right", 15, 6000, 600));
  update();
  const auto& labels = overlay.skylineLabels();
  ASSERT_EQ(labels.size(), 2u);
  for (size_t i = 0; i < labels.size(); ++i) {
    const auto& l = labels[i];
    const float midX = (l.box[0] + l.box[2]) / 2, midY = (l.box[1] + l.box[3]) / 2;
    for (auto [x, y] : {std::pair{midX, midY}, std::pair{l.summitX + 3, (l.box[3] + l.summitY) / 2}}) {
      const int slot = overlay.detectWhichLabelHasBeenTouched(x, y);
      ASSERT_EQ(slot, static_cast<int>(i)) << l.text;
      const auto tap = overlay.targetButtonPressed(slot, labels::ViewState{});
      EXPECT_EQ(tap.outcome, labels::TapOutcome::kOpenDetail);
      EXPECT_EQ(tap.catalogueIndex, l.id);
      overlay.tick(10, labels::ViewState{});  // the tap's fade ends
      overlay.tick(11, labels::ViewState{});
    }
  }
  // Nothing near: no label.
  EXPECT_EQ(overlay.detectWhichLabelHasBeenTouched(kWidth / 2, kHeight - 10), -1);
}

TEST_F(SkylineOverlay, TwoEntriesAtOnePointGiveOneLabel) {
  load(peak("Piz Bernina", 0, 8000, 1669) + peak("Pizzo Bianco", 0, 8000, 20) + peak("Piz Roseg", 12, 9000, 400));
  update();
  std::set<std::string> names;
  for (const auto& l : overlay.skylineLabels()) names.insert(l.text.substr(0, l.nameBytes));
  EXPECT_EQ(names, (std::set<std::string>{"Piz Bernina", "Piz Roseg"}));
}

TEST_F(SkylineOverlay, SearchModeAndTheFocusLayoutShowTheFan) {
  load(peak("Left", -15, 5000, 300) + peak("Right", 15, 6000, 600));
  update();
  ASSERT_EQ(overlay.skylineLabels().size(), 2u);
  labels::ViewState search;
  search.searchMode = true;
  auto& s = *panorama.selection;
  s.detail_name = "Right";
  s.detail_distance = 6000;
  s.detail_visibility = 1;
  s.detail_vertAngle = math::kPiF / 2;
  update(search);
  EXPECT_FALSE(overlay.skylineShown());
  EXPECT_TRUE(overlay.skylineLabels().empty());
  EXPECT_EQ(s.visible_target_number, 1);

  overlay.setLabelLayout(labels::LabelLayout::kFocus);
  update();
  EXPECT_FALSE(overlay.skylineShown());
  EXPECT_TRUE(overlay.skylineLabels().empty());
  int fan = 0;
  for (const auto& w : overlay.widgets()) fan += w.alpha > 0;
  EXPECT_EQ(fan, 2);
}

TEST(LabelLayoutNames, OnlyTheTwoLayoutsAreNamed) {
  EXPECT_EQ(labels::labelLayoutFromName("focus"), labels::LabelLayout::kFocus);
  EXPECT_EQ(labels::labelLayoutFromName("skyline"), labels::LabelLayout::kSkyline);
  for (const char* wrong : {"", "Skyline", "fan", "skyline "})
    EXPECT_FALSE(labels::labelLayoutFromName(wrong)) << wrong;
  EXPECT_STREQ(labels::labelLayoutName(labels::LabelLayout::kSkyline), "skyline");
}

}  // namespace
