#include "labels/LabelDrawing.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "labels/LabelOverlay.h"
#include "platform/Fonts.h"

namespace labels {

namespace {

constexpr const char* kFontFamily = "DejaVu Sans";
constexpr const char* kFontFallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Latin (place names of the country and its neighbours), arrows, degree, the two hands.
const ImWchar kGlyphRanges[] = {0x0020, 0x024F, 0x2190, 0x2193, 0x261A, 0x261B, 0x2022, 0x2022, 0};

ImU32 colour(float r, float g, float b, float a) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, std::fmax(0.0f, std::fmin(1.0f, a))));
}

// Lays out `text` at (u, v) of the label's own frame at `size` pixels and writes each glyph's
// quad through the label's transform.
void drawTransformedText(ImDrawList* list, const ImFont* font, float size, const LabelWidget& w, float u, float v,
                         const char* text, ImU32 col) {
  const float scale = size / font->FontSize;
  const char* end = text + std::strlen(text);
  float x = u;
  while (text < end) {
    unsigned int c = 0;
    const int bytes = ImTextCharFromUtf8(&c, text, end);
    text += bytes > 0 ? bytes : 1;
    if (c == 0) break;
    const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(c));
    if (!g) continue;
    if (g->Visible) {
      const auto a = w.apply(x + g->X0 * scale, v + g->Y0 * scale);
      const auto b = w.apply(x + g->X1 * scale, v + g->Y0 * scale);
      const auto cc = w.apply(x + g->X1 * scale, v + g->Y1 * scale);
      const auto d = w.apply(x + g->X0 * scale, v + g->Y1 * scale);
      list->PrimReserve(6, 4);
      list->PrimQuadUV(ImVec2(a[0], a[1]), ImVec2(b[0], b[1]), ImVec2(cc[0], cc[1]), ImVec2(d[0], d[1]),
                       ImVec2(g->U0, g->V0), ImVec2(g->U1, g->V0), ImVec2(g->U1, g->V1), ImVec2(g->U0, g->V1), col);
    }
    x += g->AdvanceX * scale;
  }
}

void drawLabel(ImDrawList* list, const ImFont* font, float fontSize, const LabelWidget& w) {
  // The text sits at mid-height of the label's frame, starting at its left edge.
  const float v = (w.labelHeight - fontSize) / 2;
  const char* text = w.text.c_str();
  const ImU32 shadow = colour(0, 0, 0, 0.55f * w.alpha);
  const float o = 1.5f;
  for (const auto& offset : {ImVec2(-o, 0), ImVec2(o, 0), ImVec2(0, -o), ImVec2(0, o)})
    drawTransformedText(list, font, fontSize, w, offset.x, v + offset.y, text, shadow);
  drawTransformedText(list, font, fontSize, w, 0, v, text, colour(1, 1, 1, w.alpha));
  // The place's point.
  const float r = std::fmax(2.0f, 3.0f * std::fabs(w.scale));
  list->AddCircleFilled(ImVec2(w.x, w.y), r + 1.5f, colour(0, 0, 0, 0.6f * w.alpha), 12);
  list->AddCircleFilled(ImVec2(w.x, w.y), r, colour(1, 1, 1, w.alpha), 12);
}

// A skyline label: the leader from the summit up to the box, a dot on the summit, the name in
// white and the altitude and distance after it in a paler tone, each over a soft dark shadow.
void drawSkylineLabel(ImDrawList* list, ImFont* font, const SkylineMetrics& m, const SkylineLabel& l, float alpha) {
  const ImVec2 summit(l.summitX, l.summitY), foot(l.summitX, l.box[3]);
  list->AddLine(summit, foot, colour(0, 0, 0, 0.45f * alpha), 3.0f);
  list->AddLine(summit, foot, colour(1, 1, 1, 0.85f * alpha), 1.2f);
  list->AddCircleFilled(summit, 3.5f, colour(0, 0, 0, 0.6f * alpha), 12);
  list->AddCircleFilled(summit, 2.2f, colour(1, 1, 1, alpha), 12);
  const char* text = l.text.c_str();
  const char* nameEnd = text + l.nameBytes;
  const char* end = text + l.text.size();
  const ImVec2 at(l.box[0] + m.padding, l.box[1] + (m.lineHeight - m.fontSize) / 2);
  // A dark outline all round, so that the text reads over snow and bright sky alike.
  const float o = 1.3f;
  for (const auto& offset : {ImVec2(-o, 0), ImVec2(o, 0), ImVec2(0, -o), ImVec2(0, o), ImVec2(-o, -o), ImVec2(o, -o),
                             ImVec2(-o, o), ImVec2(o, o)})
    list->AddText(font, m.fontSize, ImVec2(at.x + offset.x, at.y + offset.y), colour(0.05f, 0.07f, 0.1f, 0.7f * alpha),
                  text, end);
  list->AddText(font, m.fontSize, at, colour(1, 1, 1, alpha), text, nameEnd);
  if (nameEnd < end) {
    const float nameWidth = font->CalcTextSizeA(m.fontSize, FLT_MAX, 0, text, nameEnd).x;
    list->AddText(font, m.fontSize, ImVec2(at.x + nameWidth, at.y), colour(1, 0.93f, 0.75f, alpha), nameEnd, end);
  }
}

}  // namespace

