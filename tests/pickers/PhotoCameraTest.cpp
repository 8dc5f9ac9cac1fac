// The camera facts read from a photo's EXIF block (photos written by tests/support/PhotoFixture.h).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "pickers/PhotoCamera.h"
#include "tests/support/PhotoFixture.h"

namespace {

std::filesystem::path scratch(const char* name) {
  return std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + name);
}

TEST(PhotoCamera, ReadsTheCameraTags) {
  const auto path = scratch("camera.jpg");
  testsupport::PhotoTags tags;
  tags.latitude = 46.5, tags.longitude = 7.25;
  tags.focalLength35 = 28, tags.focalLength = 4.25;
  tags.imageDirection = 123.5, tags.magneticDirection = true;
  tags.orientation = 6, tags.make = "Apple", tags.model = "iPhone 11";
  ASSERT_TRUE(testsupport::writeTaggedPhoto(path, tags));
  const auto facts = pickers::readCameraFacts(path.string());
  std::filesystem::remove(path);
  ASSERT_TRUE(facts);
  EXPECT_NEAR(*facts->latitude, 46.5, 1e-6);
  EXPECT_NEAR(*facts->longitude, 7.25, 1e-6);
  EXPECT_DOUBLE_EQ(*facts->focalLength35, 28);
  EXPECT_NEAR(*facts->focalLength, 4.25, 1e-9);
  EXPECT_NEAR(*facts->imageDirection, 123.5, 1e-9);
  EXPECT_TRUE(facts->magneticDirection);
  EXPECT_EQ(facts->orientation, 6);
  EXPECT_EQ(facts->make, "Apple");
  EXPECT_EQ(facts->model, "iPhone 11");
}

TEST(PhotoCamera, LeavesOutWhatThePhotoDoesNotSay) {
  const auto path = scratch("bare.jpg");
  testsupport::PhotoTags tags;
  tags.latitude = 46.5, tags.longitude = 7.25;
  ASSERT_TRUE(testsupport::writeTaggedPhoto(path, tags));
  const auto facts = pickers::readCameraFacts(path.string());
  ASSERT_TRUE(facts);
  EXPECT_FALSE(facts->focalLength35 || facts->focalLength || facts->imageDirection || facts->altitude);
  EXPECT_EQ(facts->orientation, 1);
  tags.exif = false;
  ASSERT_TRUE(testsupport::writeTaggedPhoto(path, tags));
  EXPECT_FALSE(pickers::readCameraFacts(path.string()));
  std::filesystem::remove(path);
}

}  // namespace
