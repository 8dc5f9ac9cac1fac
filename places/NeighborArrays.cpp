// The neighbour arrays: two-pass catalogue read, geometry, visibility, sorting, places in view.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <thread>
#include <tuple>

#include "astro/StarVisibility.h"
#include "places/CatalogueRecord.h"
#include "places/NeighborSelection.h"
#include "places/PlaceKinds.h"
#include "terrain/Distance.h"
#include "terrain/TileGrid.h"

namespace places {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kSentinel = 9999999.0f;
constexpr int kPlanetReserve = 8;
constexpr double kDegrees = kPi / 180.0;

// Loaded tiles as a lookup by tile number.
std::vector<char> loadedTiles(const std::vector<std::pair<int, int>>& tiles) {
  std::vector<char> loaded(static_cast<size_t>(terrain::kColumns * terrain::kRows + 1), 0);
  for (auto [x, y] : tiles) {
    if (x < 1 || x > terrain::kColumns || y < 1 || y > terrain::kRows) continue;
    loaded[static_cast<size_t>(x + (y - 1) * terrain::kColumns)] = 1;
  }
  return loaded;
}

bool isLoaded(const std::vector<char>& loaded, int tile) {
  return tile >= 0 && static_cast<size_t>(tile) < loaded.size() && loaded[static_cast<size_t>(tile)];
}

template <typename T>
void permute(std::vector<T>& values, const std::vector<int>& order, int count) {
  std::vector<T> sorted(values.size());
  for (int j = 0; j < count; ++j) sorted[static_cast<size_t>(j)] = std::move(values[static_cast<size_t>(order[j])]);
  values = std::move(sorted);
}

}  // namespace

NeighborSelection::NeighborSelection(terrain::HeightMap& heightMap, PlacesHooks h)
    : hooks(std::move(h)), map_(heightMap), queries_(heightMap) {
  allocateTargets();
}

void NeighborSelection::changeTargetMode(int kind, const TargetModeContext& context) {
  mode.changeTargetMode(kind, context);
  allocateTargets();
  cleanTargets();
}

void NeighborSelection::catalogueError() {
  reportCatalogueOpenError();
  if (hooks.fileError) hooks.fileError();
}

// A file that is no catalogue is named with what is wrong, and reported like one that cannot be
// opened: no place is taken from it.
void NeighborSelection::notACatalogue(const std::string& path, const std::string& why) {
  std::fprintf(stderr, "error: the place catalogue %s is not a catalogue: %s\n", path.c_str(), why.c_str());
  if (hooks.fileError) hooks.fileError();
}

std::vector<std::string> NeighborSelection::planetLines() {
  if (!hooks.planetsPositions) return {};
  return hooks.planetsPositions(view.day, view.month, view.year, view.hour, view.minute, 0);
}

NeighborSelection::Geometry NeighborSelection::terrainGeometry(float latitude, float longitude, float height) const {
  // Seen from the eye on the curved earth, through the air: the true azimuth, the elevation with
  // the earth's curvature and refraction, and the distance along the ellipsoid.
  const terrain::LocalFrame frame(view.my_latitude, view.my_longitude, map_.startFrame().refraction());
  const terrain::Sight sight = frame.sight(latitude, longitude, height, view.my_altitude);
  Geometry g{};
  g.distance = static_cast<float>(sight.distance);
  g.azimuth = static_cast<float>(sight.azimuth);
  g.vertAngle = static_cast<float>(sight.elevation + kPi / 2);
  return g;
}

void NeighborSelection::findNeighborsArrays(bool withHeading, bool sorting, bool visibility) {
  const std::string path = mode.targetModePath;
  if (path.empty()) return;
  map_.setMyAltitude(view.my_altitude);
  const bool sky = isSkyKind(mode.targetMode);
  const auto loaded = loadedTiles(view.neighboors);

  // First pass: the capacity, and the file is a catalogue (else the arrays are kept as they are).
  const std::optional<int> capacity = catalogueCapacity(path, loaded);
  if (!capacity) return;
  // Second pass: the entries.
  neighboorArraySize = *capacity;
  if (!readEntries(path, loaded, *capacity)) return;

  const int g = static_cast<int>(neighbor_nameArray.size());
  arrayLength = currentNeighborsNumber = g;
  neighbor_visibilityArray.assign(static_cast<size_t>(g), 0.0f);
  neighbor_gamePossibleArray.assign(static_cast<size_t>(g), 0);
  neighbor_altitudeArray.assign(static_cast<size_t>(g), 0.0f);
  if (withHeading) {
    headingTargetIndex.assign(static_cast<size_t>(g), 0);
    headingArrayLength = 0;
  }

  if (sky) {
    findStarVisibilityArray();
  } else {
    placeTerrainEntries();
    if (visibility) findVisibilityArray();
  }

  neighbor_latitudeArray.clear();
  neighbor_latitudeArray.shrink_to_fit();
  neighbor_longitudeArray.clear();
  neighbor_longitudeArray.shrink_to_fit();

  if (sorting) sortEntries(sky);
  if (withHeading) findheadingTarget(view.yaw);
}

