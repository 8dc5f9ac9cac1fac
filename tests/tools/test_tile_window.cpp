// A build of a few tiles computes the land cover fields and the peaks' prominence only around
// them. The colours of the window's pixels must be those of a whole build; a peak's prominence is
// measured on the cropped field, whose edge counts as higher ground.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "build.h"
#include "grid.h"
#include "landcover.h"
#include "place_stage.h"

using namespace pd;

namespace {

// Rolling ground with noise, a lake and a few steep steps: every field of the cover has values
// that vary from sample to sample.
Field rollingGround(int w, int h, std::vector<std::uint8_t>& water) {
  Field f(w, h);
  water.assign(static_cast<size_t>(w) * h, 0);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> jitter(-15, 15);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      f.at(x, y) = 1200 + 900 * std::sin(x / 23.0) * std::cos(y / 31.0) + 4 * (x % 17) + jitter(rng);
      if (std::hypot(x - 90, y - 200) < 12) {
        f.at(x, y) = 700;
        water[static_cast<size_t>(y) * w + x] = 1;
      }
    }
  return f;
}

}  // namespace

TEST(TileWindow, ColoursInsideTheWindowAreThoseOfTheWholeFieldAndTheMapsFieldsAreWhole) {
  std::vector<std::uint8_t> water;
  const Field h = rollingGround(300, 260, water);
  // A glacier and a town whose disks cross the window's edge, so that the clipping shows.
  const std::vector<GlacierPoint> glaciers{{gridLat(100), gridLon(70), 0.5}};
  const std::vector<TownPoint> towns{{gridLat(150), gridLon(175), 5000}};
  const PixelBox window{64, 52, 176, 198};
  const CoverFields whole = makeCoverFields(h, water, glaciers, towns, 2);
  const CoverFields cropped = makeCoverFields(h, water, glaciers, towns, 2, window.grown(kCoverMargin, h.w, h.h));

  // What the map reads is made everywhere.
  EXPECT_EQ(cropped.shade.v, whole.shade.v);
  EXPECT_EQ(cropped.water.v, whole.water.v);
  // The fields were cut: outside the window's box they are left at zero.
  EXPECT_EQ(cropped.n1.at(10, 10), 0.0f);
  EXPECT_NE(whole.n1.at(10, 10), 0.0f);
  EXPECT_EQ(cropped.regional.at(250, 230), 0.0f);

  // Every colour pixel of the window (three a grid pixel, as the colour tiles sample them).
  int pixels = 0, glacierPixels = 0, townPixels = 0;
  for (int cy = window.y0 * 3; cy < window.y1 * 3; ++cy)
    for (int cx = window.x0 * 3; cx < window.x1 * 3; ++cx) {
      const double gx = cx / 3.0, gy = cy / 3.0;
      std::uint8_t s0[3], w0[3], s1[3], w1[3];
      groundColours(h, whole, gx, gy, s0, w0);
      groundColours(h, cropped, gx, gy, s1, w1);
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(s1[c], s0[c]) << "summer at " << gx << ", " << gy;
        ASSERT_EQ(w1[c], w0[c]) << "winter at " << gx << ", " << gy;
      }
      ++pixels;
      glacierPixels += whole.glacier.bilinear(gx, gy) > 0;
      townPixels += whole.urban.bilinear(gx, gy) > 0;
    }
  EXPECT_EQ(pixels, 112 * 146 * 9);
  EXPECT_GT(glacierPixels, 0);
  EXPECT_GT(townPixels, 0);
}

TEST(TileWindow, TheWindowIsThePixelsOfItsTiles) {
  BuildOptions opt;
  EXPECT_EQ(tileWindowBox(opt).x1, kGridW);
  EXPECT_EQ(tileWindowBox(opt).y1, kGridH);
  // Tile column 22 spans 5.9 + 21 x 0.104545 = 8.0955 .. 8.2000 E, row 14 spans 45.8 + 13 x 0.073214
  // = 46.7518 .. 46.8250 N; its 3 x 3 window is columns 21-23, rows 13-15.
  opt.aroundLat = 46.79;
  opt.aroundLon = 8.15;
  opt.aroundTiles = 3;
  const PixelBox box = tileWindowBox(opt);
  EXPECT_EQ(box.x0, 20 * 215);
  EXPECT_EQ(box.x1, 23 * 215);
  EXPECT_EQ(box.y0, (28 - 15) * 216);
  EXPECT_EQ(box.y1, (28 - 12) * 216);
  // By the grid's corner the window is cut to the grid.
  opt.aroundLat = 47.84;
  opt.aroundLon = 5.91;
  const PixelBox corner = tileWindowBox(opt);
  EXPECT_EQ(corner.x0, 0);
  EXPECT_EQ(corner.y0, 0);
  EXPECT_EQ(corner.x1, 2 * 215);
  EXPECT_EQ(corner.y1, 2 * 216);
}

