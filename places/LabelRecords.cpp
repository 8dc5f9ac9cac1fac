// Label records: the places in view, paged, copied into the records the overlay draws.
#include <algorithm>

#include "places/CatalogueRecord.h"
#include "places/NeighborSelection.h"

namespace places {

namespace {
constexpr float kEmpty = 999999.0f;
}

void NeighborSelection::allocateTargets(int count) {
  const size_t n = static_cast<size_t>(std::max({mode.nbreTarget, count, 1}));
  if (target_name.size() >= n) return;
  target_name.resize(n);
  target_size.resize(n, 0);
  target_dist.resize(n, 0);
  target_angle.resize(n, 0);
  target_vert_angle.resize(n, 0);
  target_visibility.resize(n, 0);
  target_index.resize(n, 0);
  target_prominence.resize(n, kUnknownProminence);
  target_altitude.resize(n, 0);
  target_x.resize(n, kEmpty);
  target_y.resize(n, kEmpty);
}

void NeighborSelection::cleanTargets() {
  allocateTargets();
  for (int i = 0; i < mode.nbreTarget; ++i) {
    const auto s = static_cast<size_t>(i);
    target_name[s].clear();
    target_size[s] = target_dist[s] = target_angle[s] = target_vert_angle[s] = target_visibility[s] = 0;
    target_index[s] = 0;
    target_prominence[s] = kUnknownProminence;
    target_altitude[s] = 0;
  }
}

void NeighborSelection::copyEntryToRecord(int slot, int entry) {
  const auto s = static_cast<size_t>(slot), e = static_cast<size_t>(entry);
  target_name[s] = neighbor_nameArray[e];
  target_size[s] = neighbor_sizeArray[e];
  target_dist[s] = neighbor_distanceArray[e];
  target_angle[s] = neighbor_horizAngleArray[e];
  target_vert_angle[s] = neighbor_vertAngleArray[e];
  target_visibility[s] = neighbor_visibilityArray[e];
  target_index[s] = neighbor_indexArray[e];
  // Arrays set without these two (by hand) give no prominence and no height.
  target_prominence[s] = e < neighbor_prominenceArray.size() ? neighbor_prominenceArray[e] : kUnknownProminence;
  target_altitude[s] = e < neighbor_altitudeArray.size() ? neighbor_altitudeArray[e] : 0.0f;
}

void NeighborSelection::setRecordFromEntry(int slot, int entry) {
  allocateTargets(slot + 1);
  copyEntryToRecord(slot, entry);
}

void NeighborSelection::findTargetInArray(int offset) {
  allocateTargets();
  const int n = mode.nbreTarget;
  const int a = headingArrayLength;
  const int o = std::max(0, std::min(offset, a));
  const int filled = a - o;

  for (int i = 0; i < n; ++i) {
    const auto s = static_cast<size_t>(i);
    if (i < filled) {
      copyEntryToRecord(i, headingTargetIndex[static_cast<size_t>(o + i)]);
      if (hooks.getTargetScreenCoordinates) hooks.getTargetScreenCoordinates(i);
    } else {
      target_name[s].clear();
      target_size[s] = target_dist[s] = target_angle[s] = target_vert_angle[s] = target_visibility[s] = 0;
      target_index[s] = 0;
      target_prominence[s] = kUnknownProminence;
      target_altitude[s] = 0;
      target_x[s] = target_y[s] = kEmpty;
    }
  }

  // Mean x of the filled records, in integers.
  int sum = 0, count = 0;
  for (int i = 0; i < n; ++i) {
    const float x = target_x[static_cast<size_t>(i)];
    if (x != kEmpty) {
      sum = static_cast<int>(x + static_cast<float>(sum));
      ++count;
    }
  }
  const int mean = count > 0 ? sum / count : 0;

  visible_target_number = 0;
  if (view.searchMode && !view.mapOpen) {
    const size_t s = 0;
    target_name[s] = detail_name;
    target_size[s] = detail_size;
    target_dist[s] = detail_distance;
    target_angle[s] = detail_horizAngle;
    target_vert_angle[s] = detail_vertAngle;
    target_visibility[s] = detail_visibility;
    target_index[s] = detail_index;
    target_prominence[s] = kUnknownProminence;
    target_altitude[s] = detail_altitude;
    visible_target_number = 1;
    if (hooks.getTargetScreenCoordinates) hooks.getTargetScreenCoordinates(0);
  } else {
    // Overlay order: labels right of the mean x by x + y, the others by x − y.
    std::vector<int> xi(static_cast<size_t>(n)), yi(static_cast<size_t>(n));
    std::vector<float> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const auto s = static_cast<size_t>(i);
      const float x = target_x[s], y = target_y[s];
      xi[s] = static_cast<int>(x);
      yi[s] = static_cast<int>(y);
      keys[s] = x > static_cast<float>(mean) ? x + y : x - y;
    }
    const std::vector<int> order = selectionSortOrder(keys);
    for (int i = 0; i < n && i < filled; ++i) {
      const int record = order[static_cast<size_t>(i)];
      if (record >= filled) continue;  // an empty record cannot stand for a place
      copyEntryToRecord(i, headingTargetIndex[static_cast<size_t>(o + record)]);
      target_x[static_cast<size_t>(i)] = static_cast<float>(xi[static_cast<size_t>(record)]);
      target_y[static_cast<size_t>(i)] = static_cast<float>(yi[static_cast<size_t>(record)]);
      ++visible_target_number;
    }
  }
  findTargetInArrayDone = true;
}

}  // namespace places
