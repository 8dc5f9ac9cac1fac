// AR mode's camera picture pass: the picture's luma and chroma planes uploaded to two textures and
// drawn, live on the full-screen quad or frozen in space, into the AR target that the final pass
// shows behind the terrain.
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/OpenGLView.h"

namespace render {

namespace {

void setMatrix(const GlProgram& p, const char* name, const glm::mat4& m) {
  const GLint l = p.uniform(name);
  if (l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(m));
}

void setTexture(const GlProgram& p, const char* name, int unit) {
  const GLint l = p.uniform(name);
  if (l >= 0) glUniform1i(l, unit);
}

// One plane into its texture: the whole image when the size changed, else only its pixels.
void uploadPlane(int unit, GLuint texture, GLint internalFormat, GLenum format, int w, int h, int& uploadedW,
                 int& uploadedH, const uint8_t* pixels) {
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  if (w != uploadedW || h != uploadedH) {
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    uploadedW = w;
    uploadedH = h;
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, format, GL_UNSIGNED_BYTE, pixels);
  }
}

// Whether the picture is shown at its size: its viewport is its own size, unzoomed, not turned by
// the portrait correction (a frozen picture may turn with the view).
bool pictureAtItsSize(const scene::ArState& ar, const scene::FrameState& s) {
  const auto& picture = ar.picture;
  return picture && !ar.portrait && s.arPixelZoom == 1 && std::lround(ar.arViewport.width) == picture->width &&
         std::lround(ar.arViewport.height) == picture->height;
}

}  // namespace

// Sampling of the picture planes. Shown at its size, each luma texel is read at its centre, where
// nearest sampling gives what linear filtering gives, and the half-size chroma is repeated over
// 2 × 2 pixels (as camera pictures are commonly shown); llvmpipe then draws a new picture in
// about half the time. A scaled picture is filtered.
void OpenGLView::setPictureFilter(GLint filter) {
  if (filter == pictureFilter_) return;
  for (GLuint texture : textures_frameAr_) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  }
  pictureFilter_ = filter;
}

// Planes uploaded with their rows from the top: the picture's top is at texture coordinate 0.
void OpenGLView::uploadARPicture() {
  const auto& picture = arState_.picture;
  if (!picture || arState_.pictureSerial == uploadedPictureSerial_) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures_frameAr_[0]);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, textures_frameAr_[1]);
    return;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The camera program reads luma from red and (Cb, Cr) from red and green.
  uploadPlane(1, textures_frameAr_[0], GL_R8, GL_RED, picture->width, picture->height, uploadedW0_, uploadedH0_,
              picture->luma.data());
  uploadPlane(3, textures_frameAr_[1], GL_RG8, GL_RG, picture->chromaWidth, picture->chromaHeight, uploadedW1_,
              uploadedH1_, picture->chroma.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  uploadedPictureSerial_ = arState_.pictureSerial;
}

