#include <gtest/gtest.h>

#include <cmath>

#include "platform/GyroAttitude.h"
#include "view/ViewControl.h"

// A controller turned by its gyroscope's rates gives the angles the motion handler expects, both
// as angles and as the quaternion it reads in portrait.
TEST(GyroAttitude, IntegratedRatesGiveTheDeviceAngles) {
  struct Case {
    double rateX, rateY, rateZ, seconds;
    double roll, pitch, yaw;  // expected device angles
  } cases[] = {
      {0, 0, 0, 1, M_PI / 2, 0, 0},          // level, facing the start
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

// With an accelerometer, gravity holds the tilt and the picture rotation: a gyroscope's constant
// bias no longer drifts them away, a real turn is followed, a wrong start is pulled right, and a
// swung controller's reading is left out. The heading is not corrected.
TEST(GyroAttitude, GravityCorrectsTheDriftOfTheIntegratedTilt) {
  constexpr double g = platform::GyroAttitude::kStandardGravity;
  struct Case {
    const char* what;
    double biasX, biasZ;            // the gyroscope's error, rad/s
    double startTilt, startTwist;   // the controller's true attitude at the start (the gyro starts level)
    double turnX, turnZ;            // true rates during the first second
    double gravityScale;            // the accelerometer's magnitude in g
    double tilt, twist, tolerance;  // expected after 30 s
  } cases[] = {
      {"level with a biased gyro", 0.05, -0.04, 0, 0, 0, 0, 1, 0, 0, 0.03},
      {"a real tilt back and rotation", 0.05, 0.05, 0, 0, 0.5, -0.4, 1, 0.5, -0.4, 0.03},
      {"started tilted", 0, 0, 0.3, 0.2, 0, 0, 1, 0.3, 0.2, 0.01},
      {"pointing nearly straight up keeps the rotation", 0, 0.01, 1.4, 0, 0, 0, 1, 1.4, 0.3, 0.02},
      {"swung hard: gravity unseen, the bias drifts", 0.01, 0, 0, 0, 0, 0, 2, 0.3, 0, 1e-6},
  };
  for (const auto& c : cases) {
    platform::GyroAttitude gyro;
    const double dt = 1.0 / 60;
    double tilt = c.startTilt, twist = c.startTwist;
    for (int i = 0; i < 30 * 60; ++i) {
      const bool turning = i < 60;
      const double rateX = turning ? c.turnX : 0, rateZ = turning ? c.turnZ : 0;
      tilt += rateX * dt;
      twist += rateZ * dt;
      gyro.integrate(rateX + c.biasX, 0.02, rateZ + c.biasZ, dt);
      const double s = c.gravityScale * g;
      gyro.correctWithGravity(s * std::cos(tilt) * std::sin(twist), s * std::cos(tilt) * std::cos(twist),
                              -s * std::sin(tilt), dt);
    }
    const auto a = gyro.attitude();
    EXPECT_NEAR(a.roll - M_PI / 2, c.tilt, c.tolerance) << c.what;
    EXPECT_NEAR(a.pitch, c.twist, c.tolerance) << c.what;
    EXPECT_NEAR(a.yaw, 0.6, 1e-6) << c.what << ": the heading keeps the gyroscope's turn";
  }
}
