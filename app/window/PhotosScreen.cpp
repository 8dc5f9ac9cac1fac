#include "app/window/PhotosScreen.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>

#include "pickers/PhotoThumbnail.h"
#include "platform/Localization.h"

namespace app {

using platform::tr;

PhotosScreen::PhotosScreen(std::filesystem::path folder) : folder_(std::move(folder)) {
  worker_ = std::thread([this] { work(); });
}

PhotosScreen::~PhotosScreen() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

void PhotosScreen::work() {
  try {
    std::string error;
    auto photos = pickers::listPhotos(folder_, error);
    if (!photos) {
      std::lock_guard<std::mutex> lock(mutex_);
      error_ = error;
    } else {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& p : *photos) entries_.push_back({std::move(p), std::nullopt, {}});
      }
      for (size_t i = 0; !stop_; ++i) {
        std::filesystem::path path;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          if (i >= entries_.size()) break;
          path = entries_[i].photo.path;
        }
        auto thumbnail = pickers::makeThumbnail(path, kThumbnail);
        if (!thumbnail) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        entries_[i].thumbnail = std::move(*thumbnail);
      }
    }
  } catch (const std::exception& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = e.what();
  }
  done_ = true;
}

size_t PhotosScreen::listed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

std::optional<PhotosScreen::Pick> PhotosScreen::takePick() {
  auto pick = pick_;
  pick_.reset();
  return pick;
}

void PhotosScreen::drawStatus() {
  std::string status = folder_.string();
  if (!error_.empty())
    status = error_;
  else if (done_ && entries_.empty())
    status = tr("no photo") + " (" + folder_.string() + ")";
  else if (!done_)
    status += "  ...";
  ImGui::TextUnformatted(status.c_str());
  if (!message_.empty()) {
    ImGui::SetCursorPos(ImVec2(20, 64));
    ImGui::TextColored(ImVec4(1, 0.7f, 0.4f, 1), "%s", message_.c_str());
  }
}

void PhotosScreen::drawGrid(int width, int height) {
  ImGui::SetCursorPos(ImVec2(20, 90));
  ImGui::BeginChild("###photogrid", ImVec2(width - 40.0f, height - 110.0f));
  const int columns = std::max(1, static_cast<int>((width - 40.0f) / kCell));
  const size_t rows = (entries_.size() + columns - 1) / columns;
  const float scroll = ImGui::GetScrollY();
  const size_t firstRow = static_cast<size_t>(std::max(0.0f, scroll / kCell));
  const size_t lastRow = static_cast<size_t>((scroll + ImGui::GetWindowHeight()) / kCell) + 1;
  // The grid's full height, so that the scroll range covers the rows not laid out.
  if (rows > 0) {
    ImGui::SetCursorPos(ImVec2(0, rows * kCell));
    ImGui::Dummy(ImVec2(1, 1));
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    auto& e = entries_[i];
    if (!e.texture && e.thumbnail) {
      e.texture.upload(e.thumbnail->pixels.data(), e.thumbnail->width, e.thumbnail->height);
    }
    // Only the rows in sight are laid out: a folder of a thousand photos costs the frame a screenful.
    const size_t row = i / columns;
    if (row + 1 < firstRow || row > lastRow) continue;
    const float x = (i % columns) * kCell, y = row * kCell;
    if (drawCell(e, i, x, y)) choose(e);
  }
  ImGui::EndChild();
}

bool PhotosScreen::drawCell(Entry& e, size_t i, float x, float y) {
  ImGui::SetCursorPos(ImVec2(x, y));
  const bool usable = e.photo.place.status == pickers::PhotoStatus::kUsable;
  ImGui::PushID(static_cast<int>(i));
  bool clicked = false;
  if (e.texture) {
    const float k = static_cast<float>(kThumbnail) / std::max(e.thumbnail->width, e.thumbnail->height);
    clicked = ImGui::ImageButton(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(e.texture.id())),
                                 ImVec2(e.thumbnail->width * k, e.thumbnail->height * k), ImVec2(0, 0), ImVec2(1, 1), 2,
                                 ImVec4(0, 0, 0, 0), usable ? ImVec4(1, 1, 1, 1) : ImVec4(1, 1, 1, 0.35f));
  } else {
    clicked = ImGui::Button("...", ImVec2(kThumbnail, kThumbnail));
  }
  ImGui::SetCursorPos(ImVec2(x, y + kThumbnail + 8));
  const auto& t = e.photo.place.taken;
  if (usable && t)
    ImGui::Text("%04d-%02d-%02d %02d:%02d", t->year, t->month, t->day, t->hour, t->minute);
  else
    ImGui::TextDisabled("%s", tr("photo not usable").c_str());
  ImGui::PopID();
  return clicked;
}

void PhotosScreen::choose(const Entry& e) {
  if (e.photo.place.status == pickers::PhotoStatus::kUsable) {
    pick_ =
        Pick{*e.photo.place.latitude, *e.photo.place.longitude, platform::instantFromSwissCivil(*e.photo.place.taken)};
    message_.clear();
  } else {
    message_ = e.photo.path.filename().string() + ": " + pickers::photoStatusMessage(e.photo.place.status);
  }
}

void PhotosScreen::draw(int width, int height) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(height)));
  ImGui::SetNextWindowBgAlpha(1.0f);
  ImGui::Begin("###photos", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImGui::SetCursorPos(ImVec2(20, 20));
  if (ImGui::Button((tr("back") + "###photosback").c_str(), ImVec2(100, 36))) finished_ = true;
  ImGui::SameLine();
  std::lock_guard<std::mutex> lock(mutex_);
  drawStatus();
  drawGrid(width, height);
  ImGui::End();
}

}  // namespace app
