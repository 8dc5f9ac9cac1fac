#include "photo/Annotation.h"

#include <algorithm>
#include <cmath>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace photo {

namespace {

// The Unicode code points of a UTF-8 text (a broken byte stands for itself).
std::vector<int> codePoints(std::string_view text) {
  std::vector<int> out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (length == 1 || i + length > text.size()) {
      out.push_back(c);
      ++i;
      continue;
    }
    int point = c & (0x7f >> length);
    for (int k = 1; k < length; ++k) point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    out.push_back(point);
    i += static_cast<size_t>(length);
  }
  return out;
}

// Blends a colour into a pixel with a coverage 0 … 1.
void blend(platform::Image& rgba, int x, int y, std::array<uint8_t, 3> colour, float coverage) {
  if (x < 0 || y < 0 || x >= rgba.width || y >= rgba.height || coverage <= 0) return;
  uint8_t* p = rgba.pixels.data() + (static_cast<size_t>(y) * rgba.width + x) * 4;
  for (int k = 0; k < 3; ++k)
    p[k] = static_cast<uint8_t>(std::lround(p[k] + (colour[k] - p[k]) * std::min(coverage, 1.0f)));
}

void fillBox(platform::Image& rgba, float x0, float y0, float x1, float y1, std::array<uint8_t, 3> colour,
             float alpha) {
  for (int y = static_cast<int>(std::floor(y0)); y < static_cast<int>(std::ceil(y1)); ++y)
    for (int x = static_cast<int>(std::floor(x0)); x < static_cast<int>(std::ceil(x1)); ++x)
      blend(rgba, x, y, colour, alpha);
}

}  // namespace

AnnotationFont::AnnotationFont(std::string bytes) : bytes_(std::move(bytes)), info_(sizeof(stbtt_fontinfo)) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes_.data());
  const int offset = bytes_.empty() ? -1 : stbtt_GetFontOffsetForIndex(data, 0);
  ok_ = offset >= 0 && stbtt_InitFont(reinterpret_cast<stbtt_fontinfo*>(info_.data()), data, offset) != 0;
}

float AnnotationFont::width(std::string_view text, float pixelSize) const {
  if (!ok_) return 0.55f * pixelSize * static_cast<float>(text.size());
  const auto* info = reinterpret_cast<const stbtt_fontinfo*>(info_.data());
  const float scale = stbtt_ScaleForPixelHeight(info, pixelSize);
  float width = 0;
  const auto points = codePoints(text);
  for (size_t i = 0; i < points.size(); ++i) {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(info, points[i], &advance, &bearing);
    width += advance * scale;
    if (i + 1 < points.size()) width += scale * stbtt_GetCodepointKernAdvance(info, points[i], points[i + 1]);
  }
  return width;
}

void AnnotationFont::draw(platform::Image& rgba, std::string_view text, float x, float y, float pixelSize,
                          std::array<uint8_t, 3> colour) const {
  if (!ok_) return;
  const auto* info = reinterpret_cast<const stbtt_fontinfo*>(info_.data());
  const float scale = stbtt_ScaleForPixelHeight(info, pixelSize);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
  const float baseline = y + ascent * scale;
  float pen = x;
  const auto points = codePoints(text);
  for (size_t i = 0; i < points.size(); ++i) {
    int w = 0, h = 0, dx = 0, dy = 0;
    unsigned char* glyph = stbtt_GetCodepointBitmap(info, scale, scale, points[i], &w, &h, &dx, &dy);
    const int left = static_cast<int>(std::lround(pen)) + dx, top = static_cast<int>(std::lround(baseline)) + dy;
    for (int gy = 0; gy < h; ++gy)
      for (int gx = 0; gx < w; ++gx) blend(rgba, left + gx, top + gy, colour, glyph[gy * w + gx] / 255.0f);
    stbtt_FreeBitmap(glyph, nullptr);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(info, points[i], &advance, &bearing);
    pen += advance * scale;
    if (i + 1 < points.size()) pen += scale * stbtt_GetCodepointKernAdvance(info, points[i], points[i + 1]);
  }
}

void drawAnnotations(platform::Image& rgba, const std::vector<AnnotationLabel>& labels, const AnnotationFont& font,
                     float pixelSize) {
  const std::array<uint8_t, 3> white{255, 255, 255}, dark{20, 20, 24}, gold{255, 214, 90};
  for (const auto& label : labels) {
    // The leader: from just above the summit up to the box's bottom, two pixels wide.
    const float x = std::round(label.summitX);
    for (float y = label.box[3]; y < label.summitY - 3; y += 1) {
      fillBox(rgba, x - 1.5f, y, x + 1.5f, y + 1, dark, 0.5f);
      fillBox(rgba, x - 0.5f, y, x + 0.5f, y + 1, white, 0.9f);
    }
    // The marker: a ring round the summit.
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) {
        const float r = std::hypot(static_cast<float>(dx), static_cast<float>(dy));
        if (r >= 2.2f && r <= 4.2f)
          blend(rgba, static_cast<int>(x) + dx, static_cast<int>(std::round(label.summitY)) + dy, gold, 1);
      }
    fillBox(rgba, label.box[0], label.box[1], label.box[2], label.box[3], dark, 0.6f);
    const float textWidth = font.width(label.text, pixelSize);
    const float left = (label.box[0] + label.box[2] - textWidth) / 2;
    const float top = (label.box[1] + label.box[3] - pixelSize) / 2;
    font.draw(rgba, label.text, left, top, pixelSize, white);
  }
}

}  // namespace photo
