// The program's entry point: picks the command selected on the command line.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>

#include "app/Command.h"
#include "platform/Log.h"

#ifndef PANORAMA_VERSION_STRING
#define PANORAMA_VERSION_STRING "0"
#endif

int main(int argc, char** argv) {
  CLI::App cli{
      "Panorama viewer for Switzerland and its border areas: the landscape as seen from any point, "
      "with the names of what is visible."};
  app::CommonOptions common;
  cli.add_option("--lat", common.latitude, "Observer latitude in degrees north (45.8 to 47.85)");
  cli.add_option("--lon", common.longitude, "Observer longitude in degrees east (5.9 to 10.5)");
  cli.add_option("--date", common.date,
                 "Date and time in Swiss civil time, YYYY-MM-DD or YYYY-MM-DDTHH:MM (default: now)");
  cli.add_option("--tiles", common.tiles, "Number of terrain tiles to load: 9, 25, 49, 81, 121, 169, ...");
  cli.add_option("--preset", common.preset,
                 "Graphics preset instead of the machine's: minimal, low, medium, high, very-high, "
                 "more-very-high, extreme, maximum");
  cli.add_option("--refraction", common.refraction,
                 "Refraction coefficient of the lines of sight instead of the setting's: 0 (straight) to 1 "
                 "(bent as much as the earth); default 0.13");
  cli.add_option("--kind", common.kind,
                 "Place kind for --list (default peak) and the labels of --snapshot (default: the starting kind): "
                 "peak, city, city-all, pass, glacier, lake, building, user, star, constellation");
  cli.add_flag("--json", common.json, "Machine-readable output");
  cli.add_flag("--fast", common.fast, "Fast mode: more terrain, fewer effects");
  bool verbose = false;
  cli.add_flag("--verbose", verbose,
               "Show the developer's log on the terminal (as PANORAMA_LOG=debug; by default only warnings and "
               "errors show)");
  cli.set_version_flag("--version", std::string("panorama ") + PANORAMA_VERSION_STRING,
                       "Print the program's version and exit");

  auto& registry = app::commandRegistry();
  std::sort(registry.begin(), registry.end(), [](const auto& a, const auto& b) { return a.priority < b.priority; });
  std::vector<CLI::Option*> selectors;
  for (auto& command : registry) selectors.push_back(command.addOptions(cli));
  // Every command's flag under one heading of the help; their own options stay with the others.
  for (auto* selector : selectors)
    if (selector) selector->group("Commands (one at a time; without one the window opens)");

  for (auto& source : app::optionSourceRegistry()) source.addOptions(cli);
  app::refuseNonFiniteNumbers(cli);
  cli.failure_message([](const CLI::App*, const CLI::Error& error) {
    return std::string("error: ") + error.what() + "\nRun with --help for more information.\n";
  });

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version end here too (status 0); every wrong option is the usage error.
    return cli.exit(error) == 0 ? app::kExitOk : app::kExitUsage;
  }

  if (verbose) platform::setLogLevel(platform::LogLevel::kDebug);
  for (auto& source : app::optionSourceRegistry())
    if (auto status = source.apply(common)) return *status;

  for (size_t i = 0; i < registry.size(); ++i)
    if (selectors[i] && selectors[i]->count() > 0) return registry[i].run(common);
  // No command flag: the first command that accepts being the default (a null selector) runs.
  for (size_t i = 0; i < registry.size(); ++i)
    if (!selectors[i]) return registry[i].run(common);
  std::fprintf(stderr, "%s", cli.help().c_str());
  return app::kExitUsage;
}
