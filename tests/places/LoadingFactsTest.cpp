#include <gtest/gtest.h>

#include <cmath>

#include "places/LoadingFacts.h"
#include "tests/places/PlacesFixture.h"

namespace {

// The context of a panorama whose catalogues are the settings' copies.
places::TargetModeContext catalogues() {
  places::TargetModeContext context;
  context.catalogue = [](int kind) { return settings::Manager::sharedInstance().coordinatePath(kind); };
  return context;
}

using namespace places;
using placestest::LoadedPanorama;
using placestest::placeLine;

constexpr float kLat = 46.55f, kLon = 7.98f;

std::string line(const std::string& name, double east, double south) {
  auto [lat, lon] =
      LoadedPanorama::gridLatLong(LoadedPanorama::gridX(kLon) + east, LoadedPanorama::gridY(kLat) + south);
  return placeLine(name, lat, lon, 2);
}

TEST(LoadingFacts, NearestCityUserPlacesAndHighestPeak) {
  const double x0 = LoadedPanorama::gridX(kLon), y0 = LoadedPanorama::gridY(kLat);
  LoadedPanorama p(kLat, kLon, [&](double gx, double gy) {
    double dx = gx - (x0 + 40), dy = gy - y0;
    return 1000 + 1500 * std::exp(-(dx * dx + dy * dy) / 200.0);
  });
  p.writeCatalogue(kCity, line("Farther town", 0, 120) + line("Near town", -30, 0));
  p.writeCatalogue(kUser, placeLine("Far hut", 46.0f, 6.5f, 0) + line("Hut", 10, 10) + line("Camp", -10, 10));
  p.writeCatalogue(kPeak, line("Summit", 40, 0) + line("Knoll", -50, 0));
  LoadingFacts facts = computeLoadingFacts(*p.selection, catalogues());
  ASSERT_TRUE(facts.nearestCity.has_value());
  EXPECT_EQ(facts.nearestCity->second, "Near town");
  EXPECT_NEAR(facts.nearestCity->first, 30 * 37.7, 40);
  EXPECT_EQ(facts.userPlaces, 2);
  EXPECT_EQ(facts.upperNearestPeak.rfind("Summit (", 0), 0u) << facts.upperNearestPeak;
  EXPECT_EQ(p.selection->mode.targetMode, kPeak);
}

TEST(LoadingFacts, NoCityNoUserPlaceNoPeak) {
  LoadedPanorama p(kLat, kLon, [](double, double) { return 800.0; });
  p.writeCatalogue(kCity, placeLine("Elsewhere", 46.0f, 6.5f, 1));
  p.writeCatalogue(kUser, "");
  p.writeCatalogue(kPeak, "");
  LoadingFacts facts = computeLoadingFacts(*p.selection, catalogues());
  EXPECT_FALSE(facts.nearestCity.has_value());
  EXPECT_EQ(facts.userPlaces, 0);
  EXPECT_EQ(facts.upperNearestPeak, "");
}

}  // namespace
