#include <gtest/gtest.h>

#include "info/MapLinks.h"

namespace {

TEST(MapLinks, TemplatesGiveTheMapAndRouteAddresses) {
  const info::MapService osm;
  EXPECT_EQ(info::mapAddress(osm, 46.381647, 9.907738),
            "https://www.openstreetmap.org/search?query=46.381647,9.907738");
  EXPECT_EQ(info::routeAddress(osm, 46.488079, 9.956364, 46.381647, 9.907738),
            "https://www.openstreetmap.org/directions?route=46.488079,9.956364;46.381647,9.907738");

  // The classic query formats, set as the templates of another service.
  platform::PlistValue settings;
  settings[info::kMapServiceAddressKey] = platform::PlistValue(std::string("https://maps.example/maps"));
  settings[info::kMapQueryFormatKey] = platform::PlistValue(std::string("%@?q=%f,%f"));
  settings[info::kRouteQueryFormatKey] = platform::PlistValue(std::string("%@?saddr=%f,%f&daddr=%f,%f"));
  const auto other = info::mapServiceFrom(settings);
  EXPECT_EQ(info::mapAddress(other, 46.5, 7.25), "https://maps.example/maps?q=46.500000,7.250000");
  EXPECT_EQ(info::routeAddress(other, 46.5, 7.25, -1.5, 8),
            "https://maps.example/maps?saddr=46.500000,7.250000&daddr=-1.500000,8.000000");
}

TEST(MapLinks, TemplatesWithOtherDirectivesOrCountsAreRefused) {
  struct Case {
    const char* format;
    bool valid;
  } cases[] = {
      {"%@?q=%f,%f", true},     {"%@?q=%f,%f&z=100%%", true}, {"%@?q=%s,%f", false},  {"%@?q=%f", false},
      {"%@?q=%f,%f,%f", false}, {"%@?q=%n%f,%f", false},      {"%@?q=%f,%f%", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(info::expandQuery(c.format, "https://x/", {1, 2}).has_value(), c.valid) << c.format;
}

TEST(MapLinks, NoNetworkShowsTheAlertAndOpensNothing) {
  const auto keys = [](const std::string& key) { return key; };
  int opened = 0;
  const auto open = [&](const std::string&, std::string&) { return ++opened, true; };
  auto outcome = info::openMapLink(
      std::string("https://x/"), [] { return false; }, open, keys);
  EXPECT_FALSE(outcome.opened);
  EXPECT_EQ(outcome.alertTitle, "information");
  EXPECT_EQ(outcome.alertMessage, "no internet connection");
  EXPECT_EQ(opened, 0);

  outcome = info::openMapLink(
      std::string("https://x/"), [] { return true; }, open, keys);
  EXPECT_TRUE(outcome.opened);
  EXPECT_TRUE(outcome.alertTitle.empty());
  EXPECT_EQ(opened, 1);

  outcome = info::openMapLink(
      std::string("https://x/"), [] { return true; },
      [](const std::string&, std::string& error) { return error = "xdg-open was not found", false; }, keys);
  EXPECT_FALSE(outcome.opened);
  EXPECT_EQ(outcome.alertMessage, "no map opener");
}

}  // namespace
