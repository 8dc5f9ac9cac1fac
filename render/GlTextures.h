#pragma once
// Textures made from image resources: 2D RGBA (premultiplied), grey alpha-like (luminance),
// and the sky cube map.
#include <GLES3/gl3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace render {

// Multiplies red, green and blue by alpha, in place (RGBA bytes).
void premultiplyAlpha(std::vector<uint8_t>& rgba);

// Named image decoded to premultiplied RGBA at its own size, linear filtering; clamp to edge when
// the name contains "moon", else repeat. "Failed to load image <name>" and status 1 on failure.
GLuint setup2DTexture(const std::string& name);
// Named grey image, one byte per pixel, uploaded as GL_LUMINANCE with linear filtering.
GLuint setup2DAlphaTexture(const std::string& name);
// Cube map from "1.jpg" (+x), "3.jpg" (−x), "t.jpg" (+y), "b.jpg" (−y), "4.jpg" (+z), "2.jpg" (−z),
// all at the size of "1.jpg". Without "1.jpg": "Failed to load images skybox" and status 1; another
// missing face stays transparent black.
GLuint setupCubeTexture();

// Linear filtering and clamp to edge on the bound 2D texture.
void setLinearClamp(GLenum target = GL_TEXTURE_2D);

}  // namespace render
