#include "render/PlanePass.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <initializer_list>

#include "render/GlTextures.h"
#include "render/OpenGLView.h"

namespace render {

namespace {

GLuint staticBuffer(GLenum target, const void* data, size_t bytes) {
  GLuint b = 0;
  glGenBuffers(1, &b);
  glBindBuffer(target, b);
  glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
  return b;
}

void attribute(GLint location, GLuint buffer, int size, int stride, int offset) {
  if (location < 0) return;
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glEnableVertexAttribArray(static_cast<GLuint>(location));
  glVertexAttribPointer(static_cast<GLuint>(location), size, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(static_cast<intptr_t>(offset)));
}

void onlyAttributes(std::initializer_list<GLint> locations) {
  for (GLuint l = 0; l < 8; ++l) {
    bool used = false;
    for (GLint u : locations) used = used || u == static_cast<GLint>(l);
    if (!used) glDisableVertexAttribArray(l);
  }
}

void matrix(const GlProgram& p, const char* name, const glm::mat4& m) {
  if (GLint l = p.uniform(name); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(m));
}
void matrix(const GlProgram& p, const char* name, const float* m) {
  if (GLint l = p.uniform(name); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, m);
}
void scalar(const GlProgram& p, const char* name, float v) {
  if (GLint l = p.uniform(name); l >= 0) glUniform1f(l, v);
}

}  // namespace

PlanePass::PlanePass(const std::vector<float>& positions, const std::vector<float>& normals,
                     const std::vector<float>& textureCoords, int vertexCount, const std::string& planeTexture,
                     const std::string& cockpitTexture)
    : vertexCount_(vertexCount) {
  for (size_t i = 0; i + 2 < positions.size(); i += 3)
    radius_ = std::max(radius_, glm::length(glm::vec3(positions[i], positions[i + 1], positions[i + 2])));
  positionBuffer_ = staticBuffer(GL_ARRAY_BUFFER, positions.data(), positions.size() * sizeof(float));
  normalBuffer_ = staticBuffer(GL_ARRAY_BUFFER, normals.data(), normals.size() * sizeof(float));
  texCoordBuffer_ = staticBuffer(GL_ARRAY_BUFFER, textureCoords.data(), textureCoords.size() * sizeof(float));
  // The cockpit quad is rebuilt for its size at draw time; its indices are fixed.
  const GLubyte indices[] = {0, 1, 2, 2, 3, 0};
  cockpitIndices_ = staticBuffer(GL_ELEMENT_ARRAY_BUFFER, indices, sizeof indices);
  glGenBuffers(1, &cockpitBuffer_);
  glGenBuffers(1, &orbBuffer_);
  for (auto [name, texture] : {std::pair{std::string("particle.tif"), &spriteTexture_},
                               std::pair{planeTexture, &planeTexture_}, std::pair{cockpitTexture, &cockpitTexture_}}) {
    auto made = setup2DTexture(name);
    if (made)
      *texture = *made;
    else if (!error_)
      error_ = made.error();
  }
}

PlanePass::~PlanePass() {
  const GLuint buffers[] = {positionBuffer_, normalBuffer_,   texCoordBuffer_,
                            cockpitBuffer_,  cockpitIndices_, orbBuffer_};
  glDeleteBuffers(6, buffers);
  const GLuint textures[] = {planeTexture_, cockpitTexture_, spriteTexture_};
  glDeleteTextures(3, textures);
}

void PlanePass::drawPlane(const OpenGLView& view, const PlaneFrame& f) const {
  const GlProgram& p = view.program("plane");
  if (!p.exists()) return;
  const scene::FrameState& s = view.frame();
  glUseProgram(p.programHandle);
  matrix(p, "Projection", view.projection());
  matrix(p, "Modelview", view.modelView());
  matrix(p, "T", f.T);
  matrix(p, "R", f.R);
  matrix(p, "S", f.S);
  if (GLint l = p.uniform("LightPosition"); l >= 0) glUniform3f(l, s.light_x, s.light_y, s.light_z);
  if (GLint l = p.uniform("EyeVector"); l >= 0) {
    const auto& eye = view.eyeVector();
    glUniform3f(l, eye[0], eye[1], eye[2]);
  }
  scalar(p, "LightSpecular", s.light_specular);
  scalar(p, "Luminosity", s.light_lum);
  scalar(p, "AttenuationLight", s.light_attenuation);
  scalar(p, "DisplayMode", s.displayMode);
  scalar(p, "BeaconLightLuminosity", f.beaconLightLuminosity);
  scalar(p, "BurnLightFactor", f.burnLightFactor);
  scalar(p, "Altitude", f.altitude);
  scalar(p, "FogAltitude", s.fogAltitude);
  glActiveTexture(GL_TEXTURE4);
  glBindTexture(GL_TEXTURE_2D, planeTexture_);
  if (GLint l = p.uniform("Texture"); l >= 0) glUniform1i(l, 4);
  const GLint position = p.attribute("Position"), texCoord = p.attribute("TexCoord"), normal = p.attribute("Normal");
  onlyAttributes({position, texCoord, normal});
  attribute(position, positionBuffer_, 3, 0, 0);
  attribute(texCoord, texCoordBuffer_, 2, 0, 0);
  attribute(normal, normalBuffer_, 3, 0, 0);
  glDrawArrays(GL_TRIANGLES, 0, vertexCount_);
}

void PlanePass::drawShadow(const OpenGLView& view, const PlaneFrame& f) const {
  const GlProgram& p = view.program("shadow");
  if (!p.exists() || vertexCount_ <= 0) return;
  glUseProgram(p.programHandle);
  matrix(p, "ProjectionDepth", view.projectionDepth());
  matrix(p, "ModelviewDepth", view.modelViewDepth());
  matrix(p, "T", f.T);
  matrix(p, "R", f.R);
  matrix(p, "S", f.S);
  const GLint position = p.attribute("Position");
  onlyAttributes({position});
  attribute(position, positionBuffer_, 3, 0, 0);
  glDrawArrays(GL_TRIANGLES, 0, vertexCount_);
}

void PlanePass::drawOrb(const OpenGLView& view, const glm::vec3& position, float size, float distance,
                        float visibility) const {
  const GlProgram& p = view.program("stars");
  if (!p.exists()) return;
  const float vertex[] = {position.x, position.y, position.z, size};
  glBindBuffer(GL_ARRAY_BUFFER, orbBuffer_);
  glBufferData(GL_ARRAY_BUFFER, sizeof vertex, vertex, GL_DYNAMIC_DRAW);
  glUseProgram(p.programHandle);
  matrix(p, "Projection", view.projection());
  matrix(p, "Modelview", view.modelView());
  // Full size near the plane, shrinking to nothing at the visibility distance (never in a race,
  // whose visibility is infinite).
  const float near = std::sqrt(std::max(distance, 0.0f)), far = std::sqrt(visibility);
  scalar(p, "SizeFactor", std::isinf(far) ? 1.0f : 1.0f - std::min(near, far) / far);
  // Red and opaque where the sprite is: this stars program weighs the colour by its alpha.
  if (GLint l = p.uniform("StarColor"); l >= 0) glUniform4f(l, 1, 0, 0, 1);
  if (GLint l = p.uniform("OriginCoord"); l >= 0) glUniform3f(l, 0, 0, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, spriteTexture_);
  if (GLint l = p.uniform("Texture"); l >= 0) glUniform1i(l, 0);
  const GLint location = p.attribute("Position");
  onlyAttributes({location});
  attribute(location, orbBuffer_, 4, 0, 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);  // the scene's alpha keeps the distances
  glDepthMask(GL_FALSE);
  glDrawArrays(GL_POINTS, 0, 1);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_BLEND);
}

