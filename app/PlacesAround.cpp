#include "app/PlacesAround.h"

#include "astro/PlanetsPositions.h"
#include "astro/SkyCoordinates.h"
#include "terrain/Distance.h"
#include "terrain/TileGrid.h"

namespace app {

namespace {
places::PlacesHooks skyHooks(const TerrainAround& terrain, bool& fileError) {
  auto& manager = settings::Manager::sharedInstance();
  places::PlacesHooks hooks;
  hooks.fileError = [&fileError] { fileError = true; };
  const float latitude = terrain.latitude;
  const float mst = astro::computeMST(manager.dateInstant(), terrain.longitude);
  hooks.findAltitudeAndAzimut = [mst, latitude](float raH, float raM, float decD, float decM) {
    auto p = astro::findAltitudeAndAzimut(mst, latitude, raH, raM, decD, decM);
    return std::pair{p.elevation, p.azimuth};
  };
  hooks.planetsPositions = [](int day, int month, int year, int hour, int minute, int second) {
    return astro::PlanetsPositions::computeWithDay(day, month, year, hour, minute, second);
  };
  return hooks;
}
}  // namespace

PlacesAround::PlacesAround(TerrainAround& terrain) : selection(*terrain.map, skyHooks(terrain, fileError)) {
  auto& manager = settings::Manager::sharedInstance();
  terrain::HeightMap& map = *terrain.map;
  auto& view = selection.view;
  view.my_latitude = terrain.latitude;
  view.my_longitude = terrain.longitude;
  view.my_altitude = map.myAltitude();
  view.distXPixel = map.metresPerPixelX();
  view.distYPixel = map.metresPerPixelY();
  view.visibilityDistance = manager.visibilityDistance;
  view.neighboors = map.neighboors;
  // With the far field the places of the whole grid are considered, and seen as far as it reaches.
  view.sightDistance = view.visibilityDistance;
  if (map.farField()) {
    view.neighboors = terrain::allTiles();
    view.sightDistance = static_cast<float>(map.reachMetres());
  }
  view.year = manager.myYear;
  view.month = manager.myMonth;
  view.day = manager.myDay;
  view.hour = manager.myHour;
  view.minute = manager.myMinute;
  context.planeGameMode = manager.isPlaneGameMode();
  context.targetNumber = manager.targetNumber;
  context.catalogue = [](int kind) { return settings::Manager::sharedInstance().coordinatePath(kind); };
}

}  // namespace app
