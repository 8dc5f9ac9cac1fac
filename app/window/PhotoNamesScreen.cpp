#include "app/window/PhotoNamesScreen.h"

#include <fcntl.h>
#include <imgui.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/window/Ui.h"
#include "pickers/PhotoLocation.h"
#include "platform/Localization.h"
#include "platform/Math.h"

namespace app {

using platform::tr;

namespace {

constexpr int kLongestTexture = 2048;  // pixels: a larger photo is shown reduced

// A localised text with its "%@" replaced.
std::string filled(const char* key, const std::string& value) {
  std::string text = tr(key);
  if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// The picture reduced by a whole factor (the mean of each factor × factor block) so that its
// longer side is at most `longest`.
platform::Image reduced(const platform::Image& rgba, int longest) {
  const int factor = (std::max(rgba.width, rgba.height) + longest - 1) / longest;
  if (factor <= 1) return rgba;
  platform::Image out;
  out.width = rgba.width / factor, out.height = rgba.height / factor;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      unsigned sum[4] = {0, 0, 0, 0};
      for (int v = 0; v < factor; ++v) {
        const uint8_t* row = &rgba.pixels[(static_cast<size_t>(y * factor + v) * rgba.width + x * factor) * 4];
        for (int u = 0; u < factor * 4; ++u) sum[u % 4] += row[u];
      }
      for (int k = 0; k < 4; ++k)
        out.pixels[(static_cast<size_t>(y) * out.width + x) * 4 + k] = static_cast<uint8_t>(sum[k] / (factor * factor));
    }
  }
  return out;
}

// NAME-names.jpg beside the photo, else NAME-names-2.jpg, -3 …: the first free one, claimed by
// a hard link from `written` so that no file that appeared meanwhile is written over. Nothing when
// a hundred names are taken or the folder refuses the link.
std::optional<std::filesystem::path> claimFreeName(const std::filesystem::path& photo,
                                                   const std::filesystem::path& written) {
  const std::string stem = photo.stem().string();
  for (int n = 1; n <= 100; ++n) {
    const std::string name = stem + "-names" + (n == 1 ? "" : "-" + std::to_string(n)) + ".jpg";
    const auto target = photo.parent_path() / name;
    if (::link(written.c_str(), target.c_str()) == 0) return target;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

double degrees(double radians) { return std::round(radians * math::kDegreesPerRadian * 1000) / 1000; }

}  // namespace

PhotoNamesScreen::PhotoNamesScreen(ShellContext& context, std::filesystem::path photo)
    : c_(context), path_(std::move(photo)) {
  worker_ = std::thread([this] { prepare(); });
}

PhotoNamesScreen::~PhotoNamesScreen() {
  if (worker_.joinable()) worker_.join();
}

// On the worker: the photo, its position, the terrain there, the camera and the summits.
void PhotoNamesScreen::prepare() {
  std::string error;
  try {
    auto prepared = std::make_unique<Prepared>();
    const auto place = pickers::readPhotoPlace(path_);
    auto read = readPhotoToName(path_.string(), error);
    if (read && place.status != pickers::PhotoStatus::kUsable) error = pickers::photoStatusMessage(place.status);
    if (read && error.empty()) {
      prepared->photo = std::move(*read);
      const auto skyline = photo::extractSkyline(prepared->photo.picture);
      TerrainAround terrain;
      if (!skyline.found) {
        error = skyline.why;
      } else if (loadHeightMapAt(static_cast<float>(*place.latitude), static_cast<float>(*place.longitude), terrain,
                                 error)) {
        auto found = findPhotoCamera(prepared->photo, skyline, *terrain.map, photoThreadCount(), error);
        if (found) {
          prepared->found = *found;
          prepared->summits = visibleSummits(terrain);
          prepared_ = std::move(prepared);
        }
      }
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!prepared_) error_ = error.empty() ? "unknown error" : error;
  done_ = true;
}

void PhotoNamesScreen::takePrepared() {
  taken_ = true;
  if (!prepared_) return;
  std::string fontError;
  if (auto bytes = readPhotoLabelFont(fontError)) font_.emplace(std::move(*bytes));
  if (!font_ || !font_->ok()) {
    error_ = fontError.empty() ? "the label font cannot be read" : fontError;
    prepared_.reset();
    return;
  }
  const auto& picture = prepared_->photo.picture;
  const auto shown = reduced(picture, kLongestTexture);
  texture_.upload(shown.pixels.data(), shown.width, shown.height);
  camera_ = prepared_->found.alignment.camera;
  metrics_ = photoLabelMetrics(picture.width, picture.height);
  layOut();
}

void PhotoNamesScreen::layOut() {
  candidates_ = summitsOnPicture(prepared_->summits, camera_);
  labels_ = layOutPhotoLabels(layout_, candidates_, metrics_, *font_);
}

// A drag of (dx, dy) points moves the names with the pointer: the camera turns by the angle that
// many pixels of the picture make at its centre.
void PhotoNamesScreen::turn(float dxPoints, float dyPoints) {
  const double pixels = 1.0 / fit().scale;
  const double focal = camera_.focalPixels();
  camera_ = photo::Camera(photo::wrapAngle(camera_.yaw() - dxPoints * pixels / focal),
                          std::clamp(camera_.pitch() + dyPoints * pixels / focal, -math::kPi / 2, math::kPi / 2),
                          camera_.roll(), camera_.horizontalFov(), camera_.width(), camera_.height());
  layOut();
}

void PhotoNamesScreen::zoom(float notches) {
  const double fov = std::clamp(camera_.horizontalFov() * std::pow(kWheelFactor, -notches),
                                kMinFovDegrees / math::kDegreesPerRadian, kMaxFovDegrees / math::kDegreesPerRadian);
  camera_ = photo::Camera(camera_.yaw(), camera_.pitch(), camera_.roll(), fov, camera_.width(), camera_.height());
  layOut();
}

void PhotoNamesScreen::route(const SDL_Event& event) {
  if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) closed_ = true;
  if (!taken_ || !prepared_) return;  // taken_ first: the worker may still write prepared_
  if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT && event.button.y > barBottom_)
    dragFrom_ = std::pair{static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
  if (event.type == SDL_MOUSEMOTION && dragFrom_) {
    const float x = static_cast<float>(event.motion.x), y = static_cast<float>(event.motion.y);
    turn(x - dragFrom_->first, y - dragFrom_->second);
    dragFrom_ = std::pair{x, y};
  }
  if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) dragFrom_.reset();
  if (event.type == SDL_MOUSEWHEEL && event.wheel.y != 0) zoom(static_cast<float>(event.wheel.y));
}

ShellTransition PhotoNamesScreen::tick(double) {
  if (done_ && !taken_) takePrepared();
  return {};
}

void PhotoNamesScreen::present(bool frameWanted) {
  if (frameWanted) c_.window.surface()->presentOverlayOnly();
}

ShellTransition PhotoNamesScreen::afterFrame() {
  return {closed_ ? ShellTransition::To::kMenu : ShellTransition::To::kStay};
}

// Writes the picture with the labels to a file of its own in the photo's folder, then links it
// to the first free name.
void PhotoNamesScreen::save() {
  saved_.clear();
  saveError_.clear();
  platform::Image picture = prepared_->photo.picture;
  std::vector<photo::AnnotationLabel> drawn;
  for (const auto& l : labels_) drawn.push_back(l.label);
  photo::drawAnnotations(picture, drawn, *font_, metrics_.fontSize);
  const auto written = path_.parent_path() / ("." + path_.stem().string() + "-names-" + std::to_string(::getpid()));
  if (!platform::writeJpeg(written, picture.pixels.data(), picture.width, picture.height, 4, 92)) {
    saveError_ = filled("photo names save failed", path_.parent_path().string());
    std::error_code ignored;
    std::filesystem::remove(written, ignored);
    return;
  }
  const auto target = claimFreeName(path_, written);
  std::error_code ignored;
  std::filesystem::remove(written, ignored);
  if (target)
    saved_ = target->string();
  else
    saveError_ = filled("photo names save failed", path_.parent_path().string());
}

PhotoNamesScreen::Fit PhotoNamesScreen::fit() const {
  Fit f;
  if (!prepared_) return f;
  const auto& p = prepared_->photo.picture;
  f.scale = std::min(static_cast<float>(c_.width) / p.width, static_cast<float>(c_.height) / p.height);
  f.left = (c_.width - p.width * f.scale) / 2, f.top = (c_.height - p.height * f.scale) / 2;
  return f;
}

void PhotoNamesScreen::drawPhoto() {
  auto* list = ImGui::GetBackgroundDrawList();
  list->AddRectFilled(ImVec2(0, 0), ImVec2(static_cast<float>(c_.width), static_cast<float>(c_.height)),
                      IM_COL32(0, 0, 0, 255));
  if (!texture_) return;
  const Fit f = fit();
  const auto& p = prepared_->photo.picture;
  list->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture_.id())), ImVec2(f.left, f.top),
                 ImVec2(f.left + p.width * f.scale, f.top + p.height * f.scale));
}

