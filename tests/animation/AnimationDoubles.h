#pragma once
// Recording doubles for the camera animations: a camera that keeps every value it was given, a
// flat terrain, and a 360° screen that logs what it was asked to show.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "animation/AnimationCamera.h"
#include "animation/Target360Screen.h"

namespace animtest {

struct RecordingCamera : animation::AnimationCamera {
  float x = 0, y = 0, z = 0, yaw = 0, roll = 0, zoom = 1, fovx = 0, fovy = 0, altitude = 0, zFar = 0, vignette = 0.1f;
  bool full = false;
  std::vector<float> altitudes, rolls;  // every altitude and roll set, in order
  int frames = 0;
  void setX(float v) override { x = v; }
  void setY(float v) override { y = v; }
  void setZ(float v) override { z = v; }
  void setYaw(float v) override { yaw = v; }
  void setRoll(float v) override {
    roll = v;
    rolls.push_back(v);
  }
  void setZoom(float v) override { zoom = v; }
  void setFovx(float v) override { fovx = v; }
  void setFovy(float v) override { fovy = v; }
  void setAltitude(float v) override {
    altitude = v;
    altitudes.push_back(v);
  }
  void setZFar(float v) override { zFar = v; }
  void setDrawFullLandscape(bool v) override { full = v; }
  void setVignetteIntensity(float v) override { vignette = v; }
};

// Flat ground at `ground` metres seen from an observer `eye` metres high; positions are offsets
// in metres (latitude = metres north, longitude = metres east) so tests read them directly.
struct FlatTerrain : animation::AnimationTerrain {
  float ground = 1000, eye = 2000;
  float range = 30000;  // rays meet nothing farther (the loaded field ends)
  float observerNorth = 0, observerEast = 0;
  int rays = 0;
  float rayDistance(float yaw, float roll) override {
    ++rays;
    if (roll >= 1.5707963f || eye <= ground) return -1;
    const float d = (eye - ground) * std::tan(roll);
    return d > range ? -1 : d;
  }
  std::array<float, 2> rayLatLong(float yaw, float roll) override {
    const float d = rayDistance(yaw, roll);
    return {observerNorth + d * std::cos(yaw), observerEast + d * std::sin(yaw)};
  }
  float elevation(float, float) override { return ground; }
  std::array<float, 2> offsetMetres(float latitude, float longitude) override {
    return {longitude - observerEast, latitude - observerNorth};
  }
};

struct RecordingScreen : animation::Target360Screen {
  std::vector<std::string> calls;
  std::string nameLabel;
  void showTargetCamera360View(const std::string& name) override {
    nameLabel = name;
    calls.push_back("show360");
  }
  void showMenu360View() override { calls.push_back("showMenu"); }
  void hideMenu360View() override { calls.push_back("hideMenu"); }
  void showInformationList() override { calls.push_back("informationList"); }
  void hideTargetCamera360View() override { calls.push_back("hide360"); }
  void hideBottomBar() override { calls.push_back("hideBottomBar"); }
  void showCentreBottomBar() override { calls.push_back("centreBottomBar"); }
  bool called(const std::string& what) const {
    for (const auto& c : calls)
      if (c == what) return true;
    return false;
  }
};

}  // namespace animtest
