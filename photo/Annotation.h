#pragma once
// The names of the summits drawn over a photo: for each label a marker on its summit, a leader
// line up to its box, the box (dark, half transparent) and its text in white, with a TrueType
// font rendered on the CPU. Pure pixels: the layout (where each box goes) comes from the caller.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Image.h"

namespace photo {

struct AnnotationLabel {
  float summitX = 0, summitY = 0;  // pixels from the top-left
  std::array<float, 4> box{};      // x0, y0, x1, y1
  std::string text;                // UTF-8
};

class AnnotationFont {
 public:
  // The font file's bytes (TrueType); ok() false when they are not a font.
  explicit AnnotationFont(std::string bytes);
  bool ok() const { return ok_; }
  // The width in pixels of a text at a size.
  float width(std::string_view text, float pixelSize) const;
  // Draws a text with its top-left at (x, y) over an RGBA picture, in a colour.
  void draw(platform::Image& rgba, std::string_view text, float x, float y, float pixelSize,
            std::array<uint8_t, 3> colour) const;

 private:
  std::string bytes_;
  std::vector<unsigned char> info_;  // the parsed font (stbtt_fontinfo)
  bool ok_ = false;
};

// Draws the labels over an RGBA picture (4 bytes a pixel).
void drawAnnotations(platform::Image& rgba, const std::vector<AnnotationLabel>& labels, const AnnotationFont& font,
                     float pixelSize);

}  // namespace photo
