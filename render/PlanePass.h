#pragma once
// The flight game's plane and cockpit drawn with the renderer's "plane" and "cockpit" programs:
// the model from three static buffers without indices, the cockpit as one quad in front of the
// camera, both with the plane's rotation R, translation T and scale S.
#include <GLES3/gl3.h>

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/Result.h"

namespace render {

class OpenGLView;

class PlanePass {
 public:
  // Flat per-corner arrays of the model; the textures are image resources by name.
  PlanePass(const std::vector<float>& positions, const std::vector<float>& normals,
            const std::vector<float>& textureCoords, int vertexCount, const std::string& planeTexture = "F-18.png",
            const std::string& cockpitTexture = "cockpit.png");
  ~PlanePass();
  // Why a texture could not be made (nothing when all were); its maker ends it and says why.
  const std::optional<platform::Error>& error() const { return error_; }
  PlanePass(const PlanePass&) = delete;
  PlanePass& operator=(const PlanePass&) = delete;

  struct PlaneFrame {
    glm::mat4 R{1.0f}, T{1.0f}, S{1.0f};
    float beaconLightLuminosity = 0;  // the seconds counter
    float burnLightFactor = 0;
    float altitude = 0;  // absolute, metres
  };
  // The plane into the scene (call from the renderer's scene pass: depth test on).
  void drawPlane(const OpenGLView& view, const PlaneFrame& frame) const;
  // The plane's depth seen from the sun, with the renderer's "shadow" program and depth matrices
  // (call from the renderer's shadow caster).
  void drawShadow(const OpenGLView& view, const PlaneFrame& frame) const;
  // The radius of the model round its origin (model metres), for the shadow's square.
  float radius() const { return radius_; }
  // The orb: one point sprite at `position` (world metres), `size` pixels across at full size,
  // shrinking with the distance from the plane (`distance`) toward `visibility`; blended, hidden
  // by the terrain in front of it (call from the scene pass).
  void drawOrb(const OpenGLView& view, const glm::vec3& position, float size, float distance, float visibility) const;
  // The cockpit quad of half size `bound` over the finished frame, blended.
  void drawCockpit(const OpenGLView& view, const PlaneFrame& frame, float bound) const;

 private:
  std::optional<platform::Error> error_;
  GLuint positionBuffer_ = 0, normalBuffer_ = 0, texCoordBuffer_ = 0, cockpitBuffer_ = 0, cockpitIndices_ = 0;
  GLuint planeTexture_ = 0, cockpitTexture_ = 0, spriteTexture_ = 0, orbBuffer_ = 0;
  int vertexCount_ = 0;
  float radius_ = 0;
};

}  // namespace render
