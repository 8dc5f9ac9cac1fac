/*
 * Turns place records into tab-separated catalogue text, one line each in the order given; fields
 * are copied as they are, so names and descriptions must arrive without TABs or line breaks.
 */
#include "server/UserPlaceFile.h"

#include <cstdio>

#include "terrain/TileGrid.h"

namespace server {

std::string userPlaceLine(const PlaceRecord& place) {
  char numbers[96];
  int tile = terrain::tileNumberAt(static_cast<float>(place.latitude), static_cast<float>(place.longitude));
  std::snprintf(numbers, sizeof numbers, "\t%.6f\t%.6f\t%d\t%d\t", place.latitude, place.longitude, place.altitude,
                tile);
  std::string line = place.name;
  line += numbers;
  line += place.description;
  line.push_back('\n');
  return line;
}

std::string userPlaceFile(const std::vector<PlaceRecord>& places) {
  std::string file;
  for (const auto& place : places) file += userPlaceLine(place);
  return file;
}

}  // namespace server
