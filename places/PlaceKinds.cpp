#include "places/PlaceKinds.h"

#include <cstring>

#include "platform/Localization.h"

namespace places {

namespace {

constexpr PlaceKind kKinds[] = {
    {kCity, "0", "city", "city_selected", "b N", 2, "city"},
    {kCityAll, "1", "city_all", "city_all_selected", "a N", 3, "city all"},
    {kPeak, "2", "peak", "peak_selected", "h N", 4, "peak"},
    {kStar, "3", nullptr, "star_selected", "j N", 7, "star"},
    {kConstellation, "4", nullptr, "constellation_selected", "c N", 8, "constellation"},
    {kUser, "5", "user", "user_selected", "k N", 5, "user"},
    {kPass, "6", "pass", "pass_selected", "g N", 6, "pass"},
    {kGlacier, "7", "glacier", "glacier_selected", "e N", 9, "glacier"},
    {kSee, "8", "see", "see_selected", "i N", 10, "see"},
    {kDynamic, nullptr, "dynamic", "dynamic_selected", "d N", 1, "dynamic"},
    {kBuilding, "10", "building", "building_selected", "X N", 11, "building"},
};

}  // namespace

const PlaceKind* placeKind(int mode) {
  if (mode < 0 || mode > kBuilding) return nullptr;
  return &kKinds[mode];
}

std::string localizedKindText(int mode) {
  switch (mode) {
    case kCity:
      return platform::tr("city");
    case kCityAll:
      return platform::tr("city all");
    case kPeak:
      return platform::tr("peak");
    case kStar:
      return platform::tr("star");
    case kConstellation:
      return platform::tr("constellation");
    case kUser:
      return platform::tr("user");
    case kPass:
      return platform::tr("pass");
    case kGlacier:
      return platform::tr("glacier");
    case kSee:
      return platform::tr("see");
    case kDynamic:
      return platform::tr("dynamic");
    case kBuilding:
      return platform::tr("building");
    default:
      return {};
  }
}

std::string localizedGameTitle() { return platform::tr("game"); }

int placeKindFromName(const char* name) {
  static const struct {
    const char* name;
    int mode;
  } names[] = {{"city", kCity},
               {"city-all", kCityAll},
               {"peak", kPeak},
               {"star", kStar},
               {"constellation", kConstellation},
               {"user", kUser},
               {"pass", kPass},
               {"glacier", kGlacier},
               {"lake", kSee},
               {"see", kSee},
               {"building", kBuilding},
               {"dynamic", kDynamic}};
  for (const auto& entry : names)
    if (std::strcmp(entry.name, name) == 0) return entry.mode;
  return -1;
}

}  // namespace places
