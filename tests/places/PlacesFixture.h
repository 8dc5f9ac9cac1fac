#pragma once
// A small loaded panorama for the place tests: generated height tiles around a position, a
// Manager on temporary folders whose caches hold the catalogues the test writes, the height field
// and a selection bound to it.
#include <fstream>
#include <memory>
#include <string>

#include "places/NeighborSelection.h"
#include "places/PlaceKinds.h"
#include "terrain/Distance.h"
#include "terrain/TileGrid.h"
#include "tests/support/TileFixture.h"

namespace placestest {

class LoadedPanorama {
 public:
  LoadedPanorama(float latitude, float longitude, const testsupport::HeightFunction& metres, int tiles = 9) {
    auto& manager = testsupport::installTestManager(dir_.path(), tiles);
    auto centre = testsupport::writeTerrainAround(dir_.path(), latitude, longitude, tiles, metres);
    terrain::HeightMapSettings s;
    s.neighboorsImagesNumber = tiles;
    s.visibilityDistance = manager.visibilityDistance;
    map = std::make_unique<terrain::HeightMap>(tiles, s);
    map->computeHeightMap(latitude, longitude, terrain::neighbourTiles(centre, tiles));
    selection = std::make_unique<places::NeighborSelection>(*map);
    auto& v = selection->view;
    v.my_latitude = latitude;
    v.my_longitude = longitude;
    v.my_altitude = map->myAltitude();
    v.distXPixel = terrain::gridMetresPerPixelX();
    v.distYPixel = terrain::gridMetresPerPixelY();
    v.visibilityDistance = 30000;
    v.neighboors = map->neighboors;
    v.focusFOV = 0.3f;
  }
  ~LoadedPanorama() { platform::Resources::resetSearchPath(); }

  void writeCatalogue(int kind, const std::string& text) {
    std::ofstream(settings::Manager::sharedInstance().coordinatePath(kind), std::ios::binary) << text;
  }
  void useKind(int kind) {
    places::TargetModeContext context;
    context.saveFocusFOV = 0.3f;
    context.catalogue = [](int placeKind) { return settings::Manager::sharedInstance().coordinatePath(placeKind); };
    selection->changeTargetMode(kind, context);
  }
  // Position of a grid pixel (x east, y south from 47.85° N 5.9° E).
  static std::pair<float, float> gridLatLong(double gridX, double gridY) {
    return {static_cast<float>(47.85 - gridY * 2.05 / 6048.0), static_cast<float>(5.9 + gridX * 4.6 / 9460.0)};
  }
  static double gridX(float longitude) { return (longitude - 5.9) * 9460.0 / 4.6; }
  static double gridY(float latitude) { return (47.85 - latitude) * 6048.0 / 2.05; }

  std::unique_ptr<terrain::HeightMap> map;
  std::unique_ptr<places::NeighborSelection> selection;

 private:
  testsupport::TempDir dir_;
};

// One place record line with the usual field layout.
inline std::string placeLine(const std::string& name, float latitude, float longitude, int size) {
  char text[200];
  std::snprintf(text, sizeof text, "%s\t%.6f\t%.6f\t%d\t%d\n", name.c_str(), latitude, longitude, size,
                terrain::tileNumberAt(latitude, longitude));
  return text;
}

}  // namespace placestest
