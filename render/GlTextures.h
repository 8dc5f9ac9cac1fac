#pragma once
// Textures made from image resources: 2D RGBA (premultiplied), grey alpha-like (luminance),
// and the sky cube map.
#include <GLES3/gl3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Result.h"

namespace render {

// Multiplies red, green and blue by alpha, in place (RGBA bytes).
void premultiplyAlpha(std::vector<uint8_t>& rgba);

// Named image decoded to premultiplied RGBA at its own size, linear filtering; clamp to edge when
// the name contains "moon", else repeat. The error "Failed to load image <name>" without it.
platform::Result<GLuint> setup2DTexture(const std::string& name);
// Named grey image, one byte per pixel, uploaded as GL_LUMINANCE with linear filtering.
platform::Result<GLuint> setup2DAlphaTexture(const std::string& name);
// Cube map from "1.jpg" (+x), "3.jpg" (−x), "t.jpg" (+y), "b.jpg" (−y), "4.jpg" (+z), "2.jpg" (−z),
// all at the size of "1.jpg". Without "1.jpg" the error "Failed to load images skybox"; another
// missing face stays transparent black.
platform::Result<GLuint> setupCubeTexture();

// Linear filtering and clamp to edge on the bound 2D texture.
void setLinearClamp(GLenum target = GL_TEXTURE_2D);

}  // namespace render
