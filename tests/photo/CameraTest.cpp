// The photo camera: directions through picture points and back.
#include <gtest/gtest.h>

#include <cmath>

#include "photo/Camera.h"
#include "tests/photo/SyntheticPhoto.h"

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;

TEST(Camera, CentreAndEdgesOfALevelCamera) {
  // Yaw 90° (east), level, 60° across 1000 px: the centre looks east on the horizon, the right
  // edge's middle 30° further round, the top edge's middle atan(tan 30° × 0.6) = 19.11° up.
  const photo::Camera camera(90 * kDegree, 0, 0, 60 * kDegree, 1000, 600);
  auto centre = camera.direction({500, 300});
  EXPECT_NEAR(centre.azimuth / kDegree, 90, 1e-9);
  EXPECT_NEAR(centre.elevation / kDegree, 0, 1e-9);
  auto right = camera.direction({1000, 300});
  EXPECT_NEAR(right.azimuth / kDegree, 120, 1e-9);
  auto top = camera.direction({500, 0});
  EXPECT_NEAR(top.elevation / kDegree, 19.1066, 1e-3);
  EXPECT_NEAR(camera.verticalFov() / kDegree, 2 * 19.1066, 2e-3);
}

TEST(Camera, AgreesWithTheTestPaintersCamera) {
  // The same camera written apart (tests/photo/SyntheticPhoto.h): every grid point maps to the
  // same direction, and project() inverts direction().
  for (double roll : {-0.1, 0.0, 0.05})
    for (double pitch : {-0.2, 0.0, 0.3}) {
      const testphoto::TrueCamera truth{2.0, pitch, roll, 0.9, 800, 500};
      const photo::Camera camera(2.0, pitch, roll, 0.9, 800, 500);
      for (double x = 0; x <= 800; x += 200)
        for (double y = 0; y <= 500; y += 125) {
          double a, e;
          testphoto::directionAt(truth, x, y, a, e);
          const auto d = camera.direction({x, y});
          EXPECT_NEAR(photo::angleDifference(d.azimuth, a), 0, 1e-9);
          EXPECT_NEAR(d.elevation, e, 1e-9);
          photo::PicturePoint back;
          ASSERT_TRUE(camera.project(d, back));
          EXPECT_NEAR(back.x, x, 1e-6);
          EXPECT_NEAR(back.y, y, 1e-6);
        }
    }
}

TEST(Camera, NothingBehindTheCamera) {
  const photo::Camera camera(0, 0, 0, 60 * kDegree, 100, 100);
  photo::PicturePoint p;
  EXPECT_FALSE(camera.project({3.14159, 0}, p));
}

}  // namespace
