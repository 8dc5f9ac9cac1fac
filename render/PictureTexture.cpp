#include "render/PictureTexture.h"

#include <GLES3/gl3.h>

#include <utility>

namespace render {

PictureTexture::~PictureTexture() {
  if (id_) {
    GLuint id = id_;
    glDeleteTextures(1, &id);
  }
}

PictureTexture& PictureTexture::operator=(PictureTexture&& other) noexcept {
  if (this != &other) {
    PictureTexture old(std::move(*this));
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

void PictureTexture::upload(const uint8_t* rgba, int width, int height) {
  if (!id_) {
    GLuint id = 0;
    glGenTextures(1, &id);
    id_ = id;
  }
  glBindTexture(GL_TEXTURE_2D, id_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace render
