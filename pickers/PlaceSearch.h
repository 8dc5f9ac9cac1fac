#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pickers/NameFolding.h"

namespace pickers {

// A search lists at most this many places.
inline constexpr int kMaxSearchResults = 100;

// The pickers' area: strictly inside latitude 45.8–47.85 and longitude 5.9–10.5.
bool insidePickerArea(double latitude, double longitude);

// A position typed as two decimal numbers joined by "-" ("46.5-7.9", blanks allowed around the
// numbers), inside the pickers' area; nothing otherwise.
std::optional<std::pair<double, double>> parseTypedPosition(const std::string& text);

// One searchable place of a catalogue.
struct CatalogueEntry {
  std::string name;                   // UTF-8, as shown
  std::string folded;                 // NameFolder::fold(name)
  int index = 0;                      // 1-based record number in the file; −1, −2, … for the planets
  float latitude = 0, longitude = 0;  // places with a position
  double lightYears = 0;              // stars and planets
  std::vector<std::string> alternates, foldedAlternates;  // the place's other names, UTF-8 and folded
};

// The catalogue of one place kind, read and folded once, then searched at every keystroke.
class PlaceCatalogue {
 public:
  PlaceCatalogue() = default;
  PlaceCatalogue(int kind, std::vector<CatalogueEntry> entries) : kind_(kind), entries_(std::move(entries)) {}

  // Reads the catalogue file of `kind` (a place-kind number); nothing when it cannot be opened.
  static std::optional<PlaceCatalogue> load(const std::string& path, int kind, const NameFolder& folder);
  // Appends the planets (records in the star catalogue's layout) with indices −1, −2, ….
  void addPlanetLines(const std::vector<std::string>& records, const NameFolder& folder);

  int kind() const { return kind_; }
  bool hasPositions() const;  // every kind but the sky kinds
  const std::vector<CatalogueEntry>& entries() const { return entries_; }
  // The entry of a catalogue index, or nullptr.
  const CatalogueEntry* entryForIndex(int index) const;

 private:
  int kind_ = 0;
  std::vector<CatalogueEntry> entries_;
};

// The panorama's current neighbours, handed to the search screen opened inside a panorama.
struct NeighbourList {
  std::vector<std::string> names;  // UTF-8
  std::vector<int> indices;        // catalogue indices
  std::vector<float> distances;    // metres
};

// The search screen's logic: the result lists recomputed at each change of the text, the choice
// of a row, Return choosing the first result or a typed position.
class PlaceSearch {
 public:
  // `latitude`, `longitude`: the reference point of the distances.
  PlaceSearch(PlaceCatalogue catalogue, NameFolder folder, float latitude, float longitude);

  // Searches these neighbours instead of the catalogue while `useNeighborArray` is true.
  void setNeighbours(NeighbourList neighbours);
  bool useNeighborArray = false;

  void doSearch(const std::string& text);

  // Parallel result lists, at most kMaxSearchResults entries. A place found by one of its
  // alternate names has that name in searchAlternateArray ("" when its own name matched).
  std::vector<std::string> searchNameArray, searchAlternateArray;
  std::vector<int> searchIndexArray;
  std::vector<std::string> distanceArray;
  // The position of each result (nothing for sky kinds and neighbours).
  std::vector<std::optional<std::pair<float, float>>> searchPositionArray;

  int search_index = -1;
  double search_latitude = 0, search_longitude = 0;

  // Choosing row `row`: sets search_index and, for places with a position, search_latitude and
  // search_longitude. False for a row that does not exist.
  bool chooseRow(size_t row);
  // Return: the first result; with no result while the catalogue is searched, a typed position
  // (search_index −1). False when nothing is chosen.
  bool chooseFirst();

  const PlaceCatalogue& catalogue() const { return catalogue_; }
  // A result as listed: its name, with the alternate name it was found by in brackets.
  std::string shownName(size_t row) const;

 private:
  void addResult(const std::string& name, int index, std::string distance,
                 std::optional<std::pair<float, float>> position, const std::string& alternate = {});
  // The alternate name of `entry` holding the folded text, "" when none does.
  const std::string* matchedAlternate(const CatalogueEntry& entry, const std::string& wanted) const;

  PlaceCatalogue catalogue_;
  NameFolder folder_;
  float latitude_, longitude_;
  NeighbourList neighbours_;
  std::vector<std::string> neighbourFolded_;
  std::string text_;
};

}  // namespace pickers
