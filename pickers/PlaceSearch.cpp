#include "pickers/PlaceSearch.h"

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "places/CatalogueRecord.h"
#include "places/PlaceKinds.h"
#include "platform/MacRoman.h"
#include "terrain/Distance.h"
#include "terrain/TileGrid.h"

namespace pickers {

namespace {

std::string formatDistance(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

bool insidePickerArea(double latitude, double longitude) {
  // Compared in single precision, the bounds' own type, so that 45.8 itself lies on the bound.
  const float lat = static_cast<float>(latitude), lon = static_cast<float>(longitude);
  return lat > terrain::kMinLatitude && lat < terrain::kMaxLatitude && lon > terrain::kMinLongitude &&
         lon < terrain::kMaxLongitude;
}

std::optional<std::pair<double, double>> parseTypedPosition(const std::string& text) {
  static const std::regex pattern(R"(^\s*(\d+(?:\.\d*)?|\.\d+)\s*-\s*(\d+(?:\.\d*)?|\.\d+)\s*$)");
  std::smatch match;
  if (!std::regex_match(text, match, pattern)) return std::nullopt;
  const double latitude = std::strtod(match[1].str().c_str(), nullptr);
  const double longitude = std::strtod(match[2].str().c_str(), nullptr);
  if (!insidePickerArea(latitude, longitude)) return std::nullopt;
  return std::pair{latitude, longitude};
}

std::optional<PlaceCatalogue> PlaceCatalogue::load(const std::string& path, int kind, const NameFolder& folder) {
  places::CatalogueFile file(path);
  if (!file.isOpen()) return std::nullopt;
  std::vector<CatalogueEntry> entries;
  std::string record;
  for (int index = 1; file.next(record); ++index) {
    CatalogueEntry entry;
    entry.name = platform::macRomanToUtf8(std::string(places::recordName(record)));
    entry.index = index;
    if (places::isSkyKind(kind)) {
      entry.lightYears = places::parseSkyRecord(record).distance;
    } else {
      entry.latitude = static_cast<float>(places::fieldNumber(record, 2, places::kLatitudeWidth));
      entry.longitude = static_cast<float>(places::fieldNumber(record, 3, places::kLongitudeWidth));
      if (kind != places::kUser) entry.alternates = places::recordAlternateNames(record);
      for (const auto& alternate : entry.alternates) entry.foldedAlternates.push_back(folder.fold(alternate));
    }
    entry.folded = folder.fold(entry.name);
    entries.push_back(std::move(entry));
  }
  return PlaceCatalogue(kind, std::move(entries));
}

void PlaceCatalogue::addPlanetLines(const std::vector<std::string>& records, const NameFolder& folder) {
  int index = -1;
  for (const auto& record : records) {
    auto sky = places::parseSkyRecord(record);
    CatalogueEntry entry;
    entry.name = sky.name;
    entry.index = index--;
    entry.lightYears = sky.distance;
    entry.folded = folder.fold(entry.name);
    entries_.push_back(std::move(entry));
  }
}

bool PlaceCatalogue::hasPositions() const { return !places::isSkyKind(kind_); }

const CatalogueEntry* PlaceCatalogue::entryForIndex(int index) const {
  // Files are read in order: the entry of record n is usually the n-th.
  if (index >= 1 && static_cast<size_t>(index) <= entries_.size() &&
      entries_[static_cast<size_t>(index) - 1].index == index)
    return &entries_[static_cast<size_t>(index) - 1];
  for (const auto& entry : entries_)
    if (entry.index == index) return &entry;
  return nullptr;
}

PlaceSearch::PlaceSearch(PlaceCatalogue catalogue, NameFolder folder, float latitude, float longitude)
    : catalogue_(std::move(catalogue)), folder_(std::move(folder)), latitude_(latitude), longitude_(longitude) {}

void PlaceSearch::setNeighbours(NeighbourList neighbours) {
  neighbours_ = std::move(neighbours);
  neighbourFolded_.clear();
  for (const auto& name : neighbours_.names) neighbourFolded_.push_back(folder_.fold(name));
}

void PlaceSearch::addResult(const std::string& name, int index, std::string distance,
                            std::optional<std::pair<float, float>> position, const std::string& alternate) {
  searchNameArray.push_back(name);
  searchAlternateArray.push_back(alternate);
  searchIndexArray.push_back(index);
  distanceArray.push_back(std::move(distance));
  searchPositionArray.push_back(position);
}

const std::string* PlaceSearch::matchedAlternate(const CatalogueEntry& entry, const std::string& wanted) const {
  for (size_t i = 0; i < entry.foldedAlternates.size(); ++i)
    if (entry.foldedAlternates[i].find(wanted) != std::string::npos) return &entry.alternates[i];
  return nullptr;
}

std::string PlaceSearch::shownName(size_t row) const {
  if (row >= searchNameArray.size()) return {};
  const std::string& alternate = searchAlternateArray[row];
  return alternate.empty() ? searchNameArray[row] : searchNameArray[row] + " (" + alternate + ")";
}

void PlaceSearch::doSearch(const std::string& text) {
  searchNameArray.clear();
  searchAlternateArray.clear();
  searchIndexArray.clear();
  distanceArray.clear();
  searchPositionArray.clear();
  text_ = text;
  const std::string wanted = folder_.fold(text);

  if (useNeighborArray) {
    const size_t count = std::min({neighbours_.names.size(), neighbours_.indices.size(), neighbours_.distances.size()});
    for (size_t i = 0; i < count && searchNameArray.size() < kMaxSearchResults; ++i) {
      const std::string* alternate = nullptr;
      if (!text.empty() && neighbourFolded_[i].find(wanted) == std::string::npos) {
        // A neighbour is also found by the alternate names its catalogue entry holds.
        const CatalogueEntry* entry = catalogue_.entryForIndex(neighbours_.indices[i]);
        alternate = entry ? matchedAlternate(*entry, wanted) : nullptr;
        if (!alternate) continue;
      }
      addResult(neighbours_.names[i], neighbours_.indices[i],
                formatDistance("%0.1f km", neighbours_.distances[i] / 1000), std::nullopt,
                alternate ? *alternate : std::string());
    }
  } else {
    const int kind = catalogue_.kind();
    for (const auto& entry : catalogue_.entries()) {
      if (searchNameArray.size() >= kMaxSearchResults) break;
      const std::string* alternate = nullptr;
      if (entry.folded.find(wanted) == std::string::npos) {
        alternate = matchedAlternate(entry, wanted);
        if (!alternate) continue;
      }
      if (kind == places::kStar) {
        addResult(entry.name, entry.index, formatDistance("%0.1f al", entry.lightYears), std::nullopt);
      } else if (kind == places::kConstellation) {
        addResult(entry.name, entry.index, "", std::nullopt);
      } else {
        const float metres = terrain::findDistFrom2Points(latitude_, longitude_, entry.latitude, entry.longitude);
        addResult(entry.name, entry.index, formatDistance("%0.1f km", metres / 1000.0),
                  std::pair{entry.latitude, entry.longitude}, alternate ? *alternate : std::string());
      }
    }
  }
  search_index = searchIndexArray.empty() ? -1 : searchIndexArray.front();
}

bool PlaceSearch::chooseRow(size_t row) {
  if (row >= searchIndexArray.size()) return false;
  search_index = searchIndexArray[row];
  if (const auto& position = searchPositionArray[row]) {
    search_latitude = position->first;
    search_longitude = position->second;
  } else if (!useNeighborArray && catalogue_.hasPositions()) {
    if (const auto* entry = catalogue_.entryForIndex(search_index)) {
      search_latitude = entry->latitude;
      search_longitude = entry->longitude;
    }
  }
  return true;
}

bool PlaceSearch::chooseFirst() {
  if (!searchIndexArray.empty()) return chooseRow(0);
  if (useNeighborArray) return false;
  auto typed = parseTypedPosition(text_);
  if (!typed) return false;
  search_index = -1;
  search_latitude = typed->first;
  search_longitude = typed->second;
  return true;
}

}  // namespace pickers