TEST(TileWindow, PeaksInsideTheWindowAreMeasuredOnTheCroppedFieldTheOthersLeftUnknown) {
  // A plain at 500 m, 2400 samples wide. The window is x 700-899; the field is cropped to
  // kProminenceMargin (645) samples on either side of it, x 55-1544.
  //  - A (800, 20), 1500 m: a ridge of 1200 m runs east from it to x 1599, then a col of 900 m
  //    (x 1600-1650), then the ridge again up to B (2200, 20), 3000 m. On the whole field A's key
  //    col is that col: 1500 - 900 = 600. The cropped field ends on the ridge at 1200 m, and its
  //    edge is higher ground: 1500 - 1200 = 300, a lower bound of the 600.
  //  - D (850, 10), 800 m, alone on the plain: its col is the plain, 300 m either way.
  //  - C (300, 20), 1000 m, alone: inside the crop but outside the window, so not measured
  //    (500 m on the whole field).
  Field f(2400, 40, 500);
  for (int x = 801; x < 2200; ++x) f.at(x, 20) = (x >= 1600 && x <= 1650) ? 900 : 1200;
  f.at(800, 20) = 1500;
  f.at(2200, 20) = 3000;
  f.at(850, 10) = 800;
  f.at(300, 20) = 1000;
  auto peak = [](int x, int y, double elevation) {
    Place p;
    p.lat = gridLat(y);
    p.lon = gridLon(x);
    p.elevation = elevation;
    return p;
  };
  const std::vector<Place> peaks{peak(800, 20, 1500), peak(850, 10, 800), peak(300, 20, 1000)};
  constexpr double kStep = 0.08;  // the tiles' height step, 7.6 cm

  PlaceSets whole;
  whole.byKind[PlaceKind::Peak] = peaks;
  mergeAndMeasurePlaces(whole, f, {});
  EXPECT_NEAR(whole.byKind[PlaceKind::Peak][0].prominence, 600, kStep);
  EXPECT_NEAR(whole.byKind[PlaceKind::Peak][1].prominence, 300, kStep);
  EXPECT_NEAR(whole.byKind[PlaceKind::Peak][2].prominence, 500, kStep);

  PlaceSets cropped;
  cropped.byKind[PlaceKind::Peak] = peaks;
  mergeAndMeasurePlaces(cropped, f, {}, PixelBox{700, 0, 900, 40});
  EXPECT_NEAR(cropped.byKind[PlaceKind::Peak][0].prominence, 300, kStep);
  EXPECT_NEAR(cropped.byKind[PlaceKind::Peak][1].prominence, 300, kStep);
  EXPECT_LT(cropped.byKind[PlaceKind::Peak][2].prominence, 0);
}

TEST(TileWindow, SummitsOfTheCropOutsideTheWindowStillRankAsHigherGroundOnCoarseGround) {
  // Nothing measured. S (800, 30), sample 2000 m, surveyed 1950 m, inside the window (x 700-899); a
  // crest of 1900 m joins it to C (1000, 30), sample 1950 m, surveyed 2100 m, outside the window but
  // inside the crop. On coarse ground C ranks above S by its surveyed height, so S's key col is the
  // crest: 2000 - 1900 = 100, with the window as on the whole field (without C among the summits
  // S would reach the plain and the crop's edge: 1500).
  Field f(2400, 40, 500);
  for (int x = 801; x < 1000; ++x) f.at(x, 30) = 1900;
  f.at(800, 30) = 2000;
  f.at(1000, 30) = 1950;
  const std::vector<std::uint8_t> coarse(f.v.size(), 0);
  auto peak = [](int x, int y, double elevation) {
    Place p;
    p.lat = gridLat(y);
    p.lon = gridLon(x);
    p.elevation = elevation;
    return p;
  };
  for (PixelBox window : {PixelBox{0, 0, 2400, 40}, PixelBox{700, 0, 900, 40}}) {
    PlaceSets sets;
    sets.byKind[PlaceKind::Peak] = {peak(800, 30, 1950), peak(1000, 30, 2100)};
    mergeAndMeasurePlaces(sets, f, coarse, window);
    EXPECT_NEAR(sets.byKind[PlaceKind::Peak][0].prominence, 100, 0.08) << "window from x " << window.x0;
  }
}
