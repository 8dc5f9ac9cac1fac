#pragma once
// The panorama's renderer and height field as the camera animations see them. Both look their
// object up at each call: the animations exist before the loading made them, and after the end.
#include <functional>
#include <memory>

#include "animation/AnimationCamera.h"
#include "animation/HeightMapAnimationTerrain.h"
#include "scene/PanoramaRenderer.h"
#include "terrain/HeightMap.h"

namespace engine {

class RendererAnimationCamera : public animation::AnimationCamera {
 public:
  explicit RendererAnimationCamera(std::function<scene::PanoramaRenderer*()> renderer)
      : renderer_(std::move(renderer)) {}
  void setX(float v) override {
    with([&](scene::PanoramaRenderer& r) { r.setX(v); });
  }
  void setY(float v) override {
    with([&](scene::PanoramaRenderer& r) { r.setY(v); });
  }
  void setZ(float v) override {
    with([&](scene::PanoramaRenderer& r) { r.setZ(v); });
  }
  void setYaw(float v) override {
    with([&](scene::PanoramaRenderer& r) { r.setYaw(v); });
  }
  void setRoll(float v) override {
    with([&](scene::PanoramaRenderer& r) { r.setRoll(v); });
  }
  void setZoom(float v) override {
    with([&](scene::PanoramaRenderer& r) { r.setZoom(v); });
  }
  void setFovx(float v) override {
    with([&](scene::PanoramaRenderer& r) { r.setFovx(v); });
  }
  void setFovy(float v) override {
    with([&](scene::PanoramaRenderer& r) { r.setFovy(v); });
  }
  void setAltitude(float v) override {
    with([&](scene::PanoramaRenderer& r) { r.setAltitude(v); });
  }
  void setZFar(float v) override {
    with([&](scene::PanoramaRenderer& r) { r.setZFar(v); });
  }
  void setDrawFullLandscape(bool v) override {
    with([&](scene::PanoramaRenderer& r) { r.setDrawFullLandscape(v); });
  }
  void setVignetteIntensity(float v) override {
    with([&](scene::PanoramaRenderer& r) { r.setVignetteIntensity(v); });
  }
  void updateGL() override {
    with([](scene::PanoramaRenderer& r) { r.updateGL(); });
  }

 private:
  template <typename F>
  void with(F f) {
    if (auto* r = renderer_()) f(*r);
  }
  std::function<scene::PanoramaRenderer*()> renderer_;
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
