#include "pickers/EveryKindSearch.h"

#include <cstdlib>
#include <regex>

#include "terrain/Distance.h"

namespace pickers {

std::optional<std::pair<double, double>> parsePositionText(const std::string& text) {
  static const std::regex pattern(R"(^\s*(-?(?:\d+(?:\.\d*)?|\.\d+))\s*(?:-|,)\s*(-?(?:\d+(?:\.\d*)?|\.\d+))\s*$)");
  std::smatch match;
  if (!std::regex_match(text, match, pattern)) return std::nullopt;
  return std::pair{std::strtod(match[1].str().c_str(), nullptr), std::strtod(match[2].str().c_str(), nullptr)};
}

EveryKindSearch::EveryKindSearch(std::vector<PlaceCatalogue> catalogues, NameFolder folder, float latitude,
                                 float longitude)
    : catalogues_(std::move(catalogues)), folder_(std::move(folder)), latitude_(latitude), longitude_(longitude) {}

void EveryKindSearch::doSearch(const std::string& text) {
  results_.clear();
  outside_ = false;
  if (auto typed = parsePositionText(text)) {
    if (!insidePickerArea(typed->first, typed->second)) {
      outside_ = true;
      return;
    }
    const float metres = terrain::findDistFrom2Points(latitude_, longitude_, static_cast<float>(typed->first),
                                                      static_cast<float>(typed->second));
    results_.push_back({text, -1, metres, typed->first, typed->second});
    return;
  }
  const std::string wanted = folder_.fold(text);
  if (wanted.find_first_not_of(' ') == std::string::npos) return;
  // Names that begin with the text first, then those that hold it further on; kind by kind.
  std::vector<KindResult> beginning, inside;
  for (const auto& catalogue : catalogues_) {
    for (const auto& entry : catalogue.entries()) {
      // The place's own name, else one of its other names (shown in brackets).
      std::string shown = entry.name;
      auto at = entry.folded.find(wanted);
      for (size_t i = 0; at == std::string::npos && i < entry.foldedAlternates.size(); ++i) {
        at = entry.foldedAlternates[i].find(wanted);
        if (at != std::string::npos) shown = entry.name + " (" + entry.alternates[i] + ")";
      }
      if (at == std::string::npos) continue;
      auto& list = at == 0 ? beginning : inside;
      if (list.size() >= kMaxSearchResults) continue;
      const float metres = terrain::findDistFrom2Points(latitude_, longitude_, entry.latitude, entry.longitude);
      list.push_back({shown, catalogue.kind(), metres, entry.latitude, entry.longitude});
    }
  }
  for (auto* list : {&beginning, &inside})
    for (auto& r : *list)
      if (results_.size() < kMaxSearchResults) results_.push_back(std::move(r));
}

}  // namespace pickers
