#pragma once
// Shared set-up of the astronomy tests: a Manager on temporary folders with a chosen date, and
// a small in-memory height field with a known relief.
#include <functional>
#include <memory>

#include "platform/CivilTime.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "settings/Manager.h"
#include "terrain/HeightMap.h"
#include "tests/support/TileFixture.h"

namespace astrotest {

// Installs a test Manager (9 tiles) and sets its date to the given civil time of the country.
class ManagerScope {
 public:
  ManagerScope() {
    platform::setLogEnabled(false);
    testsupport::installTestManager(dir_.path(), 9);
  }
  settings::Manager& manager() { return settings::Manager::sharedInstance(); }
  void setDate(int year, int month, int day, int hour = 12, int minute = 0) {
    manager().checkDate(platform::instantFromSwissCivil({year, month, day, hour, minute, 0}));
  }
  const std::filesystem::path& folder() const { return dir_.path(); }

 private:
  testsupport::TempDir dir_;
};

// A w × h height field (metres from a function of the pixel) placed in the middle of the grid, so
// that latitudes and longitudes convert as in a real panorama.
class ReliefField {
 public:
  ReliefField(unsigned w, unsigned h, const std::function<double(unsigned, unsigned)>& metres) {
    testsupport::writeZeroTile(dir_.path());
    platform::Resources::setSearchPath({dir_.path()});
    terrain::HeightMapSettings settings;
    map = std::make_unique<terrain::HeightMap>(1, settings);
    platform::Resources::resetSearchPath();
    map->width = w;
    map->height = h;
    map->hpixels.assign(static_cast<size_t>(w) * h, 0.0f);
    for (unsigned y = 0; y < h; ++y)
      for (unsigned x = 0; x < w; ++x)
        map->hpixels[static_cast<size_t>(y) * w + x] = static_cast<float>(metres(x, y) / 5000.0);
    map->stepWidth = 215.0f * 44.0f / 4.6f;
    map->stepHeight = 216.0f * 28.0f / 2.05f;
    map->xOffset = 215.0f * 20;
    map->yOffset = 216.0f * 12;
  }
  // Latitude and longitude of a block pixel (nudged so the round trip lands on it).
  std::pair<float, float> latLong(float x, float y) const { return map->latLongOfBlock(x + 0.05f, y + 0.05f); }

  std::unique_ptr<terrain::HeightMap> map;

 private:
  testsupport::TempDir dir_;
};

}  // namespace astrotest