std::optional<int> NeighborSelection::catalogueCapacity(const std::string& path, const std::vector<char>& loaded) {
  const bool sky = isSkyKind(mode.targetMode);
  CatalogueFile file(path);
  if (!file.isOpen()) {
    catalogueError();
    return std::nullopt;
  }
  const RecordShape shape = sky ? RecordShape::Sky : RecordShape::Place;
  int capacity = 0;
  std::string record;
  while (file.next(record)) {
    if (file.startsLine())
      if (auto why = recordShapeError(record, shape)) {
        notACatalogue(path, "line " + std::to_string(file.line()) + ": " + *why);
        return std::nullopt;
      }
    if (sky || isLoaded(loaded, recordTile(record))) ++capacity;
  }
  if (auto why = file.error()) {
    notACatalogue(path, *why);
    return std::nullopt;
  }
  return sky ? capacity + kPlanetReserve : capacity;
}

void NeighborSelection::clearArrays(int capacity) {
  auto fresh = [capacity](auto& array) {
    array.clear();
    array.shrink_to_fit();
    array.reserve(static_cast<size_t>(capacity));
  };
  fresh(neighbor_nameArray);
  fresh(neighbor_latitudeArray);
  fresh(neighbor_longitudeArray);
  fresh(neighbor_sizeArray);
  fresh(neighbor_distanceArray);
  fresh(neighbor_horizAngleArray);
  fresh(neighbor_vertAngleArray);
  fresh(neighbor_visibilityArray);
  fresh(neighbor_indexArray);
  fresh(neighbor_prominenceArray);
}

bool NeighborSelection::readEntries(const std::string& path, const std::vector<char>& loaded, int capacity) {
  const int kind = mode.targetMode;
  const bool sky = isSkyKind(kind);
  CatalogueFile file(path);
  if (!file.isOpen()) {
    catalogueError();
    return false;
  }
  clearArrays(capacity);
  std::string record;
  int line = 0;
  while (file.next(record)) {
    ++line;
    if (sky) {
      addSkyEntry(parseSkyRecord(record), line);
    } else if (isLoaded(loaded, recordTile(record))) {
      if (kind == kUser) {
        UserPlaceRecord r = parseUserPlaceRecord(record);
        addPlaceEntry(std::move(r.name), r.latitude, r.longitude, 0, line, kUnknownProminence);
      } else {
        PlaceRecord r = parsePlaceRecord(record);
        addPlaceEntry(std::move(r.name), r.latitude, r.longitude, r.size, line, r.prominence);
      }
    }
  }
  if (kind == kStar) {
    int planet = 0;
    for (const auto& text : planetLines()) addSkyEntry(parseSkyRecord(text), -(++planet));
  }
  return true;
}

void NeighborSelection::addSkyEntry(const SkyRecord& r, int index) {
  float elevation = 0, azimuth = 0;
  if (hooks.findAltitudeAndAzimut)
    std::tie(elevation, azimuth) =
        hooks.findAltitudeAndAzimut(static_cast<float>(r.raHours), static_cast<float>(r.raMinutes),
                                    static_cast<float>(r.decDegrees), static_cast<float>(r.decMinutes));
  neighbor_nameArray.push_back(r.name);
  neighbor_latitudeArray.push_back(0);
  neighbor_longitudeArray.push_back(0);
  neighbor_vertAngleArray.push_back(static_cast<float>((elevation + 90.0) * kDegrees));
  neighbor_horizAngleArray.push_back(static_cast<float>(azimuth * kDegrees));
  neighbor_indexArray.push_back(index);
  neighbor_distanceArray.push_back(static_cast<float>(r.distance));
  neighbor_sizeArray.push_back(0);
  neighbor_prominenceArray.push_back(kUnknownProminence);
}

void NeighborSelection::addPlaceEntry(std::string name, float latitude, float longitude, float size, int index,
                                      float prominence) {
  neighbor_prominenceArray.push_back(prominence);
  neighbor_nameArray.push_back(std::move(name));
  neighbor_latitudeArray.push_back(latitude);
  neighbor_longitudeArray.push_back(longitude);
  neighbor_sizeArray.push_back(size);
  neighbor_indexArray.push_back(index);
}

