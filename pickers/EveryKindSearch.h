#pragma once
// The main menu's search: every place kind with a position at once (towns and villages, peaks,
// passes, glaciers, lakes, buildings, user places), each result with its kind and distance, names
// beginning with the text before the others; and a position typed as "lat, lon" or "lat-lon",
// listed as a result of its own when it lies inside the area and refused, naming the area, when it
// does not.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pickers/PlaceSearch.h"

namespace pickers {

// A typed position anywhere on earth: two decimal numbers joined by "-", "," or ", " (blanks
// allowed); nothing for any other text.
std::optional<std::pair<double, double>> parsePositionText(const std::string& text);

struct KindResult {
  std::string name;  // with the other name it was found by in brackets
  int kind = 0;      // the place kind (places/PlaceKinds.h); -1 for a typed position
  float distanceMetres = 0;
  double latitude = 0, longitude = 0;
};

class EveryKindSearch {
 public:
  // One catalogue per kind (the order decides among names that match alike); the distances from
  // (latitude, longitude).
  EveryKindSearch(std::vector<PlaceCatalogue> catalogues, NameFolder folder, float latitude, float longitude);

  void doSearch(const std::string& text);
  // At most kMaxSearchResults results; a typed position inside the area is the first.
  const std::vector<KindResult>& results() const { return results_; }
  // The text is a position outside the covered area (nothing is listed for it).
  bool positionOutsideArea() const { return outside_; }

 private:
  std::vector<PlaceCatalogue> catalogues_;
  NameFolder folder_;
  float latitude_, longitude_;
  std::vector<KindResult> results_;
  bool outside_ = false;
};

}  // namespace pickers