// The labels as the saved picture has them, at the picture's scale in the window.
void PhotoNamesScreen::drawLabels() {
  auto* list = ImGui::GetBackgroundDrawList();
  ImFont* font = c_.labelFont ? c_.labelFont : ImGui::GetFont();
  const Fit f = fit();
  auto at = [&f](float x, float y) { return ImVec2(f.left + x * f.scale, f.top + y * f.scale); };
  const float size = metrics_.fontSize * f.scale;
  for (const auto& placed : labels_) {
    const auto& l = placed.label;
    const ImVec2 summit = at(l.summitX, l.summitY);
    list->AddLine(summit, ImVec2(summit.x, at(0, l.box[3]).y), IM_COL32(255, 255, 255, 220), 1.5f);
    list->AddCircleFilled(summit, 3, IM_COL32(255, 255, 255, 255));
    list->AddRectFilled(at(l.box[0], l.box[1]), at(l.box[2], l.box[3]), IM_COL32(0, 0, 0, 150), 3);
    const ImVec2 text = at(l.box[0] + metrics_.padding, l.box[1] + (metrics_.lineHeight - metrics_.fontSize) / 2);
    list->AddText(font, size, text, IM_COL32(255, 255, 255, 255), l.text.c_str());
  }
}

// Back, Save and the line of the camera found (or why there is none) at the top.
void PhotoNamesScreen::drawBar() {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(c_.width), 0));
  ImGui::SetNextWindowBgAlpha(0.7f);
  ImGui::Begin("###photonames", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_AlwaysAutoResize);
  if (ui::button(tr("back"), "photonamesback")) closed_ = true;
  ImGui::SameLine();
  const bool ready = taken_ && prepared_;
  if (ready && ui::button(tr("photo names save"), "photonamessave")) save();
  if (ready) ImGui::SameLine();
  if (!done_) {
    ui::text(tr("photo names aligning"));
  } else if (!ready) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0.7f, 0.4f, 1));
    ui::textWrapped(filled("photo names failed", error_));
    ImGui::PopStyleColor();
  } else {
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "%.1f° / %.1f° / %.1f° · %.2f", degrees(camera_.yaw()),
                  degrees(camera_.pitch()), degrees(camera_.horizontalFov()), prepared_->found.alignment.confidence);
    ui::textWrapped(tr(prepared_->found.fromHeading ? "photo names from heading" : "photo names aligned") + "  " +
                    filled("photo names camera", numbers));
  }
  if (!saved_.empty()) ui::textWrapped(filled("photo names saved", saved_));
  if (!saveError_.empty()) ui::textColoured(ImVec4(1, 0.7f, 0.4f, 1), saveError_);
  if (ready) ui::textDisabled(tr("photo names hint"));
  barBottom_ = ImGui::GetWindowPos().y + ImGui::GetWindowSize().y;
  ImGui::End();
}

