// The field of view, heading and orientation that follow from a photo's EXIF facts.
#include <gtest/gtest.h>

#include <cmath>

#include "photo/CameraFacts.h"

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;

TEST(CameraFacts, FieldOfViewFromEachSource) {
  struct Row {
    const char* what;
    photo::CameraFacts facts;
    int width, height;
    double degrees;  // the expected horizontal field of view
    photo::FovSource source;
  };
  photo::CameraFacts equivalent;
  equivalent.focalLength35 = 24;
  photo::CameraFacts sensor;  // 6000 px over 23.5 mm (255.3 px/mm), 23.5 mm focal length
  sensor.focalLength = 23.5, sensor.focalPlanePixelsPerMm = 6000 / 23.5, sensor.exifWidth = 6000,
  sensor.exifHeight = 4000;
  photo::CameraFacts phone;
  phone.focalLength = 4.25, phone.make = "Apple", phone.model = "iPhone 11";
  const Row rows[] = {
      // 3:2 picture: its width is the 36 mm frame's: 2 atan(18 / 24) = 73.74°.
      {"35mm, 3:2", equivalent, 3000, 2000, 73.7398, photo::FovSource::kFocalLength35},
      // 4:3 picture: the width of a 4:3 frame of the 43.27 mm diagonal is 34.61 mm: 2 atan(17.307 / 24) = 71.59°.
      {"35mm, 4:3", equivalent, 4000, 3000, 71.5915, photo::FovSource::kFocalLength35},
      // Sensor 23.5 mm wide at 23.5 mm: 2 atan(0.5) = 53.13°; upright portrait: 4000 px, 15.67 mm: 2 atan(1/3)
      // = 36.87°.
      {"sensor", sensor, 6000, 4000, 53.1301, photo::FovSource::kSensorSize},
      {"sensor, portrait", sensor, 4000, 6000, 36.8699, photo::FovSource::kSensorSize},
      // The phone's 26 mm equivalent on a 4:3 picture: 2 atan(17.307 / 26) = 67.30°.
      {"phone", phone, 4032, 3024, 67.2987, photo::FovSource::kPhoneTable},
      {"nothing", photo::CameraFacts{}, 4000, 3000, 60, photo::FovSource::kDefault},
  };
  for (const Row& row : rows) {
    const auto fov = photo::fieldOfView(row.facts, row.width, row.height);
    EXPECT_NEAR(fov.horizontal / kDegree, row.degrees, 0.01) << row.what;
    EXPECT_EQ(fov.source, row.source) << row.what;
    EXPECT_GT(fov.uncertainty, 0) << row.what;
  }
}

TEST(CameraFacts, HeadingIsTrueNorthAndMagneticOnesAreCorrected) {
  photo::CameraFacts facts;
  EXPECT_FALSE(photo::recordedHeading(facts));
  facts.imageDirection = 90;
  EXPECT_NEAR(*photo::recordedHeading(facts) / kDegree, 90, 1e-9);
  facts.magneticDirection = true;
  facts.imageDirection = 359;  // 3° east declination: 2° true
  EXPECT_NEAR(*photo::recordedHeading(facts) / kDegree, 2, 1e-9);
}

TEST(CameraFacts, OrientationTurnsThePictureUpright) {
  // A 3 × 2 picture of grey levels 0 … 5 in reading order.
  platform::Image stored;
  stored.width = 3, stored.height = 2, stored.bytesPerPixel = 1;
  stored.pixels = {0, 1, 2, 3, 4, 5};
  struct Row {
    int orientation;
    std::vector<uint8_t> upright;  // in reading order of the upright picture
    int width;
  };
  const Row rows[] = {
      {1, {0, 1, 2, 3, 4, 5}, 3},
      {2, {2, 1, 0, 5, 4, 3}, 3},
      {3, {5, 4, 3, 2, 1, 0}, 3},
      {4, {3, 4, 5, 0, 1, 2}, 3},
      // 6: stored turned 90° anticlockwise, shown turned clockwise: the left column, bottom up, is the top row.
      {6, {3, 0, 4, 1, 5, 2}, 2},
      {8, {2, 5, 1, 4, 0, 3}, 2},
      {5, {0, 3, 1, 4, 2, 5}, 2},
      {7, {5, 2, 4, 1, 3, 0}, 2},
  };
  for (const Row& row : rows) {
    const auto upright = photo::applyOrientation(row.orientation, stored);
    EXPECT_EQ(upright.width, row.width) << row.orientation;
    EXPECT_EQ(upright.pixels, row.upright) << row.orientation;
  }
}

}  // namespace
