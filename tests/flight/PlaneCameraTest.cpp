#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <numbers>

#include "flight/PlaneCamera.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A plane flying level and north 2 km east of the start, 300 m up, at 150 m/s.
flight::FlightModel planeNorthOfStart() {
  flight::FlightModel plane;
  plane.reInitPlane(false, {2000, 300, 0});
  for (int i = 0; i < 30; ++i) plane.computeLoop(1.0f / 60);
  plane.playPlane();
  plane.computeLoop(1.0f / 60);
  plane.planeSpeed = 150;
  return plane;
}

TEST(PlaneCamera, EachViewStandsWhereItShould) {
  const auto plane = planeNorthOfStart();
  const glm::vec3 p = plane.planePosition;
  flight::OrbitAngles orbit;
  orbit.reset(kPi / 2);

  // Behind: behind and a little above the plane, looking past it along the nose.
  auto behind = flight::planeCameraPose(plane, flight::kViewBehind, 1, orbit, 50000);
  EXPECT_GT(behind.eye.z, p.z + 60);  // south of a plane flying north
  EXPECT_NEAR(behind.eye.y, p.y + 2, 1e-3);
  EXPECT_LT(behind.target.z, p.z);
  // A narrower field of view (higher choice) brings the camera closer.
  auto behindZoomed = flight::planeCameraPose(plane, flight::kViewBehind, 4, orbit, 50000);
  EXPECT_LT(glm::length(behindZoomed.eye - p), glm::length(behind.eye - p));

  // Cockpit: in the nose, looking ahead, up being the plane's top.
  auto cockpit = flight::planeCameraPose(plane, flight::kViewCockpit, 1, orbit, 50000);
  EXPECT_NEAR(cockpit.eye.z, p.z - 13, 1e-2);
  EXPECT_NEAR(cockpit.up.y, 1, 1e-5);

  // Orbital: 100 m from the plane on the orbit sphere, looking at it.
  auto orbital = flight::planeCameraPose(plane, flight::kViewOrbital, 1, orbit, 50000);
  EXPECT_NEAR(glm::length(orbital.eye - p), 100, 1e-2);
  EXPECT_EQ(orbital.target, p);

  // Airshow: at the start point, looking at the plane, zoomed in by its distance.
  auto airshow = flight::planeCameraPose(plane, flight::kViewAirshow, 1, orbit, 50000);
  EXPECT_EQ(airshow.eye, glm::vec3(0.0f));
  const glm::vec3 toPlane = glm::normalize(p), looking = glm::normalize(airshow.target - airshow.eye);
  EXPECT_GT(glm::dot(toPlane, looking), 0.9999f);
  EXPECT_NEAR(airshow.fovScale, 1 / (glm::length(p) / 50000 * 30 + 1), 1e-5);
  EXPECT_LT(airshow.fovScale, 0.5f);
}

TEST(PlaneCamera, TheViewButtonCyclesAirshowCockpitBehindOrbital) {
  int v = flight::kViewAirshow;
  const int expected[] = {flight::kViewCockpit, flight::kViewBehind, flight::kViewOrbital, flight::kViewAirshow};
  for (int e : expected) {
    v = flight::nextPlaneView(v);
    EXPECT_EQ(v, e);
  }
}

TEST(PlaneCamera, CockpitFieldOfViewFollowsTheScreenShape) {
  auto landscape = flight::cockpitFieldOfView(1600, 900);
  EXPECT_FLOAT_EQ(landscape.fovx, kPi / 2);
  EXPECT_NEAR(landscape.fovy, kPi / 2 * 900 / 1600, 1e-6);
  auto portrait = flight::cockpitFieldOfView(900, 1600);
  EXPECT_FLOAT_EQ(portrait.fovy, kPi / 4);
  EXPECT_NEAR(portrait.fovx, kPi / 4 * 900 / 1600, 1e-6);
}

TEST(PlaneCamera, OrbitDragWrapsRoundAndStopsAtThePoles) {
  flight::OrbitAngles orbit;
  orbit.reset(kPi / 2);
  orbit.drag(100, 0, 1);  // 60° to the left: α wraps below 0
  EXPECT_NEAR(orbit.moveAlpha, 2 * kPi - 60 * kPi / 180, 1e-4);
  orbit.drag(0, 1000, 1);  // far up: β stops just above 0
  EXPECT_FLOAT_EQ(orbit.moveBeta, 0.0001f);
  orbit.drag(0, -5000, 1);
  EXPECT_FLOAT_EQ(orbit.moveBeta, 3.1414926f);
}

TEST(PlaneCamera, CockpitLabelsLandOnTheirAnchorsAndKeepTheirPlaceWhenTheProjectionFails) {
  flight::FlightModel plane;
  plane.setCockpitTextureBound(1024.0f / 4096 * 50);
  // Camera at the model origin looking along the nose (+Y) with +Z up.
  const glm::mat4 projection = glm::perspective(kPi / 2, 1.0f, 1.0f, 100.0f);
  const glm::mat4 view = glm::lookAt(glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1));
  flight::CockpitLabels labels;
  flight::placeCockpitLabels(projection * view, plane, 1000, 1000, labels);
  EXPECT_LT(labels.speed.x, 500);     // left anchor left of the centre
  EXPECT_GT(labels.altitude.x, 500);  // right anchor right of it
  EXPECT_LT(labels.heading.y, 500);   // centre anchor above the middle
  EXPECT_NEAR(labels.heading.x, 500 + 0.005f * plane.cockpitTextureBound / 18 * 500, 0.5);

  const auto before = labels;
  glm::mat4 broken(std::numeric_limits<float>::quiet_NaN());
  flight::placeCockpitLabels(broken, plane, 1000, 1000, labels);
  EXPECT_EQ(labels.speed, before.speed);
  EXPECT_EQ(labels.heading, before.heading);
}

}  // namespace
