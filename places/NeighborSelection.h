#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "places/TargetModeState.h"
#include "terrain/HeightMap.h"
#include "terrain/TerrainQueries.h"

namespace places {

struct SkyRecord;

// The panorama's values the selection reads. The controller keeps them current (they mirror its
// own fields of the same names); `defineTargetPosition` updates the position fields itself.
struct PlacesView {
  float my_latitude = 0, my_longitude = 0;
  float my_altitude = 0;  // eye altitude, metres
  float distXPixel = 37.7323f, distYPixel = 37.7323f;
  float visibilityDistance = 0;
  // How far the lines of sight reach over the ground: the visibility distance, or the far field's
  // reach when it is loaded.
  float sightDistance = 0;
  // The tiles whose places are considered (column, row); (−1, −1) outside the grid.
  std::vector<std::pair<int, int>> neighboors;
  int year = 2000, month = 1, day = 1, hour = 12, minute = 0;
  float yaw = 0;       // radians clockwise from north
  float focusFOV = 0;  // half-angle of the places in view, radians
  bool searchMode = false;
  bool mapOpen = false;  // the map screen is shown
};

// Services of other subsystems; each may be empty.
struct PlacesHooks {
  // A catalogue could not be opened (after the message on the standard error stream).
  std::function<void()> fileError;
  // Sets target_x[slot], target_y[slot] of the label record (the overlay's projection).
  std::function<void(int slot)> getTargetScreenCoordinates;
  // Equatorial to horizontal for the panorama's time and observer: elevation and azimuth in degrees.
  std::function<std::pair<float, float>(float raHours, float raMinutes, float decDegrees, float decMinutes)>
      findAltitudeAndAzimut;
  // The planet lines (sky-record layout) for a civil date and time.
  std::function<std::vector<std::string>(int day, int month, int year, int hour, int minute, int second)>
      planetsPositions;
};

// Result of moving the observer to the place in focus; the controller moves the renderer's
// camera (glOriginX += east, glOriginY −= north; setAltitude:, setX:, setZ:), re-enables the
// animations and leaves search mode when `leftSearchMode`.
struct TargetMove {
  float newAltitude = 0;
  float east = 0, north = 0;  // metres from the old position
  float elevationHandle = 0;  // 1 − newAltitude / 15000
  bool leftSearchMode = false;
};

// Selection of the places of the current kind around the observer: the neighbour arrays (every
// place of the catalogue in a loaded tile, with distance, azimuth, elevation angle, visibility,
// sorted), the places in view, the label records and the place in focus. UI-free; owned by the
// panorama controller for the panorama's life.
class NeighborSelection {
 public:
  NeighborSelection(terrain::HeightMap& heightMap, PlacesHooks hooks = {});

  PlacesView view;
  TargetModeState mode;
  PlacesHooks hooks;

  void changeTargetMode(int kind, const TargetModeContext& context);

  // ---- neighbour arrays ---------------------------------------------------------------------
  void findNeighborsArrays(bool withHeading, bool sorting, bool visibility);
  void findVisibilityArray();
  void findStarVisibilityArray();
  void findheadingTarget(float yaw);

  int neighboorArraySize = 0;
  int arrayLength = 0, currentNeighborsNumber = 0;
  std::vector<std::string> neighbor_nameArray;
  std::vector<float> neighbor_sizeArray, neighbor_distanceArray, neighbor_horizAngleArray, neighbor_vertAngleArray,
      neighbor_visibilityArray;
  // The catalogue's prominence (kUnknownProminence without one) and the terrain's height at the
  // place, metres (0 for the sky kinds).
  std::vector<float> neighbor_prominenceArray, neighbor_altitudeArray;
  std::vector<int> neighbor_indexArray;
  std::vector<char> neighbor_gamePossibleArray;
  std::vector<int> headingTargetIndex;
  int headingArrayLength = 0;

  // ---- label records ------------------------------------------------------------------------
  void findTargetInArray(int offset);
  void cleanTargets();
  // Label records for `nbreTarget` (from the kind state), or for `count` when more; called by the
  // constructor and after a kind change, keeps existing records.
  void allocateTargets(int count = 0);
  // Record `slot` becomes a copy of neighbour entry `entry` (a layout that labels more places
  // than the fan fills its records so).
  void setRecordFromEntry(int slot, int entry);

  std::vector<std::string> target_name;
  std::vector<float> target_size, target_dist, target_angle, target_vert_angle, target_visibility, target_x, target_y;
  std::vector<float> target_prominence, target_altitude;
  std::vector<int> target_index;
  int visible_target_number = 0;
  bool findTargetInArrayDone = false;

  // ---- one place ----------------------------------------------------------------------------
  std::string findUpperTargetNeighboor();
  void getInfoTargetInIndex(int index);
  void computeSearchTarget();
  TargetMove defineTargetPosition();

  std::string detail_name, detail_description;
  float detail_latitude = 0, detail_longitude = 0, detail_altitude = 0, detail_size = 0, detail_distance = 0,
        detail_horizAngle = 0, detail_vertAngle = 0, detail_visibility = 0;
  int detail_index = 0;
  double detail_ra_h = 0, detail_ra_m = 0, detail_dec_h = 0, detail_dec_m = 0, detail_appa = 0;

  terrain::HeightMap& heightMap() { return map_; }
  terrain::TerrainQueries& queries() { return queries_; }

 private:
  struct Geometry {
    float distance, azimuth, vertAngle;
  };
  // Distance, azimuth and elevation angle (+ π/2) of a terrain position at `height` metres seen
  // from the observer's eye.
  Geometry terrainGeometry(float latitude, float longitude, float height) const;
  void catalogueError();
  void notACatalogue(const std::string& path, const std::string& why);
  void loadDetail(const std::string& record, int index);
  void loadPlanetDetail(int index);
  std::vector<std::string> planetLines();
  // The number of entries the catalogue at `path` gives the loaded tiles (the planets' places
  // included for the sky), or nothing when it cannot be read or is no catalogue (both reported).
  std::optional<int> catalogueCapacity(const std::string& path, const std::vector<char>& loaded);
  // The arrays emptied, with room for `capacity` entries.
  void clearArrays(int capacity);
  // The arrays made afresh with room for `capacity` entries and filled with the catalogue's entries
  // on the loaded tiles (the planets after the stars); false, arrays kept, when the file cannot be
  // opened (reported).
  bool readEntries(const std::string& path, const std::vector<char>& loaded, int capacity);
  void addSkyEntry(const SkyRecord& record, int index);
  void addPlaceEntry(std::string name, float latitude, float longitude, float size, int index, float prominence);
  // Ground height, distance, azimuth and elevation angle of every terrain entry.
  void placeTerrainEntries();
  // Every array in the order of the key (elevation for the sky, distance otherwise), ties kept.
  void sortEntries(bool sky);
  void copyEntryToRecord(int slot, int entry);

  terrain::HeightMap& map_;
  terrain::TerrainQueries queries_;
  // Positions of the entries, only while the arrays are built.
  std::vector<float> neighbor_latitudeArray, neighbor_longitudeArray;
};

// Order of the stable selection sort with its sentinel: keys K[0 … g − 1] and K[g] = 9999999;
// returns the g + 1 picks (ascending by key, lowest index first among equal keys; the sentinel g
// last). A NaN key is ordered just before the sentinel.
std::vector<int> selectionSortOrder(const std::vector<float>& keys);
// The same order in O(n log n), for the neighbour arrays: a catalogue's thousands of places in a
// large block would make the quadratic selection the slowest step of a rebuild.
std::vector<int> stableKeyOrder(const std::vector<float>& keys);

}  // namespace places
