// Lines of sight over a landscape where the earth's curvature decides what is seen: a 3000 m
// summit 120 km east of the observer behind a 1500 m ridge 60 km east, over a 500 m plain. On a
// flat earth the summit stands 0.24° above the ridge; on the real one, with the usual refraction,
// 0.007° above it (the summit sinks 980 m, the ridge 245 m); without refraction it is hidden.
// The reference is a plain march written here on its own: points along the geodesic every 20 m
// (GeographicLib), their true place in the observer's frame (GeographicLib), the line bent by
// refraction as k s² / 2R, and the heights read from the grid by its own bilinear interpolation.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/LocalCartesian.hpp>
#include <cmath>
#include <memory>

#include "terrain/TerrainQueries.h"
#include "tests/support/TileFixture.h"

namespace {

using terrain::HeightMap;

constexpr unsigned kWidth = 3400, kHeight = 40;
constexpr double kObserverX = 10, kObserverY = 20;

class CurvedLand {
 public:
  explicit CurvedLand(double refraction) {
    testsupport::writeZeroTile(dir_.path(), 0, 8, 8);
    platform::Resources::setSearchPath({dir_.path()});
    terrain::HeightMapSettings settings;
    settings.refraction = refraction;
    map = std::make_unique<HeightMap>(1, settings);
    platform::Resources::resetSearchPath();
    map->width = kWidth;
    map->height = kHeight;
    map->stepWidth = 215.0f * 44.0f / 4.6f;
    map->stepHeight = 216.0f * 28.0f / 2.05f;
    map->xOffset = 215.0f * 2;
    map->yOffset = 216.0f * 14;
    map->hpixels.assign(static_cast<size_t>(kWidth) * kHeight, 0.0f);
    // Distances east of the observer in metres along its parallel: the pixel's true width there.
    const double pixel = pixelWidth();
    for (unsigned y = 0; y < kHeight; ++y)
      for (unsigned x = 0; x < kWidth; ++x) {
        const double east = (x - kObserverX) * pixel, north = (kObserverY - y) * 37.7;
        double h = 500;
        h = std::max(h, 1500 - std::fabs(east - 60000) * 1.0);           // a ridge, 45° flanks
        h = std::max(h, 3000 - std::hypot(east - 120000, north) * 0.8);  // a cone
        map->hpixels[static_cast<size_t>(y) * kWidth + x] = static_cast<float>(h / 5000.0);
      }
    map->myXCoord = map->myInitXCoord = kObserverX;
    map->myYCoord = map->myInitYCoord = kObserverY;
    map->setMyAltitude(505);
    map->placeOnEarth();
  }

  double latitude(double y) const { return 47.85 - (y + map->yOffset) / static_cast<double>(map->stepHeight); }
  double longitude(double x) const { return 5.9 + (x + map->xOffset) / static_cast<double>(map->stepWidth); }
  double pixelWidth() const {
    double s;
    GeographicLib::Geodesic::WGS84().Inverse(latitude(kObserverY), longitude(0), latitude(kObserverY), longitude(1), s);
    return s;
  }
  // The grid's height at a position, by bilinear interpolation.
  double height(double lat, double lon) const {
    const double x = (lon - 5.9) * map->stepWidth - map->xOffset, y = (47.85 - lat) * map->stepHeight - map->yOffset;
    const int c = std::clamp(static_cast<int>(x), 0, static_cast<int>(kWidth) - 2);
    const int r = std::clamp(static_cast<int>(y), 0, static_cast<int>(kHeight) - 2);
    const double fx = x - c, fy = y - r;
    auto h = [&](int cc, int rr) { return map->hpixels[static_cast<size_t>(rr) * kWidth + cc] * 5000.0; };
    return (1 - fy) * ((1 - fx) * h(c, r) + fx * h(c + 1, r)) + fy * ((1 - fx) * h(c, r + 1) + fx * h(c + 1, r + 1));
  }

  std::unique_ptr<HeightMap> map;

 private:
  testsupport::TempDir dir_;
};

// The reference march from the eye along a geodesic.
struct Reference {
  const CurvedLand& land;
  double k;
  double lat0 = land.latitude(kObserverY), lon0 = land.longitude(kObserverX);
  GeographicLib::LocalCartesian frame{lat0, lon0, 0, GeographicLib::Geocentric::WGS84()};
  double eye = 505;

