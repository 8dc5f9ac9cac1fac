#include "textures.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "output_file.h"

namespace fa {

namespace {

// Smooth value noise from a hashed lattice (repeatable, no random state).
float hash(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}
float valueNoise(float x, float y) {
  int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  float fx = x - xi, fy = y - yi;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = hash(xi, yi), b = hash(xi + 1, yi), c = hash(xi, yi + 1), d = hash(xi + 1, yi + 1);
  return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

void put(Rgba& img, int x, int y, float r, float g, float b, float a) {
  uint8_t* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
  p[0] = static_cast<uint8_t>(std::clamp(r, 0.0f, 1.0f) * 255 + 0.5f);
  p[1] = static_cast<uint8_t>(std::clamp(g, 0.0f, 1.0f) * 255 + 0.5f);
  p[2] = static_cast<uint8_t>(std::clamp(b, 0.0f, 1.0f) * 255 + 0.5f);
  p[3] = static_cast<uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255 + 0.5f);
}

}  // namespace

Rgba jetTexture(int size) {
  Rgba img{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4)};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Texture v runs up the image: row 0 is v = 1.
      const float u = (x + 0.5f) / size, v = 1.0f - (y + 0.5f) / size;
      const float grime = valueNoise(u * 24, v * 24) * 0.06f + valueNoise(u * 96, v * 96) * 0.03f;
      float r = 0.56f - grime, g = 0.59f - grime, b = 0.63f - grime;
      if (u >= 0.9f) {
        if (v >= 0.8f) {  // canopy glass: dark blue with a sheen
          const float sheen = std::pow(std::max(0.0f, 1.0f - std::fabs(v - 0.9f) * 12), 3.0f) * 0.35f;
          r = 0.08f + sheen, g = 0.12f + sheen, b = 0.2f + sheen;
        } else if (v >= 0.6f) {  // nozzles: burnt metal rings
          const float ring = 0.5f + 0.5f * std::sin(v * 180);
          r = 0.22f + 0.08f * ring, g = 0.2f + 0.06f * ring, b = 0.18f + 0.05f * ring;
        }
      } else {
        // Panel lines on a grid, a darker radome at the nose (top of the skin region).
        const float pu = std::fmod(u * 19, 1.0f), pv = std::fmod(v * 27, 1.0f);
        if (pu < 0.04f || pv < 0.03f) r -= 0.08f, g -= 0.08f, b -= 0.08f;
        if (v > 0.88f) r -= 0.12f, g -= 0.12f, b -= 0.1f;
        // Stripe across the fins and a small light band near the tail.
        if (v < 0.16f && v > 0.13f) r += 0.12f, g += 0.1f, b += 0.02f;
      }
      put(img, x, y, r, g, b, 1);
    }
  }
  return img;
}

Rgba cockpitTexture(int size) {
  // The quad is larger than the view: from the pilot's seat about the middle third of the
  // picture shows, so the frame, the head-up glass and the panel top sit in that band.
  Rgba img{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4)};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;  // v grows downward in the picture
      const float cx = u - 0.5f;
      float r = 0, g = 0, b = 0, a = 0;
      // Canopy bows rising from the panel's corners and meeting over the head.
      const float bow = std::fabs(std::fabs(cx) - (0.3f - 0.45f * (0.62f - v)));
      if (bow < 0.008f && v < 0.62f && v > 0.2f) r = g = b = 0.09f, a = 1;
      if (v < 0.36f && v > 0.35f - 0.1f * cx * cx) r = g = b = 0.08f, a = 1;  // canopy arch
      // Instrument panel with round gauges and two screens.
      const float panelTop = 0.6f + 0.03f * std::cos(cx * 3.1416f);
      if (v > panelTop) {
        r = 0.13f, g = 0.14f, b = 0.15f, a = 1;
        const float grain = valueNoise(u * 120, v * 120) * 0.03f;
        r += grain, g += grain, b += grain;
        if (v < panelTop + 0.006f) r = g = b = 0.3f;  // glare shield edge
        for (float gx : {0.3f, 0.37f, 0.63f, 0.7f}) {
          const float d = std::hypot(u - gx, v - 0.7f);
          if (d < 0.025f) r = g = b = 0.03f;
          if (std::fabs(d - 0.025f) < 0.003f) r = g = b = 0.5f;
        }
        for (float sx : {0.45f, 0.55f})
          if (std::fabs(u - sx) < 0.035f && std::fabs(v - 0.69f) < 0.04f) r = 0.02f, g = 0.12f, b = 0.05f;
      }
      // Head-up glass: a faint green pane with a thin frame above the panel in the middle.
      if (std::fabs(cx) < 0.06f && v > 0.5f && v < panelTop) {
        if (std::fabs(cx) > 0.055f || v < 0.505f)
          r = g = b = 0.1f, a = 1;
        else
          r = 0.3f, g = 0.8f, b = 0.4f, a = 0.08f;
      }
      put(img, x, y, r, g, b, a);
    }
  }
  return img;
}

namespace {
void appendBytes(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void flushNothing(png_structp) {}
}  // namespace

bool writePng(const std::string& path, const Rgba& image, std::string& error) {
  std::vector<unsigned char> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "cannot encode " + path;
    return false;
  }
  png_set_write_fn(png, &bytes, appendBytes, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, const_cast<png_bytep>(&image.pixels[static_cast<size_t>(y) * image.width * 4]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::string why;
  if (pd::writeFileAtomic(path, bytes.data(), bytes.size(), &why)) return true;
  error = "cannot write " + path + ": " + why;
  return false;
}

}  // namespace fa
