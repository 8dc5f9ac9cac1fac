#include "app/Command.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/CivilTime.h"
#include "platform/Paths.h"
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
    std::fprintf(stderr, "error: position %.5f, %.5f is outside the covered area (%s)\n", *options.latitude,
                 *options.longitude, terrain::kCoveredAreaText);
    return kExitUsage;
  }
  std::optional<long long> date;
  if (auto status = readDateOption(options, date)) return status;
  return checkTiles(options);
}

std::optional<int> checkTiles(const CommonOptions& options) {
  if (!options.tiles) return std::nullopt;
  const int tiles = *options.tiles;
  for (int side = 3; side <= kMaxTileSide; side += 2)
    if (side * side == tiles) return std::nullopt;
  std::fprintf(stderr, "error: --tiles must be the square of an odd number from 9 to %d (9, 25, 49, ..., %d)\n",
               kMaxTileSide * kMaxTileSide, kMaxTileSide * kMaxTileSide);
  return kExitUsage;
}

std::optional<int> checkViewAngles(std::optional<double> yaw, std::optional<double> pitch) {
  if (yaw && !(std::fabs(*yaw) <= 360)) {
    std::fprintf(stderr, "error: --yaw must lie between -360 and 360 degrees\n");
    return kExitUsage;
  }
  if (pitch && !(std::fabs(*pitch) <= 90)) {
    std::fprintf(stderr, "error: --pitch must lie between -90 and 90 degrees\n");
    return kExitUsage;
  }
  return std::nullopt;
}

void refuseNonFiniteNumbers(CLI::App& cli) {
  const CLI::Validator finite(
      [](std::string& text) -> std::string {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || std::isfinite(value)) return {};  // not a number: the conversion says so
        return "needs a finite number, not " + text;
      },
      "");
  for (CLI::Option* option : cli.get_options())
    if (option->get_type_name() == "FLOAT") option->check(finite);
}

std::optional<int> checkInputFile(const char* option, const std::string& path) {
  if (path.empty()) return std::nullopt;
  auto why = platform::inputFileError(path);
  if (!why) return std::nullopt;
  std::fprintf(stderr, "error: cannot read %s %s (%s)\n", option, path.c_str(), why->c_str());
  return kExitUsage;
}

std::optional<int> checkOutputFile(const char* option, const std::string& path) {
  if (path.empty()) return std::nullopt;
  auto why = platform::outputFileError(path);
  if (!why) return std::nullopt;
  std::fprintf(stderr, "error: cannot write %s %s: %s\n", option, path.c_str(), why->c_str());
  return kExitUsage;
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
