#pragma once
// A picture of the interface (the map, a graph, a photo's thumbnail) as a GL texture that lives
// as long as its object: RGBA bytes, linear filtering, clamped at the edges. Needs the GL context
// current when uploaded and when destroyed; the header itself needs no GL.
#include <cstdint>

namespace render {

class PictureTexture {
 public:
  PictureTexture() = default;
  ~PictureTexture();
  PictureTexture(PictureTexture&& other) noexcept : id_(other.id_) { other.id_ = 0; }
  PictureTexture& operator=(PictureTexture&& other) noexcept;
  PictureTexture(const PictureTexture&) = delete;
  PictureTexture& operator=(const PictureTexture&) = delete;

  // Replaces the picture (width × height RGBA bytes, rows top first); the texture is made on the
  // first upload.
  void upload(const uint8_t* rgba, int width, int height);
  // The GL texture name, 0 before the first upload.
  unsigned id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }

 private:
  unsigned id_ = 0;
};

}  // namespace render
