#pragma once
// The panorama's renderer and height field as the camera animations see them. Both look their
// object up at each call: the animations exist before the loading made them, and after the end.
#include <functional>
#include <memory>

#include "engine/PanoramaRenderer.h"
#include "terrain/HeightMap.h"
#include "view/animation/AnimationCamera.h"
#include "view/animation/HeightMapAnimationTerrain.h"

namespace engine {

class RendererAnimationCamera : public view::AnimationCamera {
 public:
  explicit RendererAnimationCamera(std::function<PanoramaRenderer*()> renderer) : renderer_(std::move(renderer)) {}
  void setX(float v) override {
    with([&](PanoramaRenderer& r) { r.setX(v); });
  }
  void setY(float v) override {
    with([&](PanoramaRenderer& r) { r.setY(v); });
  }
  void setZ(float v) override {
    with([&](PanoramaRenderer& r) { r.setZ(v); });
  }
  void setYaw(float v) override {
    with([&](PanoramaRenderer& r) { r.setYaw(v); });
  }
  void setRoll(float v) override {
    with([&](PanoramaRenderer& r) { r.setRoll(v); });
  }
  void setZoom(float v) override {
    with([&](PanoramaRenderer& r) { r.setZoom(v); });
  }
  void setFovx(float v) override {
    with([&](PanoramaRenderer& r) { r.setFovx(v); });
  }
  void setFovy(float v) override {
    with([&](PanoramaRenderer& r) { r.setFovy(v); });
  }
  void setAltitude(float v) override {
    with([&](PanoramaRenderer& r) { r.setAltitude(v); });
  }
  void setZFar(float v) override {
    with([&](PanoramaRenderer& r) { r.setZFar(v); });
  }
  void setDrawFullLandscape(bool v) override {
    with([&](PanoramaRenderer& r) { r.setDrawFullLandscape(v); });
  }
  void setVignetteIntensity(float v) override {
    with([&](PanoramaRenderer& r) { r.setVignetteIntensity(v); });
  }
  void updateGL() override {
    with([](PanoramaRenderer& r) { r.updateGL(); });
  }

 private:
  template <typename F>
  void with(F f) {
    if (auto* r = renderer_()) f(*r);
  }
  std::function<PanoramaRenderer*()> renderer_;
};

// Without a height field rays meet nothing and positions have no offset.
class HeightFieldAnimationTerrain : public view::AnimationTerrain {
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
  view::HeightMapAnimationTerrain* terrain() {
    auto* map = map_();
    if (map != current_) {
      current_ = map;
      terrain_ = map ? std::make_unique<view::HeightMapAnimationTerrain>(*map, distXPixel_, distYPixel_) : nullptr;
    }
    return terrain_.get();
  }
  std::function<terrain::HeightMap*()> map_;
  const float& distXPixel_;
  const float& distYPixel_;
  terrain::HeightMap* current_ = nullptr;
  std::unique_ptr<view::HeightMapAnimationTerrain> terrain_;
};

}  // namespace engine