void PhotoNamesScreen::drawOverlay(double) {
  drawPhoto();
  if (taken_ && prepared_) drawLabels();
  drawBar();
}

std::optional<nlohmann::ordered_json> PhotoNamesScreen::state() const {
  nlohmann::ordered_json j;
  j["screen"] = "photo names";
  j["photo"] = path_.string();
  j["status"] = !done_ ? "aligning" : prepared_ ? "ready" : "refused";
  j["message"] = done_ && !prepared_ ? error_ : "";
  if (taken_ && prepared_) {
    const auto& found = prepared_->found;
    const Fit f = fit();
    j["source"] = found.fromHeading ? "recorded-heading" : "skyline";
    j["aligned"] = found.alignment.aligned;
    j["confidence"] = std::round(found.alignment.confidence * 1000) / 1000;
    j["camera"] = {{"yaw_deg", degrees(camera_.yaw())},
                   {"pitch_deg", degrees(camera_.pitch())},
                   {"roll_deg", degrees(camera_.roll())},
                   {"fov_deg", degrees(camera_.horizontalFov())}};
    j["picture"] = {
        {"width", camera_.width()}, {"height", camera_.height()}, {"scale", f.scale}, {"left", f.left}, {"top", f.top}};
    auto list = nlohmann::ordered_json::array();
    for (const auto& l : labels_)
      list.push_back({{"name", std::string(candidates_[static_cast<size_t>(l.candidate)].name)},
                      {"x", std::round(l.label.summitX * 10) / 10},
                      {"y", std::round(l.label.summitY * 10) / 10}});
    j["labels"] = list;
  }
  j["saved"] = saved_;
  j["save_error"] = saveError_;
  return j;
}

}  // namespace app
