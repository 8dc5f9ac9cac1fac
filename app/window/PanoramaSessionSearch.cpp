// The session's share of search and the map inside a panorama: search mode on the place in focus,
// the map opened over the whole area with the observer raised, its taps turning the view, and the
// view restored when it closes.
#include <algorithm>

#include "app/window/PanoramaSession.h"
#include "engine/PanoramaContent.h"
#include "labels/LabelOverlay.h"
#include "places/NeighborSelection.h"
#include "places/PlaceKinds.h"
#include "platform/Localization.h"
#include "platform/Math.h"
#include "terrain/Distance.h"

namespace app {

namespace {
// The observer's altitude while the map is open: every place of the area is in sight from there.
constexpr float kMapAltitude = 35000;
// The map's taps enlarge the label records to this many times their count, once.
constexpr int kMapLabelFactor = 5;
}  // namespace

bool PanoramaSession::searchMode() const { return controller_ && controller_->animations().searchMode; }

pickers::PanoramaModes PanoramaSession::pickerModes(bool quiz) const {
  pickers::PanoramaModes modes;
  modes.gesturesDisabled = !controller_ || controller_->disableGesture || !started_;
  modes.quiz = quiz;
  auto* content = controller_ ? controller_->content() : nullptr;
  const int kind = content && content->places() ? content->places()->mode.targetMode : -1;
  modes.dynamicMode = controller_ && (controller_->dynamicMode || kind == places::kDynamic);
  modes.skyKind = places::isSkyKind(kind);
  return modes;
}

void PanoramaSession::bindSearch() {
  auto& h = controller_->animations().hooks;
  // Search mode back after a flight or the map: the searched place read again and shown.
  h.restoreSearchMode = [this] {
    auto* content = controller_->content();
    if (!content || !content->ensurePlaces()) return;
    auto& places = *content->places();
    places.view.searchMode = true;
    places.getInfoTargetInIndex(places.detail_index);
    places.computeSearchTarget();
    actionText_ = platform::tr("search mode");
    actionTime_ = platform::RunLoop::main().now();
  };
  h.rebuildLabelRecords = [this] {
    auto* content = controller_->content();
    if (!content || !content->places() || labelCountBeforeMap_ == 0) return;
    content->places()->mode.nbreTarget = labelCountBeforeMap_;
    content->places()->cleanTargets();
    labelCountBeforeMap_ = 0;
  };
  // A move of the observer leaves search mode.
  auto previous = h.observerMoved;
  h.observerMoved = [this, previous](float latitude, float longitude, float altitude, float x, float y) {
    if (previous) previous(latitude, longitude, altitude, x, y);
    if (searchMode()) disableSearchMode();
  };
}

std::unique_ptr<pickers::PlaceSearch> PanoramaSession::searchButtonPressed(bool quiz) {
  if (!ready() || mapOpen_ || !pickers::searchButtonActs(pickerModes(quiz))) return nullptr;
  if (searchMode()) {
    disableSearchMode();
    return nullptr;
  }
  auto* content = controller_->content();
  if (!content || !content->ensurePlaces()) return nullptr;
  auto& places = *content->places();
  const int kind = places.mode.targetMode;
  pickers::NameFolder folder(platform::Localization::shared().language());
  auto catalogue = pickers::PlaceCatalogue::load(places.mode.targetModePath, kind, folder);
  if (!catalogue) {
    controller_->fileError();
    return nullptr;
  }
  std::optional<pickers::NeighbourList> neighbours;
  if (kind == places::kStar) {
    if (places.hooks.planetsPositions) {
      const auto& v = places.view;
      catalogue->addPlanetLines(places.hooks.planetsPositions(v.day, v.month, v.year, v.hour, v.minute, 0), folder);
    }
  } else if (!places::isSkyKind(kind)) {
    controller_->yaw = control_.yaw;
    content->ensurePlaces();
    places.findNeighborsArrays(false, true, true);
    pickers::NeighbourList list;
    const auto count = static_cast<size_t>(std::max(places.arrayLength, 0));
    list.names.assign(places.neighbor_nameArray.begin(), places.neighbor_nameArray.begin() + count);
    list.indices.assign(places.neighbor_indexArray.begin(), places.neighbor_indexArray.begin() + count);
    list.distances.assign(places.neighbor_distanceArray.begin(), places.neighbor_distanceArray.begin() + count);
    neighbours = std::move(list);
  }
  auto search = std::make_unique<pickers::PlaceSearch>(std::move(*catalogue), std::move(folder),
                                                       controller_->my_latitude, controller_->my_longitude);
  if (neighbours) {
    search->setNeighbours(std::move(*neighbours));
    search->useNeighborArray = true;
  }
  search->doSearch("");
  return search;
}

void PanoramaSession::enterSearchMode(int index) {
  auto* content = controller_ ? controller_->content() : nullptr;
  if (!content || !content->ensurePlaces()) return;
  auto& places = *content->places();
  places.detail_index = index;
  places.getInfoTargetInIndex(index);
  places.computeSearchTarget();
  places.view.searchMode = true;
  auto& a = controller_->animations();
  a.searchMode = a.wasSearchMode = true;
  control_.displayTarget = true;
  actionText_ = platform::tr("search mode");
  actionTime_ = platform::RunLoop::main().now();
  layoutLabels();
}

void PanoramaSession::disableSearchMode() {
  if (!controller_) return;
  auto& a = controller_->animations();
  a.searchMode = a.wasSearchMode = false;
  if (auto* content = controller_->content(); content && content->places()) content->places()->view.searchMode = false;
  if (auto* o = overlay()) o->hideSearchArrow();
  actionText_.clear();
  reselectLabels();
}

bool PanoramaSession::openMap(bool quiz) {
  if (!ready() || mapOpen_ || !pickers::mapButtonActs(pickerModes(quiz))) return false;
  auto* content = controller_->content();
  if (!content || !content->ensurePlaces()) return false;
  auto& places = *content->places();
  pickers::NameFolder folder(platform::Localization::shared().language());
  mapCatalogue_ = pickers::PlaceCatalogue::load(places.mode.targetModePath, places.mode.targetMode, folder);
  if (!mapCatalogue_) {
    controller_->fileError();
    return false;
  }
  auto& a = controller_->animations();
  a.wasSearchMode = a.searchMode;
  control_.displayTarget = false;
  if (auto* o = overlay()) o->setNullAlphaTargets(true);
  a.altitudeBeforeMap = control_.my_altitude;
  if (a.hooks.observerAltitude) a.hooks.observerAltitude(kMapAltitude);
  mapOpen_ = true;
  places.view.mapOpen = true;
  if (a.searchMode) {
    content->ensurePlaces();
    places.computeSearchTarget();
  } else {
    reselectLabels();
  }
  rebuildMapMarkers(a.searchMode);
  return true;
}

void PanoramaSession::rebuildMapMarkers(bool onlyFirst) {
  auto& places = *controller_->content()->places();
  std::vector<pickers::LabelRecordSummary> records;
  const auto count = std::min(static_cast<size_t>(std::max(places.mode.nbreTarget, 0)), places.target_name.size());
  for (size_t i = 0; i < count; ++i)
    records.push_back({places.target_name[i], places.target_index[i], places.target_visibility[i]});
  mapMarkers_ = pickers::panoramaMapMarkers({controller_->my_init_latitude, controller_->my_init_longitude},
                                            {controller_->my_latitude, controller_->my_longitude}, records, onlyFirst,
                                            [this](int index) -> std::optional<std::pair<double, double>> {
                                              const auto* entry =
                                                  mapCatalogue_ ? mapCatalogue_->entryForIndex(index) : nullptr;
                                              if (!entry) return std::nullopt;
                                              return std::pair<double, double>{entry->latitude, entry->longitude};
                                            });
}

void PanoramaSession::mapTapped(double latitude, double longitude) {
  if (!mapOpen_) return;
  auto& a = controller_->animations();
  if (controller_->dynamicMode || a.myPositionMode) return;
  auto* content = controller_->content();
  auto* map = controller_->heightMap();
  if (!content || !content->places() || !map) return;
  auto& places = *content->places();
  const float lat = static_cast<float>(latitude), lon = static_cast<float>(longitude);
  const float* offset = map->returnPixelValue(lat, lon, controller_->distXPixel, controller_->distYPixel);
  const float yaw = pickers::headingTowards(offset[0], offset[1]);
  look(yaw, control_.roll - math::kHalfPiF);
  controller_->yaw = yaw;
  if (labelCountBeforeMap_ == 0) {
    labelCountBeforeMap_ = places.mode.nbreTarget;
    places.mode.nbreTarget *= kMapLabelFactor;
    places.allocateTargets();
  }
  const float distance = terrain::findDistFrom2Points(controller_->my_latitude, controller_->my_longitude, lat, lon);
  places.view.yaw = yaw;
  places.view.focusFOV = pickers::mapFocusFov(distance, controller_->opening().visibilityDistance,
                                              places.mode.defaultFocusFOV, places.mode.targetMode);
  places.findheadingTarget(yaw);
  std::vector<float> distances;
  for (int j = 0; j < places.headingArrayLength; ++j)
    distances.push_back(
        places.neighbor_distanceArray[static_cast<size_t>(places.headingTargetIndex[static_cast<size_t>(j)])]);
  places.view.mapOpen = true;
  places.findTargetInArray(pickers::mapLabelOffset(distances, distance, places.mode.nbreTarget));
  rebuildMapMarkers(false);
}

void PanoramaSession::closeMap() {
  if (!mapOpen_) return;
  mapOpen_ = false;
  mapMarkers_.clear();
  mapCatalogue_.reset();
  if (!controller_ || controller_->ended()) return;  // the panorama ended under the map
  auto& a = controller_->animations();
  if (auto* content = controller_->content(); content && content->places()) content->places()->view.mapOpen = false;
  a.restoreDefaultAfterMap();
  control_.displayTarget = !a.target360ViewMode;
}

void PanoramaSession::mapMarkerChosen(int index) {
  if (!mapOpen_ || index < 0) return;
  closeMap();
  enterSearchMode(index);
}

void PanoramaSession::searchState(nlohmann::ordered_json& j) const {
  nlohmann::ordered_json s;
  s["mode"] = searchMode();
  s["map_open"] = mapOpen_;
  auto* content = controller_ ? controller_->content() : nullptr;
  const auto* places = content ? content->places() : nullptr;
  if (places && !places->target_name.empty()) {
    s["record0"] = {{"name", places->target_name[0]},
                    {"index", places->target_index[0]},
                    {"azimuth_deg", places->target_angle[0] / math::kRadiansPerDegreeF},
                    {"visibility", places->target_visibility[0]}};
  }
  if (const auto* o = content ? content->overlay() : nullptr)
    s["arrow"] = {{"visible", o->searchArrow().visible},
                  {"angle_deg", o->searchArrow().angle / math::kRadiansPerDegreeF}};
  j["search"] = s;
}

}  // namespace app
