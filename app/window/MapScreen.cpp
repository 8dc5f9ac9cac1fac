#include "app/window/MapScreen.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/window/Ui.h"
#include "platform/Image.h"
#include "platform/Localization.h"
#include "platform/Paths.h"

namespace app {

namespace {
using platform::tr;
constexpr int kMaxTextureSide = 2048;
constexpr float kClickSlop = 4;  // points a press may move and still be a click

// Halves the image (2 × 2 means) until both sides fit the texture.
void shrinkToFit(platform::Image& image) {
  while (image.width > kMaxTextureSide || image.height > kMaxTextureSide) {
    const int w = image.width / 2, h = image.height / 2;
    std::vector<uint8_t> half(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 4; ++c) {
          int sum = image.pixel(2 * x, 2 * y)[c] + image.pixel(2 * x + 1, 2 * y)[c] + image.pixel(2 * x, 2 * y + 1)[c] +
                    image.pixel(2 * x + 1, 2 * y + 1)[c];
          half[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>(sum / 4);
        }
    image.width = w;
    image.height = h;
    image.pixels = std::move(half);
  }
}
}  // namespace

MapScreen::MapScreen(int width, int height) {
  auto path = platform::Resources::find("swiss_map.png");
  if (!path) return;
  auto image = platform::decodeImageFile(*path);
  if (!image || image->width <= 0 || image->height <= 0) return;
  geometry_ =
      pickers::MapGeometry::fit(static_cast<float>(width), static_cast<float>(height), image->width, image->height);
  shrinkToFit(*image);
  texture_.upload(image->pixels.data(), image->width, image->height);
}

MapScreen::~MapScreen() = default;

std::optional<std::pair<double, double>> MapScreen::takePick() {
  auto pick = pick_;
  pick_.reset();
  return pick;
}

std::optional<int> MapScreen::takeMarker() {
  auto marker = chosenMarker_;
  chosenMarker_.reset();
  return marker;
}

std::pair<float, float> MapScreen::markerPoint(const pickers::MapMarker& marker) const {
  const auto [x, y] = geometry_.contentPointOf(marker.latitude, marker.longitude);
  return {x - offsetX_, y - offsetY_};
}

void MapScreen::clampOffset() {
  offsetX_ = std::clamp(offsetX_, 0.0f, geometry_.viewWidth * (geometry_.mapScale - 1));
  offsetY_ = std::clamp(offsetY_, 0.0f, geometry_.viewHeight * (geometry_.mapScale - 1));
}

std::string MapScreen::centreLabel() const {
  auto [lat, lon] = geometry_.positionAt(offsetX_ + geometry_.viewWidth / 2, offsetY_ + geometry_.viewHeight / 2);
  return pickers::centreText(lat, lon);
}

void MapScreen::drawMapImage() {
  const auto& g = geometry_;
  // The image occupies the content between the borders.
  const float s = g.mapScale;
  ImVec2 p0(-offsetX_, -offsetY_), p1(g.viewWidth * s - offsetX_, g.viewHeight * s - offsetY_);
  if (g.matchHeight) {
    p0.x += g.borderOffset * s;
    p1.x -= g.borderOffset * s;
  } else {
    p0.y += g.borderOffset * s;
    p1.y -= g.borderOffset * s;
  }
  ImGui::GetWindowDrawList()->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture_.id())), p0, p1);
}

// The observer in blue, places as rings, the opening position as a cross; names beside, each
// moved down below the names it would cover (the observer and the opening position often share
// their point).
void MapScreen::drawMarkers() {
  auto* list = ImGui::GetWindowDrawList();
  std::vector<ImVec4> placed;  // the name boxes drawn so far
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  for (const auto& marker : markers_) {
    const auto [x, y] = markerPoint(marker);
    const ImVec2 at(x, y);
    if (marker.image == "me") {
      list->AddCircleFilled(at, kMarkerRadius, IM_COL32(30, 110, 230, 255), 20);
    } else if (marker.image == "circle") {
      list->AddCircle(at, kMarkerRadius, IM_COL32(200, 30, 30, 255), 20, 3);
    } else {
      list->AddLine(ImVec2(x - kMarkerRadius, y), ImVec2(x + kMarkerRadius, y), IM_COL32(0, 0, 0, 255), 2);
      list->AddLine(ImVec2(x, y - kMarkerRadius), ImVec2(x, y + kMarkerRadius), IM_COL32(0, 0, 0, 255), 2);
    }
    const std::string text = " " + marker.name;
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    ImVec2 label(x + ui::px(kMarkerRadius) + 2, y - size.y / 2);
    const float h = size.y + 4;
    for (bool moved = true; moved;) {
      moved = false;
      for (const auto& b : placed)
        if (label.x < b.x + b.z && label.x + size.x + 6 > b.x && label.y - 2 < b.y + b.w && label.y - 2 + h > b.y) {
          label.y = b.y + b.w + 2 + 2;
          moved = true;
        }
    }
    placed.push_back(ImVec4(label.x, label.y - 2, size.x + 6, h));
    list->AddRectFilled(ImVec2(label.x, label.y - 2), ImVec2(label.x + size.x + 6, label.y + size.y + 2),
                        IM_COL32(255, 255, 255, 204), 5);
    list->AddText(label, IM_COL32(0, 0, 0, 255), text.c_str());
    ui::recordText(marker.name, ImVec4(label.x, label.y, size.x, size.y), ImVec4(0, 0, display.x, display.y), "map");
  }
}

