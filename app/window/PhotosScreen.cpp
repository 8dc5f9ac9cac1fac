#include "app/window/PhotosScreen.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "app/window/Ui.h"
#include "pickers/PhotoThumbnail.h"
#include "platform/Localization.h"

namespace app {

using platform::tr;

namespace {
// A localised text with its "%@" replaced by the folder.
std::string withFolder(const char* key, const std::string& folder) {
  std::string text = tr(key);
  if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, folder);
  return text;
}
}  // namespace

PhotosScreen::PhotosScreen(std::filesystem::path folder) { open(std::move(folder)); }

PhotosScreen::~PhotosScreen() { stopWorker(); }

void PhotosScreen::stopWorker() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

// Lists another folder: the photos of the last one go, the field shows the new one.
void PhotosScreen::open(std::filesystem::path folder) {
  stopWorker();
  folder_ = std::move(folder);
  entries_.clear();
  error_.clear();
  message_.clear();
  done_ = false;
  stop_ = false;
  std::snprintf(folderText_, sizeof folderText_, "%s", pickers::displayedFolder(folder_).c_str());
  worker_ = std::thread([this] { work(); });
}

void PhotosScreen::work() {
  try {
    std::string error;
    auto photos = pickers::listPhotos(folder_, error);
    if (!photos) {
      std::lock_guard<std::mutex> lock(mutex_);
      error_ = folderProblem(pickers::folderState(folder_));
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

std::optional<std::filesystem::path> PhotosScreen::takeNamesPick() {
  auto pick = std::move(namesPick_);
  namesPick_.reset();
  return pick;
}

std::optional<PhotosScreen::Pick> PhotosScreen::takePick() {
  auto pick = pick_;
  pick_.reset();
  return pick;
}

// Why a folder shows no photos, in words, with the folder as the user reads it.
std::string PhotosScreen::folderProblem(pickers::FolderState state) const {
  const std::string shown = pickers::displayedFolder(folder_);
  switch (state) {
    case pickers::FolderState::kMissing:
      return withFolder("photo folder missing", shown);
    case pickers::FolderState::kNotAFolder:
      return withFolder("photo folder is a file", shown);
    case pickers::FolderState::kUnreadable:
    case pickers::FolderState::kReadable:  // it could not be read a moment ago
      return withFolder("photo folder unreadable", shown);
  }
  return shown;
}

// The folder's field and its Open button beside Back, then what the folder holds or why it holds
// nothing, and the message of the last photo chosen.
void PhotosScreen::drawStatus() {
  const std::string openLabel = tr("open folder");
  ImGui::SetNextItemWidth(std::max(ui::px(160), ImGui::GetContentRegionAvail().x - ui::buttonWidth(openLabel) -
                                                    ImGui::GetStyle().ItemSpacing.x - ui::px(20)));
  const bool entered =
      ui::inputText("photofolder", "~/Pictures", folderText_, sizeof folderText_, ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::SameLine();
  if ((ui::button(openLabel, "photoopen") || entered) && !pickers::typedFolder(folderText_).empty())
    openPending_ = pickers::typedFolder(folderText_);
  std::string status;
  if (!error_.empty())
    status = error_;
  else if (done_ && entries_.empty())
    status = withFolder("photo folder empty", pickers::displayedFolder(folder_));
  else if (!done_)
    status = "...";
  // Wrapped: a long folder's message may take a second line over the grid, which is then empty.
  ImGui::SetCursorPos(ImVec2(20, 64));
  const std::string& shown = message_.empty() ? status : message_;
  if (shown.empty()) return;
  const bool warning = !message_.empty() || !error_.empty();
  if (warning) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0.7f, 0.4f, 1));
  ui::textWrapped(shown, ImGui::GetWindowWidth() - 40);
  if (warning) ImGui::PopStyleColor();
}

void PhotosScreen::drawGrid(int width, int height) {
  // From y = 90, or below a status of more than one line.
  const float top = std::max(90.0f, ImGui::GetCursorPosY() + 6);
  ImGui::SetCursorPos(ImVec2(20, top));
  ImGui::BeginChild("###photogrid", ImVec2(width - 40.0f, std::max(1.0f, height - top - 20)));
  const int columns = std::max(1, static_cast<int>((width - 40.0f) / kCell));
  const size_t rows = (entries_.size() + columns - 1) / columns;
  const float scroll = ImGui::GetScrollY();
  const size_t firstRow = static_cast<size_t>(std::max(0.0f, scroll / kCellHeight));
  const size_t lastRow = static_cast<size_t>((scroll + ImGui::GetWindowHeight()) / kCellHeight) + 1;
  // The grid's full height, so that the scroll range covers the rows not laid out.
  if (rows > 0) {
    ImGui::SetCursorPos(ImVec2(0, rows * kCellHeight));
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
    const float x = (i % columns) * kCell, y = row * kCellHeight;
    if (drawCell(e, i, x, y)) choose(e);
    drawNamesButton(e, i, x, y);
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

void PhotosScreen::drawNamesButton(const Entry& e, size_t i, float x, float y) {
  ImGui::SetCursorPos(ImVec2(x, y + kThumbnail + 36));
  if (ui::button(tr("photo names"), "photonames" + std::to_string(i), ImVec2(kNamesButton, 32))) {
    namesPick_ = e.photo.path;
    message_.clear();
  }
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
  if (ui::button(tr("back"), "photosback", ImVec2(100, 36))) finished_ = true;
  ImGui::SameLine();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    drawStatus();
    drawGrid(width, height);
  }
  ImGui::End();
  if (openPending_) {
    auto folder = std::move(*openPending_);
    openPending_.reset();
    open(std::move(folder));
  }
}

}  // namespace app