void NeighborSelection::placeTerrainEntries() {
  const size_t g = neighbor_nameArray.size();
  neighbor_distanceArray.resize(g);
  neighbor_horizAngleArray.resize(g);
  neighbor_vertAngleArray.resize(g);
  for (size_t i = 0; i < g; ++i) {
    const float lat = neighbor_latitudeArray[i];
    const float lon = neighbor_longitudeArray[i];
    const float ground = map_.returnElevation(lat, lon);
    neighbor_altitudeArray[i] = ground;
    const Geometry geometry = terrainGeometry(lat, lon, ground + mode.addedTargetAltitude);
    neighbor_distanceArray[i] = geometry.distance;
    neighbor_horizAngleArray[i] = geometry.azimuth;
    neighbor_vertAngleArray[i] = geometry.vertAngle;
  }
}

void NeighborSelection::sortEntries(bool sky) {
  const int g = static_cast<int>(neighbor_nameArray.size());
  const std::vector<float>& keys = sky ? neighbor_vertAngleArray : neighbor_distanceArray;
  std::vector<int> order = stableKeyOrder(keys);
  permute(neighbor_nameArray, order, g);
  permute(neighbor_horizAngleArray, order, g);
  permute(neighbor_vertAngleArray, order, g);
  permute(neighbor_sizeArray, order, g);
  permute(neighbor_distanceArray, order, g);
  permute(neighbor_visibilityArray, order, g);
  permute(neighbor_indexArray, order, g);
  permute(neighbor_prominenceArray, order, g);
  permute(neighbor_altitudeArray, order, g);
}

void NeighborSelection::findVisibilityArray() {
  const size_t count = std::min(neighbor_latitudeArray.size(), neighbor_distanceArray.size());
  neighbor_visibilityArray.resize(neighbor_distanceArray.size(), 0.0f);
  const float reach = std::max(view.visibilityDistance, view.sightDistance);
  // The frames are placed before the lines of sight share them.
  map_.placement();
  auto work = [&](size_t begin, size_t end) {
    terrain::TerrainQueries queries(map_);
    for (size_t i = begin; i < end; ++i)
      neighbor_visibilityArray[i] =
          neighbor_distanceArray[i] < reach
              ? queries.computeVisibilityWithTargetLat(neighbor_latitudeArray[i], neighbor_longitudeArray[i],
                                                       mode.addedMyAltitude, mode.addedTargetAltitude)
              : 0.0f;
  };
  // Two threads over many places (every place of the far field); the lines of sight only read.
  if (count < 256) return work(0, count);
  std::thread second(work, count / 2, count);
  work(0, count / 2);
  second.join();
}

void NeighborSelection::findStarVisibilityArray() {
  neighbor_visibilityArray.resize(static_cast<size_t>(arrayLength), 0.0f);
  astro::findStarVisibilityArray(queries_, neighbor_vertAngleArray.data(), neighbor_horizAngleArray.data(), arrayLength,
                                 view.distXPixel, view.distYPixel, neighbor_visibilityArray.data());
}

void NeighborSelection::findheadingTarget(float yaw) {
  if (headingTargetIndex.size() < static_cast<size_t>(arrayLength))
    headingTargetIndex.resize(static_cast<size_t>(arrayLength));
  int count = 0;
  for (int j = 0; j < arrayLength; ++j) {
    float delta = std::fabs(neighbor_horizAngleArray[static_cast<size_t>(j)] - yaw);
    if (delta > static_cast<float>(kPi)) delta = static_cast<float>(2 * kPi) - delta;
    if (delta < view.focusFOV && neighbor_visibilityArray[static_cast<size_t>(j)] != 0)
      headingTargetIndex[static_cast<size_t>(count++)] = j;
  }
  headingArrayLength = count;
}

std::vector<int> selectionSortOrder(const std::vector<float>& keys) {
  const size_t g = keys.size();
  std::vector<float> k(keys);
  for (auto& v : k)
    if (std::isnan(v)) v = kSentinel - 1;
  k.push_back(kSentinel);
  std::vector<int> order;
  order.reserve(g + 1);
  float last = -kSentinel;
  for (size_t j = 0; j <= g; ++j) {
    size_t best = g + 1;
    for (size_t i = 0; i <= g; ++i)
      if (k[i] >= last && (best > g || k[i] < k[best])) best = i;
    if (best > g) break;  // cannot happen: the sentinel stays eligible until picked last
    order.push_back(static_cast<int>(best));
    last = k[best];
    k[best] = last - 10;
  }
  return order;
}

std::vector<int> stableKeyOrder(const std::vector<float>& keys) {
  const size_t g = keys.size();
  std::vector<float> k(keys);
  for (auto& v : k)
    if (std::isnan(v)) v = kSentinel - 1;
  k.push_back(kSentinel);
  std::vector<int> order(g + 1);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&k](int a, int b) { return k[static_cast<size_t>(a)] < k[static_cast<size_t>(b)]; });
  return order;
}

}  // namespace places