// The buttons and the centre label on top, and the mark of the centre.
void MapScreen::drawControls() {
  const auto& g = geometry_;
  // The buttons and the centre's position on a backing of their own, over any part of the map.
  const ImGuiStyle& style = ImGui::GetStyle();
  const std::string centreText = centreLabel();
  const ImVec2 size(ui::buttonWidth(tr("back")) + ui::buttonWidth(tr("validate")) +
                        ImGui::CalcTextSize(centreText.c_str()).x + 2 * style.ItemSpacing.x + 2 * style.WindowPadding.x,
                    ImGui::GetFrameHeight() + 2 * style.WindowPadding.y);
  ImGui::SetCursorPos(ImVec2(ui::px(20), ui::px(20)));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0.07f, 0.09f, 0.13f, 0.85f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, style.WindowPadding);
  ImGui::BeginChild("###mapcontrols", size, false, ImGuiWindowFlags_AlwaysUseWindowPadding);
  if (ImGui::IsWindowAppearing()) ui::focusNext();
  if (ui::button(tr("back"), "mapback")) finished_ = true;
  ImGui::SameLine();
  if (ui::button(tr("validate"), "mapvalidate"))
    pick_ = geometry_.positionAt(offsetX_ + g.viewWidth / 2, offsetY_ + g.viewHeight / 2);
  ImGui::SameLine();
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + ImGui::GetStyle().FramePadding.y);
  ui::text(centreText);
  ImGui::EndChild();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  const ImVec2 centre(g.viewWidth / 2, g.viewHeight / 2);
  ImGui::GetWindowDrawList()->AddCircle(centre, ui::px(6), IM_COL32(220, 40, 40, 255), 16, 2);
}

// The keyboard: arrows pan, + and - zoom about the centre (Return presses the focused button).
void MapScreen::handleKeys() {
  if (ImGui::GetIO().WantTextInput) return;
  const float step = geometry_.viewWidth * 0.08f;
  auto pressed = [](ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), true); };
  float dx = 0, dy = 0;
  if (pressed(ImGuiKey_LeftArrow)) dx -= step;
  if (pressed(ImGuiKey_RightArrow)) dx += step;
  if (pressed(ImGuiKey_UpArrow)) dy -= step;
  if (pressed(ImGuiKey_DownArrow)) dy += step;
  float zoom = 0;
  for (const ImWchar c : ImGui::GetIO().InputQueueCharacters) {
    if (c == '+' || c == '=') zoom += 1;
    if (c == '-') zoom -= 1;
  }
  if (dx != 0 || dy != 0) {
    offsetX_ += dx;
    offsetY_ += dy;
    clampOffset();
  }
  if (zoom != 0) zoomAbout(geometry_.viewWidth / 2, geometry_.viewHeight / 2, zoom);
}

void MapScreen::zoomAbout(float x, float y, float notches) {
  const float before = geometry_.mapScale;
  geometry_.mapScale = std::clamp(before * std::pow(1.25f, notches), 1.0f, kMaxZoom);
  const float k = geometry_.mapScale / before;
  offsetX_ = (offsetX_ + x) * k - x;
  offsetY_ = (offsetY_ + y) * k - y;
  clampOffset();
}

// Wheel: zoom about the pointer; drag: pan; a click: that point.
void MapScreen::handleMouse() {
  const auto& io = ImGui::GetIO();
  const bool overMap = ImGui::IsWindowHovered() && !ImGui::IsAnyItemHovered();
  if (overMap && io.MouseWheel != 0) zoomAbout(io.MousePos.x, io.MousePos.y, io.MouseWheel);
  if (overMap && ImGui::IsMouseClicked(0)) {
    dragging_ = true;
    pressX_ = io.MousePos.x;
    pressY_ = io.MousePos.y;
  }
  if (dragging_ && ImGui::IsMouseDragging(0, 0)) {
    offsetX_ -= io.MouseDelta.x;
    offsetY_ -= io.MouseDelta.y;
    clampOffset();
  }
  if (dragging_ && ImGui::IsMouseReleased(0)) {
    dragging_ = false;
    if (std::hypot(io.MousePos.x - pressX_, io.MousePos.y - pressY_) <= kClickSlop)
      clickAt(io.MousePos.x, io.MousePos.y);
  }
}

void MapScreen::clickAt(float x, float y) {
  // The nearest place marker under the click chooses that place; elsewhere the point is picked.
  const pickers::MapMarker* nearest = nullptr;
  float best = kMarkerRadius + 1;
  for (const auto& marker : markers_) {
    if (marker.index < 0) continue;
    const auto [mx, my] = markerPoint(marker);
    const float d = std::hypot(x - mx, y - my);
    if (d < best) {
      best = d;
      nearest = &marker;
    }
  }
  if (nearest)
    chosenMarker_ = nearest->index;
  else
    pick_ = geometry_.positionAt(offsetX_ + x, offsetY_ + y);
}

void MapScreen::draw(int width, int height) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(height)));
  ImGui::SetNextWindowBgAlpha(1.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin("###map", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::PopStyleVar();
  drawMapImage();
  drawMarkers();
  drawControls();
  handleMouse();
  handleKeys();
  ImGui::End();
}

}  // namespace app
