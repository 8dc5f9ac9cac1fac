#pragma once
#include <CLI/CLI.hpp>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

// Options every command shares.
struct CommonOptions {
  std::optional<double> latitude;
  std::optional<double> longitude;
  std::string date;                  // civil time of the country, "YYYY-MM-DD[THH:MM]"
  std::optional<int> tiles;          // tile count override (odd square)
  std::string preset;                // graphics preset override
  std::optional<double> refraction;  // refraction coefficient instead of the setting's
  std::string kind;                  // place kind by name ("peak", "city-all", …); empty: the command's default
  bool json = false;
  bool fast = false;
  std::string photo;  // --photo FILE, once it has given the position and the date
};

// A mode of the program selected by its own flag (`--list`, `--sun`, `--snapshot FILE`…).
// Each command file registers one with a static Registrar.
struct Command {
  std::string name;
  // Adds the command's flag and its own options; returns the flag/option that selects it.
  std::function<CLI::Option*(CLI::App&)> addOptions;
  // Runs the command; the return value is the process's exit status.
  std::function<int(const CommonOptions&)> run;
  // Lower runs first when several are selected; the windowed program is the fallback.
  int priority = 100;
};

std::vector<Command>& commandRegistry();

struct Registrar {
  explicit Registrar(Command command) { commandRegistry().push_back(std::move(command)); }
};

// An option that fills the shared options before the selected command runs (`--photo FILE` gives
// the position and the date), so that every command works from it unchanged.
struct OptionSource {
  std::string name;
  std::function<void(CLI::App&)> addOptions;
  // Fills `options` from the parsed value; returns an exit status instead when the value is wrong.
  std::function<std::optional<int>(CommonOptions&)> apply;
};

std::vector<OptionSource>& optionSourceRegistry();

struct OptionSourceRegistrar {
  explicit OptionSourceRegistrar(OptionSource source) { optionSourceRegistry().push_back(std::move(source)); }
};

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// A resource the program cannot work without is missing or broken (a shader, an image, a terrain
// tile, the GL context): its message on the terminal, and the program ends with status 1.
[[noreturn]] void endForMissingResource(const std::string& message);

// Checks the position and date options; prints a clear error and returns kExitUsage when they are
// missing or outside the covered area, nothing when they are fine.
std::optional<int> validatePosition(const CommonOptions& options);

// The number an option was given, when it was (options shared by several commands are found by name).
std::optional<double> optionNumber(CLI::Option* option);

// Every number option of the command line takes finite numbers only: CLI11 reads "nan" and "inf"
// as numbers, which no option means. Called once all options are added.
void refuseNonFiniteNumbers(CLI::App& cli);

// The largest --tiles block: 25 × 25 tiles, the block fast mode's ladder ends with.
inline constexpr int kMaxTileSide = 25;
// Checks --tiles (the square of an odd number from 9 to 625); prints a clear error and returns
// kExitUsage when it is not one.
std::optional<int> checkTiles(const CommonOptions& options);
// Checks the view direction options: --yaw from -360 to 360 and --pitch from -90 to 90 degrees.
std::optional<int> checkViewAngles(std::optional<double> yaw, std::optional<double> pitch);

// Checks a file an option names for reading (a regular file that can be opened) or writing (see
// platform::writeFile: an existing folder, no folder, device or link at the path); prints
// "error: cannot read OPTION PATH (why)" or "error: cannot write OPTION PATH: why" and returns
// kExitUsage when it cannot be used. Nothing for an empty path (the option not given).
std::optional<int> checkInputFile(const char* option, const std::string& path);
std::optional<int> checkOutputFile(const char* option, const std::string& path);
// The instant given by --date (civil time of the country), or none for the present moment.
// Sets `error` when the text does not parse.
std::optional<long long> parseDateOption(const std::string& text, bool& error);
// Reads --date into `date`; prints a clear error and returns kExitUsage when it does not parse.
std::optional<int> readDateOption(const CommonOptions& options, std::optional<long long>& date);

}  // namespace app
