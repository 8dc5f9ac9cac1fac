// `panorama --search TEXT`: finds places by name in every place catalogue, ignoring case and
// accents in the user's language, planets included; a text of two numbers joined by "-" that
// matches no name is taken as a position.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Command.h"
#include "app/PanoramaSetup.h"
#include "astro/PlanetsPositions.h"
#include "pickers/PlaceSearch.h"
#include "places/PlaceKinds.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/MacRoman.h"
#include "settings/Manager.h"

namespace {

std::string g_search;

struct SearchedKind {
  int mode;
  const char* name;
};
// Every kind with a catalogue, cities through the full city list.
constexpr SearchedKind kSearchedKinds[] = {
    {places::kCityAll, "city"},    {places::kPeak, "peak"}, {places::kPass, "pass"},
    {places::kGlacier, "glacier"}, {places::kSee, "lake"},  {places::kBuilding, "building"},
    {places::kUser, "user"},       {places::kStar, "star"}, {places::kConstellation, "constellation"},
};

// A catalogue's single-precision degrees as the decimal they were written as.
double sixDecimals(float degrees) { return std::round(static_cast<double>(degrees) * 1e6) / 1e6; }

bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

int runSearch(const app::CommonOptions& options) {
  if (blank(g_search)) {
    std::fprintf(stderr, "error: the search text is empty; give a place name or a position such as 46.5-7.9\n");
    return app::kExitUsage;
  }
  std::optional<long long> date;
  if (auto status = app::readDateOption(options, date)) return *status;
  platform::setLogEnabled(false);
  if (!app::setUpManager(options)) return app::kExitUsage;
  auto& manager = settings::Manager::sharedInstance();
  manager.checkDate(date);
  // Distances from the given position, else from the middle of the country.
  const float latitude = static_cast<float>(options.latitude.value_or(46.8));
  const float longitude = static_cast<float>(options.longitude.value_or(8.2));
  const std::string language = platform::Localization::languageFromEnvironment();

  nlohmann::ordered_json results = nlohmann::ordered_json::array();
  std::vector<std::pair<std::string, std::string>> lines;  // name, kind (text output)
  for (const auto& kind : kSearchedKinds) {
    if (results.size() >= static_cast<size_t>(pickers::kMaxSearchResults)) break;
    const std::string path = manager.coordinatePath(kind.mode);
    pickers::NameFolder folder(language);
    auto catalogue = pickers::PlaceCatalogue::load(path, kind.mode, folder);
    if (!catalogue) {
      std::fprintf(stderr, "error: can't open the place catalogue '%s'\n", path.c_str());
      return app::kExitFailure;
    }
    if (kind.mode == places::kStar)
      catalogue->addPlanetLines(astro::PlanetsPositions::computeWithDay(manager.myDay, manager.myMonth, manager.myYear,
                                                                        manager.myHour, manager.myMinute, 0),
                                folder);
    pickers::PlaceSearch search(std::move(*catalogue), std::move(folder), latitude, longitude);
    search.doSearch(g_search);
    for (size_t i = 0; i < search.searchNameArray.size(); ++i) {
      if (results.size() >= static_cast<size_t>(pickers::kMaxSearchResults)) break;
      const bool planet = search.searchIndexArray[i] < 0;
      nlohmann::ordered_json result;
      result["name"] = search.searchNameArray[i];
      // Found by one of the place's other names (an entry merged into it at the same point).
      if (!search.searchAlternateArray[i].empty()) result["alternate_name"] = search.searchAlternateArray[i];
      result["kind"] = planet ? "planet" : kind.name;
      if (const auto& position = search.searchPositionArray[i]) {
        result["lat"] = sixDecimals(position->first);
        result["lon"] = sixDecimals(position->second);
      } else {
        result["lat"] = nullptr;
        result["lon"] = nullptr;
      }
      results.push_back(result);
    }
  }
  if (results.empty()) {
    if (auto typed = pickers::parseTypedPosition(g_search)) {
      results.push_back({{"name", g_search}, {"kind", "position"}, {"lat", typed->first}, {"lon", typed->second}});
    }
  }

  if (options.json) {
    nlohmann::ordered_json out;
    out["results"] = results;
    std::printf("%s\n", out.dump(2).c_str());
  } else if (results.empty()) {
    std::printf("no place found for '%s'\n", g_search.c_str());
  } else {
    for (const auto& result : results) {
      std::string where = result["lat"].is_null() ? std::string("-")
                                                  : std::to_string(result["lat"].get<double>()) + ", " +
                                                        std::to_string(result["lon"].get<double>());
      std::string name = result["name"].get<std::string>();
      if (result.contains("alternate_name")) name += " (" + result["alternate_name"].get<std::string>() + ")";
      name.append(static_cast<size_t>(std::max<int>(1, 41 - static_cast<int>(platform::utf8Length(name)))), ' ');
      std::printf("%s%-13s %s\n", name.c_str(), result["kind"].get<std::string>().c_str(), where.c_str());
    }
  }
  return app::kExitOk;
}

app::Registrar registrar{app::Command{
    "search",
    [](CLI::App& cli) {
      return cli.add_option("--search", g_search,
                            "Find places by name (case and accents ignored, planets included) or a typed position "
                            "\"LAT-LON\"; at most 100 results");
    },
    runSearch, 12}};

}  // namespace