  // Apparent elevation angle of a point, and its horizontal distance.
  std::pair<double, double> seen(double lat, double lon, double h) const {
    double e, n, u;
    frame.Forward(lat, lon, h, e, n, u);
    const double s = std::hypot(e, n);
    const double lift = k * s * s / (2 * 6.3813e6);  // the earth's mean radius of curvature at 47° N
    return {std::atan2(u + lift - eye, s), s};
  }
  // Whether the ground at a position is hidden: something on the way stands higher.
  bool visible(double lat, double lon, double added) const {
    const auto& g = GeographicLib::Geodesic::WGS84();
    double length, azimuth, azimuth2;
    g.Inverse(lat0, lon0, lat, lon, length, azimuth, azimuth2);
    const double target = seen(lat, lon, land.height(lat, lon) + added).first;
    for (double s = 20; s < length - 20; s += 20) {
      double la, lo;
      g.Direct(lat0, lon0, azimuth, s, la, lo);
      if (seen(la, lo, land.height(la, lo)).first > target) return false;
    }
    return true;
  }
  // The horizontal distance at which a ray of that azimuth and elevation meets the ground, or −1.
  double hit(double azimuth, double elevation, double reach) const {
    const auto& g = GeographicLib::Geodesic::WGS84();
    for (double s = 20; s < reach; s += 20) {
      double la, lo;
      g.Direct(lat0, lon0, azimuth, s, la, lo);
      const auto [angle, distance] = seen(la, lo, land.height(la, lo));
      if (angle > elevation) return distance;
    }
    return -1;
  }
};

TEST(SightReference, TheFarSummitIsSeenOverTheRidgeAsTheReferenceSeesIt) {
  for (double k : {0.0, 0.13, 0.3}) {
    CurvedLand land(k);
    Reference reference{land, k};
    terrain::TerrainQueries queries(*land.map);
    // The summit, its flanks a kilometre below it, points between the ridge and the summit.
    for (double east : {119000.0, 120000.0, 121000.0, 90000.0, 100000.0, 61000.0, 59500.0}) {
      const double x = kObserverX + east / land.pixelWidth();
      const double lat = land.latitude(kObserverY), lon = land.longitude(x);
      const bool expected = reference.visible(lat, lon, 0);
      const float got = queries.computeVisibilityWithTargetLat(static_cast<float>(lat), static_cast<float>(lon), 0, 0);
      EXPECT_EQ(got > 0, expected) << "k " << k << ", " << east / 1000 << " km";
    }
  }
  // What decides: without refraction the summit hides; with the usual coefficient it shows.
  CurvedLand straight(0), usual(0.13);
  const double lon = straight.longitude(kObserverX + 120000 / straight.pixelWidth());
  const double lat = straight.latitude(kObserverY);
  const Reference straightReference{straight, 0}, usualReference{usual, 0.13};
  EXPECT_FALSE(straightReference.visible(lat, lon, 0));
  EXPECT_TRUE(usualReference.visible(lat, lon, 0));
}

TEST(SightReference, TheCentreRayMeetsTheGroundWhereTheReferenceDoes) {
  CurvedLand land(0.13);
  Reference reference{land, 0.13};
  terrain::TerrainQueries queries(*land.map);
  const double mx = land.map->metresPerPixelX();
  // Due east, at elevations that meet the near plain, the ridge's flank, the summit or nothing.
  for (double degrees : {-0.3, 0.5, 0.70, 0.716, 0.72, 0.8}) {
    const double elevation = degrees * M_PI / 180;
    const double expected = reference.hit(90, elevation, 130000);
    const float got = queries.returnDistance(1, 0, static_cast<float>(mx), land.map->metresPerPixelY(),
                                             static_cast<float>(mx * std::tan(elevation)), 0);
    if (expected < 0)
      EXPECT_EQ(got, -1.0f) << degrees << "°";
    else
      EXPECT_NEAR(got, expected, 60) << degrees << "°";
  }
}

}  // namespace
