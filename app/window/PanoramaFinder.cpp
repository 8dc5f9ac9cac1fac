#include "app/window/PanoramaFinder.h"

#include <imgui.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/Localization.h"

namespace app {

namespace {
using platform::tr;
constexpr float kListWidth = 600;
constexpr float kSwitchWidth = 120;  // the neighbours / place file switch, right above the list
}  // namespace

PanoramaFinder::~PanoramaFinder() {
  if (map_) session_.closeMap();
}

void PanoramaFinder::searchPressed(bool quiz) {
  if (open()) return;
  search_ = session_.searchButtonPressed(quiz);
  if (!search_) return;
  text_[0] = '\0';
  searched_.clear();
  focus_ = firstFrame_ = true;
}

void PanoramaFinder::mapPressed(bool quiz, int width, int height) {
  if (open()) return;
  auto map = std::make_unique<MapScreen>(width, height);
  if (!map->loaded() || !session_.openMap(quiz)) return;
  map->setMarkers(session_.mapMarkers());
  map_ = std::move(map);
}

void PanoramaFinder::escape() {
  if (search_) closeSearch();
  if (map_) map_->close();
}

void PanoramaFinder::draw(int width, int height) {
  if (search_) drawSearch(width, height);
  if (!map_) return;
  map_->draw(width, height);
  if (auto index = map_->takeMarker()) {
    map_.reset();
    session_.mapMarkerChosen(*index);
  } else if (auto pick = map_->takePick()) {
    session_.mapTapped(pick->first, pick->second);
    map_->setMarkers(session_.mapMarkers());
  } else if (map_->finished()) {
    map_.reset();
    session_.closeMap();
  }
}

void PanoramaFinder::drawSearch(int width, int height) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(height)));
  ImGui::SetNextWindowBgAlpha(0.92f);
  ImGui::Begin("###panoramasearch", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  // The key that opened the screen is not the first letter of the search.
  if (firstFrame_) {
    ImGui::GetIO().InputQueueCharacters.resize(0);
    firstFrame_ = false;
  }
  const float left = (static_cast<float>(width) - kListWidth) / 2;
  ImGui::SetCursorPos(ImVec2(left, 30));
  bool back = ImGui::Button((tr("back") + "###psearchback").c_str());
  // Neighbours ("visible") or the whole place file ("all"); the sky kinds search their file.
  if (search_->catalogue().hasPositions()) {
    ImGui::SetCursorPos(ImVec2(left + kListWidth - kSwitchWidth, 30));
    const std::string label = tr(search_->useNeighborArray ? "visible" : "all") + "###psearchall";
    if (ImGui::Button(label.c_str(), ImVec2(kSwitchWidth, 0))) {
      search_->useNeighborArray = !search_->useNeighborArray;
      search_->doSearch(searched_);
      focus_ = true;
    }
  }
  ImGui::SetCursorPos(ImVec2(left, 70));
  ImGui::SetNextItemWidth(kListWidth);
  if (focus_) {
    ImGui::SetKeyboardFocusHere();
    focus_ = false;
  }
  const bool entered = ImGui::InputTextWithHint("###psearchtext", tr("search place").c_str(), text_, sizeof text_,
                                                ImGuiInputTextFlags_EnterReturnsTrue);
  if (searched_ != text_) {
    searched_ = text_;
    search_->doSearch(searched_);
  }
  std::optional<size_t> row;
  ImGui::SetCursorPos(ImVec2(left, 110));
  ImGui::BeginChild("###psearchresults", ImVec2(kListWidth, static_cast<float>(height) - 140.0f), true);
  for (size_t i = 0; i < search_->searchNameArray.size(); ++i) {
    const std::string line = search_->shownName(i) + "   " + search_->distanceArray[i] + "###pr" + std::to_string(i);
    if (ImGui::Selectable(line.c_str(), false)) row = i;
  }
  if (search_->searchNameArray.empty() && !searched_.empty()) ImGui::TextUnformatted(tr("no result").c_str());
  ImGui::EndChild();
  ImGui::End();
  if (back) {
    closeSearch();
    return;
  }
  // A typed position has no place to show here: only listed places are chosen.
  bool chosen = false;
  if (row)
    chosen = search_->chooseRow(*row);
  else if (entered && !search_->searchIndexArray.empty())
    chosen = search_->chooseRow(0);
  if (!chosen) {
    if (entered) focus_ = true;
    return;
  }
  const int index = search_->search_index;
  closeSearch();
  session_.enterSearchMode(index);
}

nlohmann::ordered_json PanoramaFinder::state() const {
  nlohmann::ordered_json j;
  j["screen"] = search_ ? "search" : map_ ? "map" : "";
  j["search_mode"] = session_.searchMode();
  if (search_) {
    j["use_neighbours"] = search_->useNeighborArray;
    j["results"] = search_->searchNameArray;
  }
  if (map_) {
    auto markers = nlohmann::json::array();
    for (const auto& m : map_->markers()) {
      const auto [x, y] = map_->markerPoint(m);
      markers.push_back({{"name", m.name}, {"index", m.index}, {"image", m.image}, {"x", x}, {"y", y}});
    }
    j["markers"] = markers;
  }
  return j;
}

}  // namespace app
