#include "app/Command.h"

#include <cstdio>
#include <cstdlib>

#include "platform/CivilTime.h"
#include "terrain/TileGrid.h"

namespace app {

void endForMissingResource(const std::string& message) {
  std::fprintf(stderr, "error: %s\n", message.c_str());
  std::fflush(nullptr);
  std::exit(kExitFailure);
}

std::vector<Command>& commandRegistry() {
  static std::vector<Command> registry;
  return registry;
}

std::vector<OptionSource>& optionSourceRegistry() {
  static std::vector<OptionSource> registry;
  return registry;
}

std::optional<int> validatePosition(const CommonOptions& options) {
  if (!options.latitude || !options.longitude) {
    std::fprintf(stderr, "error: --lat and --lon are required\n");
    return kExitUsage;
  }
  if (!terrain::isInsideCoveredArea(*options.latitude, *options.longitude)) {
    std::fprintf(stderr,
                 "error: position %.5f, %.5f is outside the covered area (latitude 45.8 to 47.85, longitude 5.9 to "
                 "10.5)\n",
                 *options.latitude, *options.longitude);
    return kExitUsage;
  }
  std::optional<long long> date;
  if (auto status = readDateOption(options, date)) return status;
  if (options.tiles) {
    int t = *options.tiles;
    int side = 1;
    while (side * side < t) ++side;
    if (t < 9 || side * side != t || side % 2 == 0) {
      std::fprintf(stderr, "error: --tiles must be the square of an odd number, at least 9 (9, 25, 49, ...)\n");
      return kExitUsage;
    }
  }
  return std::nullopt;
}

std::optional<int> readDateOption(const CommonOptions& options, std::optional<long long>& date) {
  bool error = false;
  date = parseDateOption(options.date, error);
  if (!error) return std::nullopt;
  std::fprintf(stderr, "error: date '%s' is not a date of the form YYYY-MM-DD or YYYY-MM-DDTHH:MM\n",
               options.date.c_str());
  return kExitUsage;
}

std::optional<long long> parseDateOption(const std::string& text, bool& error) {
  error = false;
  if (text.empty()) return std::nullopt;
  auto civil = platform::parseCivilDateTime(text);
  if (!civil) {
    error = true;
    return std::nullopt;
  }
  return platform::instantFromSwissCivil(*civil);
}

std::optional<double> optionNumber(CLI::Option* option) {
  if (!option || option->count() == 0) return std::nullopt;
  return option->as<double>();
}

}  // namespace app