void PlanePass::drawCockpit(const OpenGLView& view, const PlaneFrame& f, float b) const {
  const GlProgram& p = view.program("cockpit");
  if (!p.exists()) return;
  const float quad[] = {b, 18, -b, 0, 1, b, 18, b, 0, 0, -b, 18, b, 1, 0, -b, 18, -b, 1, 1};
  glBindBuffer(GL_ARRAY_BUFFER, cockpitBuffer_);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_DYNAMIC_DRAW);
  glUseProgram(p.programHandle);
  matrix(p, "Projection", view.projection());
  matrix(p, "Modelview", view.modelView());
  matrix(p, "T", f.T);
  matrix(p, "R", f.R);
  matrix(p, "S", f.S);
  scalar(p, "Luminosity", view.frame().light_lum);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, cockpitTexture_);
  if (GLint l = p.uniform("Texture"); l >= 0) glUniform1i(l, 0);
  const GLint position = p.attribute("Position"), texCoord = p.attribute("TexCoord");
  onlyAttributes({position, texCoord});
  attribute(position, cockpitBuffer_, 3, 20, 0);
  attribute(texCoord, cockpitBuffer_, 2, 20, 12);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cockpitIndices_);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, nullptr);
  glDisable(GL_BLEND);
}

}  // namespace render
