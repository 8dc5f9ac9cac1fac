// `--photo FILE`: the observer's position and the date come from a geotagged photo (its EXIF GPS
// position and date of creation), for whichever command runs: `--photo FILE --load-only --json`,
// `--photo FILE --snapshot OUT`, or the window.
#include <cstdio>
#include <string>

#include "app/Command.h"
#include "pickers/PhotoLocation.h"

namespace {

std::string g_photo;

std::optional<int> applyPhoto(app::CommonOptions& options) {
  if (g_photo.empty()) return std::nullopt;
  if (options.latitude || options.longitude || !options.date.empty()) {
    std::fprintf(stderr, "error: --photo gives the position and the date; leave out --lat, --lon and --date\n");
    return app::kExitUsage;
  }
  if (auto status = app::checkInputFile("--photo", g_photo)) return status;
  const auto place = pickers::readPhotoPlace(g_photo);
  if (place.status != pickers::PhotoStatus::kUsable) {
    std::fprintf(stderr, "error: %s: %s\n", g_photo.c_str(), pickers::photoStatusMessage(place.status).c_str());
    return app::kExitUsage;
  }
  options.latitude = *place.latitude;
  options.longitude = *place.longitude;
  const auto& t = *place.taken;
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  options.date = date;
  options.photo = g_photo;
  return std::nullopt;
}

app::OptionSourceRegistrar registrar{app::OptionSource{
    "photo",
    [](CLI::App& cli) {
      cli.add_option("--photo", g_photo,
                     "Open at the position and date of a geotagged JPEG photo (EXIF GPS position and date of "
                     "creation), instead of --lat, --lon and --date");
    },
    applyPhoto}};

}  // namespace
