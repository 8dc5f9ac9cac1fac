#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "pickers/PhotoLocation.h"
#include "tests/support/PhotoFixture.h"
#include "tests/support/TileFixture.h"

namespace {

using pickers::PhotoStatus;

TEST(PhotoLocation, PositionAndDateOfEachKindOfPhoto) {
  struct Case {
    const char* what;
    testsupport::PhotoTags tags;
    PhotoStatus status;
    std::optional<double> latitude, longitude;
  };
  const std::string date = "2026:07:01 14:30:12";
  const Case cases[] = {
      {"geotagged in the area", {46.5, 7.9, date}, PhotoStatus::kUsable, 46.5, 7.9},
      {"seconds of arc kept", {46.012345, 7.749876, date}, PhotoStatus::kUsable, 46.012345, 7.749876},
      {"west of Greenwich", {46.5, -7.9, date}, PhotoStatus::kOutsideArea, 46.5, -7.9},
      {"north of the area", {48.2, 7.9, date}, PhotoStatus::kOutsideArea, 48.2, 7.9},
      {"on the area's edge", {45.8, 7.9, date}, PhotoStatus::kOutsideArea, 45.8, 7.9},
      {"latitude exactly 0", {0.0, 7.9, date}, PhotoStatus::kNoPosition, std::nullopt, std::nullopt},
      {"longitude exactly 0", {46.5, 0.0, date}, PhotoStatus::kNoPosition, std::nullopt, std::nullopt},
      {"no GPS tags", {std::nullopt, std::nullopt, date}, PhotoStatus::kNoPosition, std::nullopt, std::nullopt},
      {"latitude only", {46.5, std::nullopt, date}, PhotoStatus::kNoPosition, 46.5, std::nullopt},
      {"no date", {46.5, 7.9, ""}, PhotoStatus::kNoDate, 46.5, 7.9},
      {"impossible date", {46.5, 7.9, "2026:02:30 10:00:00"}, PhotoStatus::kNoDate, 46.5, 7.9},
      {"no EXIF block", {46.5, 7.9, date, false}, PhotoStatus::kNoExif, std::nullopt, std::nullopt},
  };
  testsupport::TempDir dir;
  int n = 0;
  for (const auto& c : cases) {
    const auto path = dir.path() / ("photo" + std::to_string(n++) + ".jpg");
    ASSERT_TRUE(testsupport::writeTaggedPhoto(path, c.tags)) << c.what;
    const auto place = pickers::readPhotoPlace(path.string());
    EXPECT_EQ(place.status, c.status) << c.what;
    EXPECT_EQ(place.latitude.has_value(), c.latitude.has_value()) << c.what;
    EXPECT_EQ(place.longitude.has_value(), c.longitude.has_value()) << c.what;
    if (place.latitude && c.latitude) {
      EXPECT_NEAR(*place.latitude, *c.latitude, 1e-6) << c.what;
    }
    if (place.longitude && c.longitude) {
      EXPECT_NEAR(*place.longitude, *c.longitude, 1e-6) << c.what;
    }
    if (c.status == PhotoStatus::kUsable) {
      ASSERT_TRUE(place.taken) << c.what;
      EXPECT_EQ(*place.taken, (platform::CivilDateTime{2026, 7, 1, 14, 30, 12})) << c.what;
      EXPECT_EQ(pickers::photoStatusMessage(place.status), "") << c.what;
    } else {
      EXPECT_NE(pickers::photoStatusMessage(place.status), "") << c.what;
    }
  }
}

TEST(PhotoLocation, FilesThatAreNoPhotos) {
  testsupport::TempDir dir;
  const auto text = dir.path() / "notes.jpg";
  std::ofstream(text) << "not a picture\n";
  EXPECT_EQ(pickers::readPhotoPlace(text.string()).status, PhotoStatus::kNoExif);
  EXPECT_EQ(pickers::readPhotoPlace((dir.path() / "missing.jpg").string()).status, PhotoStatus::kUnreadable);
  EXPECT_EQ(pickers::readPhotoPlace(dir.path().string()).status, PhotoStatus::kUnreadable);
}

}  // namespace
