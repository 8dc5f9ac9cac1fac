#pragma once
// The panorama's scene model and height field as the camera animations see them. The height
// field is looked up at each call: the animations exist before the loading made it, and after
// the end.
#include <functional>
#include <memory>

#include "animation/AnimationCamera.h"
#include "animation/HeightMapAnimationTerrain.h"
#include "scene/SceneModel.h"
#include "terrain/HeightMap.h"

namespace engine {

// The camera of the panorama's scene model, which exists for the panorama's whole life.
class SceneAnimationCamera : public animation::AnimationCamera {
 public:
  explicit SceneAnimationCamera(scene::SceneModel& scene) : scene_(scene) {}
  void setX(float v) override { scene_.setX(v); }
  void setY(float v) override { scene_.setY(v); }
  void setZ(float v) override { scene_.setZ(v); }
  void setYaw(float v) override { scene_.setYaw(v); }
  void setRoll(float v) override { scene_.setRoll(v); }
  void setZoom(float v) override { scene_.setZoom(v); }
  void setFovx(float v) override { scene_.setFovx(v); }
  void setFovy(float v) override { scene_.setFovy(v); }
  void setAltitude(float v) override { scene_.setAltitude(v); }
  void setZFar(float v) override { scene_.setZFar(v); }
  void setDrawFullLandscape(bool v) override { scene_.setDrawFullLandscape(v); }
  void setVignetteIntensity(float v) override { scene_.setVignetteIntensity(v); }

 private:
  scene::SceneModel& scene_;
};

// Without a height field rays meet nothing and positions have no offset.
class HeightFieldAnimationTerrain : public animation::AnimationTerrain {
 public:
  HeightFieldAnimationTerrain(std::function<terrain::HeightMap*()> map, const float& distXPixel,
                              const float& distYPixel)
      : map_(std::move(map)), distXPixel_(distXPixel), distYPixel_(distYPixel) {}
  float rayDistance(float yaw, float roll) override {
    auto* t = terrain();
    return t ? t->rayDistance(yaw, roll) : -1;
  }
  std::array<float, 2> rayLatLong(float yaw, float roll) override {
    auto* t = terrain();
    return t ? t->rayLatLong(yaw, roll) : std::array<float, 2>{-1, -1};
  }
  float elevation(float latitude, float longitude) override {
    auto* t = terrain();
    return t ? t->elevation(latitude, longitude) : 0;
  }
  std::array<float, 2> offsetMetres(float latitude, float longitude) override {
    auto* t = terrain();
    return t ? t->offsetMetres(latitude, longitude) : std::array<float, 2>{0, 0};
  }

 private:
  animation::HeightMapAnimationTerrain* terrain() {
    auto* map = map_();
    if (map != current_) {
      current_ = map;
      terrain_ = map ? std::make_unique<animation::HeightMapAnimationTerrain>(*map, distXPixel_, distYPixel_) : nullptr;
    }
    return terrain_.get();
  }
  std::function<terrain::HeightMap*()> map_;
  const float& distXPixel_;
  const float& distYPixel_;
  terrain::HeightMap* current_ = nullptr;
  std::unique_ptr<animation::HeightMapAnimationTerrain> terrain_;
};

}  // namespace engine