// The frozen picture's corners at normalised depth 0.5 taken back to eye space, once per pause.
void OpenGLView::computeFrozenQuad() {
  const glm::mat4 inverseProjection = glm::inverse(arState_.arProjection);
  const float corners[4][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
  glm::vec3 eye[4];
  for (int i = 0; i < 4; ++i) {
    glm::vec4 p(corners[i][0], corners[i][1], 0.5f, 1.0f);
    if (arState_.portrait) p = arState_.arCorrection * p;
    p = inverseProjection * p;
    eye[i] = glm::vec3(p) / p.w;
  }
  // (−1, 1), (1, 1), (1, −1), (1, −1), (−1, −1), (−1, 1) with the picture's top at v = 0.
  const int order[6] = {2, 1, 0, 0, 3, 2};
  const float uv[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
  for (int k = 0; k < 6; ++k) {
    const int c = order[k];
    float* v = &quadVertices_[k * 5];
    v[0] = eye[c].x, v[1] = eye[c].y, v[2] = eye[c].z;
    v[3] = uv[c][0], v[4] = uv[c][1];
  }
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_quad2_);
  glBufferSubData(GL_ARRAY_BUFFER, 0, 120, quadVertices_.data());
  arState_.arPauseModeApplied = true;
}

void OpenGLView::buildARFrame() {
  if (!arFBO_) return;
  const scene::FrameState& s = frame_;
  glBindFramebuffer(GL_FRAMEBUFFER, arFBO_);
  glViewport(0, 0, widthResolution_, heightResolution_);
  const bool atItsSize = s.arReady && pictureAtItsSize(arState_, s);
  // A live picture that covers the whole target at its size leaves nothing of a clear to see.
  const scene::ArViewport& covered = arState_.arViewport;
  if (!atItsSize || arState_.arPauseMode || std::lround(covered.x) != 0 || std::lround(covered.y) != 0 ||
      covered.width < widthResolution_ || covered.height < heightResolution_) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (!s.arReady || !arState_.picture) return;
  const GlProgram& ar = program("ar");
  glUseProgram(ar.programHandle);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);

  const GLint position = ar.attribute("Position"), texCoord = ar.attribute("TexCoord");
  for (GLuint l = 0; l < 8; ++l) glDisableVertexAttribArray(l);
  if (arState_.arPauseMode) {
    glm::mat4 modelview(1.0f);
    modelview = glm::rotate(modelview, s.roll + arState_.arPauseRoll, glm::vec3(1, 0, 0));
    modelview = glm::rotate(modelview, s.yaw + arState_.arPauseYaw, glm::vec3(0, 1, 0));
    modelview = glm::rotate(modelview, s.pitch + arState_.arPausePitch, glm::vec3(0, 0, 1));
    modelview = glm::scale(glm::translate(modelview, glm::vec3(0, s.y, 0)), glm::vec3(s.arPixelZoom));
    arState_.arPauseYawCorrection = -0.05f * (s.yaw + arState_.arPauseYaw);
    setMatrix(ar, "Projection", arState_.arProjection);
    setMatrix(ar, "Modelview", modelview);
    if (!arState_.arPauseModeApplied) computeFrozenQuad();
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_quad2_);
  } else {
    arState_.arPauseYawCorrection = 0;
    arState_.arPauseModeApplied = false;
    // The screen quad's projection and model-view (those of the final pass).
    glm::mat4 modelview(1.0f);
    if (arState_.portrait) modelview = modelview * arState_.arCorrection;
    // The quad's v runs up the screen; the picture's rows run down.
    modelview = glm::scale(modelview, glm::vec3(s.arPixelZoom, -s.arPixelZoom, s.arPixelZoom));
    setMatrix(ar, "Projection", glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 150.0f));
    setMatrix(ar, "Modelview", modelview);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_quad_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_quad_);
  }
  if (position >= 0) {
    glEnableVertexAttribArray(position);
    glVertexAttribPointer(position, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
  }
  if (texCoord >= 0) {
    glEnableVertexAttribArray(texCoord);
    glVertexAttribPointer(texCoord, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(12));
  }
  setPictureFilter(atItsSize ? GL_NEAREST : GL_LINEAR);
  uploadARPicture();
  setTexture(ar, "textureY", 1);
  setTexture(ar, "textureUV", 3);
  const scene::ArViewport& v = arState_.arViewport;
  if (v.width > 0 && v.height > 0)
    glViewport(static_cast<GLint>(std::lround(v.x)), static_cast<GLint>(std::lround(v.y)),
               static_cast<GLsizei>(std::lround(v.width)), static_cast<GLsizei>(std::lround(v.height)));
  if (arState_.arPauseMode)
    glDrawArrays(GL_TRIANGLES, 0, 6);
  else
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, nullptr);
  glActiveTexture(GL_TEXTURE0);
  glViewport(0, 0, widthResolution_, heightResolution_);
}

std::vector<uint8_t> OpenGLView::readARPixels() const {
  if (!arFBO_) return {};
  return readPixels(arFBO_, widthResolution_, heightResolution_);
}

float OpenGLView::landscapeAltitude() const {
  // The miniature stands on the table from sea level.
  return frame_.ARMode && frame_.arWithPlaneMode ? 0.0f : frame_.altitude;
}

}  // namespace render
