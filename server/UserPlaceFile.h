#pragma once
#include <string>
#include <vector>

#include "server/Store.h"

namespace server {

// One line of the user place catalogue: name, latitude and longitude ("%.6f"), altitude in the
// unused four-character field, the tile number x + (y − 1) · 44 of the position and the
// description, separated by TABs and ended by a line feed (UTF-8; the client stores it in
// Mac OS Roman).
std::string userPlaceLine(const PlaceRecord& place);
std::string userPlaceFile(const std::vector<PlaceRecord>& places);

}  // namespace server
