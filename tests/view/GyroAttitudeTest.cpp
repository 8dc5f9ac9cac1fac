#include "platform/GyroAttitude.h"

#include <gtest/gtest.h>

#include <cmath>

#include "view/ViewControl.h"

// A controller turned by its gyroscope's rates gives the angles the motion handler expects, both
// as angles and as the quaternion it reads in portrait.
TEST(GyroAttitude, IntegratedRatesGiveTheDeviceAngles) {
  struct Case {
    double rateX, rateY, rateZ, seconds;
    double roll, pitch, yaw;  // expected device angles
  } cases[] = {
      {0, 0, 0, 1, M_PI / 2, 0, 0},         // level, facing the start
      {0.2, 0, 0, 2, M_PI / 2 + 0.4, 0, 0},  // top edge tilted back: looks 0.4 rad up
      {0, 0.5, 0, 1, M_PI / 2, 0, 0.5},      // turned left (anticlockwise)
      {0, 0, -0.3, 1, M_PI / 2, -0.3, 0},    // picture rotation
      {0.1, -0.2, 0.05, 3, M_PI / 2 + 0.3, 0.15, -0.6},
  };
  for (const auto& c : cases) {
    platform::GyroAttitude gyro;
    for (int i = 0; i < 60; ++i) gyro.integrate(c.rateX, c.rateY, c.rateZ, c.seconds / 60);
    const auto a = gyro.attitude();
    EXPECT_NEAR(a.roll, c.roll, 1e-9);
    EXPECT_NEAR(a.pitch, c.pitch, 1e-9);
    EXPECT_NEAR(a.yaw, c.yaw, 1e-9);
    view::ViewControl portrait;
    portrait.landscapeInterface = false;
    portrait.rawAngles(a);
    EXPECT_NEAR(portrait.initRoll, c.roll, 1e-5) << c.rateX << " " << c.rateY << " " << c.rateZ;
    EXPECT_NEAR(portrait.initPitch, c.pitch, 1e-5) << c.rateX << " " << c.rateY << " " << c.rateZ;
    EXPECT_NEAR(portrait.initYaw, c.yaw, 1e-5) << c.rateX << " " << c.rateY << " " << c.rateZ;
  }
}
