#pragma once
// A renderer made as the panorama makes it: its scene model given the renderer's first values,
// then the view that draws what the model holds. The model must outlive the view.
#include <memory>

#include "render/OpenGLView.h"
#include "scene/SceneModel.h"

namespace rendertest {

inline std::unique_ptr<render::OpenGLView> makeSceneView(std::shared_ptr<render::GlSurface> surface, int width,
                                                         int height, const scene::RendererCreation& creation,
                                                         scene::SceneModel& scene,
                                                         const render::RendererSettings& settings) {
  scene.state() = render::initialFrameState(settings, creation);
  return std::make_unique<render::OpenGLView>(std::move(surface), width, height, creation, scene, settings);
}

}  // namespace rendertest