std::optional<std::filesystem::path> findLabelFont(std::string& error) {
  auto found = platform::findFont("DejaVu Sans:style=Bold", kFontFamily, kFontFallback);
  if (!found)
    error = "the label font DejaVu Sans Bold was not found (neither through fontconfig nor at " +
            std::string(kFontFallback) + "): install the Debian package fonts-dejavu-core";
  return found;
}

ImFont* loadLabelFont(float pixelSize, std::string& error) {
  auto path = findLabelFont(error);
  if (!path) return nullptr;
  ImFont* font = ImGui::GetIO().Fonts->AddFontFromFileTTF(path->c_str(), pixelSize, nullptr, kGlyphRanges);
  if (!font) error = "the label font " + path->string() + " could not be read";
  return font;
}

void useFontForLayout(LabelOverlay& overlay, ImFont* font) {
  overlay.setMeasureText(
      [font](const std::string& text, float fontSize) {
        return font->CalcTextSizeA(fontSize, FLT_MAX, 0, text.c_str(), text.c_str() + text.size()).x;
      },
      font);
}

void drawLabelOverlay(ImDrawList* list, ImFont* font, const LabelOverlay& overlay) {
  const float fontSize = overlay.metrics().targetLabelFontSize;
  list->PushTextureID(font->ContainerAtlas->TexID);
  for (const LabelWidget& w : overlay.widgets())
    if (w.alpha > 0 && w.x != kOffScreen && !w.text.empty()) drawLabel(list, font, fontSize, w);
  const auto& skyline = overlay.skylineLabels();
  for (size_t i = 0; i < skyline.size(); ++i)
    if (const float alpha = overlay.skylineAlpha(i); alpha > 0)
      drawSkylineLabel(list, font, overlay.skylineMetrics(), skyline[i], alpha);
  list->PopTextureID();

  // Centre cursor: a ring with a dot.
  const FocusCursor& c = overlay.focusCursor();
  if (c.imageAlpha > 0) {
    const float r = overlay.metrics().sizeTargetButton / 3;
    list->AddCircle(ImVec2(c.x, c.y), r, colour(0, 0, 0, 0.5f * c.imageAlpha), 32, 4.0f);
    list->AddCircle(ImVec2(c.x, c.y), r, colour(1, 1, 1, c.imageAlpha), 32, 2.0f);
    list->AddCircleFilled(ImVec2(c.x, c.y), 3.0f, colour(1, 1, 1, c.imageAlpha), 12);
  }

  // Search arrow at the centre, pointing towards the searched place.
  const SearchArrow& a = overlay.searchArrow();
  if (a.visible) {
    const float cx = overlay.screenWidthCenter, cy = overlay.screenHeightCenter;
    const float len = overlay.metrics().sizeTargetButton * 1.5f, half = len / 3;
    const float dx = std::sin(a.angle), dy = -std::cos(a.angle);
    const ImVec2 tip(cx + dx * len, cy + dy * len);
    const ImVec2 left(cx - dy * half, cy + dx * half), right(cx + dy * half, cy - dx * half);
    list->AddTriangleFilled(tip, left, right, colour(1, 0.8f, 0.2f, 0.9f));
  }

  // Action label, centred near the top.
  const ActionLabel& label = overlay.actionLabel();
  if (label.visible && label.alpha > 0 && !label.text.empty()) {
    const float size = fontSize * 0.8f;
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, label.text.c_str());
    const ImVec2 at(overlay.screenWidthCenter - extent.x / 2, overlay.screenHeight * 0.1f);
    list->AddRectFilled(ImVec2(at.x - 12, at.y - 6), ImVec2(at.x + extent.x + 12, at.y + extent.y + 6),
                        colour(0, 0, 0, 0.45f * label.alpha), 8);
    list->AddText(font, size, at, colour(1, 1, 1, label.alpha), label.text.c_str());
  }
}

}  // namespace labels
