#include "render/GlTextures.h"

#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace render {

namespace {

std::optional<platform::Image> decodeResource(const std::string& name, platform::PixelFormat format) {
  auto path = platform::Resources::find(name);
  if (!path) return std::nullopt;
  std::string why;
  auto image = platform::decodeImageFile(*path, format, {}, &why);
  if (!image) platform::warn("image %s cannot be read: %s", path->c_str(), why.c_str());
  return image;
}

// The image scaled (nearest) to width × height when its size differs.
platform::Image fitted(const platform::Image& image, int width, int height) {
  if (image.width == width && image.height == height) return image;
  platform::Image out;
  out.width = width;
  out.height = height;
  out.bytesPerPixel = image.bytesPerPixel;
  out.pixels.resize(static_cast<size_t>(width) * height * image.bytesPerPixel);
  for (int y = 0; y < height; ++y) {
    const int sy = static_cast<int>(static_cast<long long>(y) * image.height / height);
    for (int x = 0; x < width; ++x) {
      const int sx = static_cast<int>(static_cast<long long>(x) * image.width / width);
      const uint8_t* src = image.pixel(sx, sy);
      std::copy(src, src + image.bytesPerPixel,
                &out.pixels[(static_cast<size_t>(y) * width + x) * image.bytesPerPixel]);
    }
  }
  return out;
}

}  // namespace

void premultiplyAlpha(std::vector<uint8_t>& rgba) {
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const unsigned a = rgba[i + 3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) rgba[i + c] = static_cast<uint8_t>((rgba[i + c] * a + 127) / 255);
  }
}

void setLinearClamp(GLenum target) {
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

platform::Result<GLuint> setup2DTexture(const std::string& name) {
  auto image = decodeResource(name, platform::PixelFormat::RGBA);
  if (!image) return platform::Error{"Failed to load image " + name};
  premultiplyAlpha(image->pixels);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image->pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (name.find("moon") != std::string::npos) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  return texture;
}

platform::Result<GLuint> setup2DAlphaTexture(const std::string& name) {
  auto image = decodeResource(name, platform::PixelFormat::Grey);
  if (!image) return platform::Error{"Failed to load image " + name};
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, image->width, image->height, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
               image->pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return texture;
}

platform::Result<GLuint> setupCubeTexture() {
  auto first = decodeResource("1.jpg", platform::PixelFormat::RGBA);
  if (!first) return platform::Error{"Failed to load images skybox"};
  const int width = first->width, height = first->height;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const struct {
    GLenum face;
    const char* name;
  } faces[] = {{GL_TEXTURE_CUBE_MAP_POSITIVE_X, "1.jpg"}, {GL_TEXTURE_CUBE_MAP_NEGATIVE_X, "3.jpg"},
               {GL_TEXTURE_CUBE_MAP_POSITIVE_Y, "t.jpg"}, {GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, "b.jpg"},
               {GL_TEXTURE_CUBE_MAP_POSITIVE_Z, "4.jpg"}, {GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, "2.jpg"}};
  for (const auto& f : faces) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    auto image = std::string(f.name) == "1.jpg" ? first : decodeResource(f.name, platform::PixelFormat::RGBA);
    if (image) {
      pixels = fitted(*image, width, height).pixels;
      premultiplyAlpha(pixels);
    }
    glTexImage2D(f.face, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  }
  setLinearClamp(GL_TEXTURE_CUBE_MAP);
  return texture;
}

}  // namespace render
