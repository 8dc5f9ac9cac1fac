#include "engine/PanoramaContent.h"

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "astro/Illumination.h"
#include "astro/PanoramaSky.h"
#include "astro/PlanetsPositions.h"
#include "astro/SkyCoordinates.h"
#include "info/PointInformation.h"
#include "labels/LabelOverlay.h"
#include "places/LoadingFacts.h"
#include "places/NeighborSelection.h"
#include "platform/Math.h"
#include "settings/Manager.h"
#include "terrain/ColorMap.h"
#include "terrain/DayLightSampler.h"
#include "terrain/FarField.h"
#include "terrain/MeshBuilder.h"
#include "terrain/TileGrid.h"

namespace engine {

namespace {
settings::Manager& manager() { return settings::Manager::sharedInstance(); }

places::TargetModeContext targetContext(const EngineViewController& c) {
  places::TargetModeContext context;
  context.planeGameMode = c.planeGameMode;
  context.disableGesture = c.disableGesture;
  context.targetNumber = manager().targetNumber;
  context.catalogue = [](int kind) { return settings::Manager::sharedInstance().coordinatePath(kind); };
  // The focus angle of terrain kinds: (8 + 0.1 × ⌊(nbreTarget − 2) / 3⌋)°.
  context.saveFocusFOV =
      (8.0f + 0.1f * static_cast<float>((c.opening().nbreTarget - 2) / 3)) * static_cast<float>(math::kPi / 180);
  return context;
}
}  // namespace

PanoramaContent::PanoramaContent(EngineViewController& controller) : controller_(controller) {}

PanoramaContent::~PanoramaContent() {
  // Everything here reads the height field: gone before it.
  mesh_.reset();
  colors_.reset();
  overlay_.reset();
  point_.reset();
  places_.reset();
  sky_.reset();
  illumination_.reset();
}

bool PanoramaContent::ensureSky() {
  if (sky_) return true;
  auto* map = controller_.heightMap();
  if (!map) return false;
  illumination_ = std::make_unique<astro::Illumination>(*map);
  auto& m = manager();
  sky_ = std::make_unique<astro::PanoramaSky>(
      *illumination_, astro::PanoramaSky::Settings{m.visibilityDistance, m.qualityResolution, m.isPlaneGameMode()},
      astro::StarField::Files::standard(m.coordinatePath(3)));
  sky_->setObserver(controller_.my_latitude, controller_.my_longitude, map->myAltitude());
  sky_->setTime(controller_.openingInstant());
  return true;
}

void PanoramaContent::syncPlacesView() {
  auto& view = places_->view;
  view.my_latitude = controller_.my_latitude;
  view.my_longitude = controller_.my_longitude;
  view.my_altitude = controller_.my_altitude > 0 ? controller_.my_altitude : controller_.heightMap()->myAltitude();
  view.distXPixel = controller_.distXPixel;
  view.distYPixel = controller_.distYPixel;
  view.visibilityDistance = controller_.opening().visibilityDistance;
  view.neighboors = controller_.neighboors;
  // With the far field the places of the whole grid are considered, and seen as far as it reaches.
  const auto* map = controller_.heightMap();
  view.sightDistance = view.visibilityDistance;
  if (map && map->farField()) {
    view.neighboors = terrain::allTiles();
    view.sightDistance = static_cast<float>(map->reachMetres());
  }
  view.year = controller_.year;
  view.month = controller_.month;
  view.day = controller_.day;
  view.hour = sky_ ? sky_->hour : controller_.hour;
  view.minute = sky_ ? sky_->minute : controller_.minute;
  view.yaw = controller_.yaw;
}

bool PanoramaContent::ensurePlaces() {
  if (!places_) {
    auto* map = controller_.heightMap();
    if (!map) return false;
    places::PlacesHooks hooks;
    hooks.fileError = [this] { controller_.fileError(); };
    hooks.findAltitudeAndAzimut = [this](float raH, float raM, float decD, float decM) {
      const platform::Instant when = sky_ ? sky_->instant() : controller_.openingInstant();
      float mst = astro::computeMST(when, controller_.my_longitude);
      auto p = astro::findAltitudeAndAzimut(mst, controller_.my_latitude, raH, raM, decD, decM);
      return std::pair{p.elevation, p.azimuth};
    };
    hooks.planetsPositions = [](int day, int month, int year, int hour, int minute, int second) {
      return astro::PlanetsPositions::computeWithDay(day, month, year, hour, minute, second);
    };
    places_ = std::make_unique<places::NeighborSelection>(*map, hooks);
    point_ =
        std::make_unique<info::PointInformation>(places_->queries(), controller_.distXPixel, controller_.distYPixel);
    const auto& m = manager();
    overlay_ = std::make_unique<labels::LabelOverlay>(
        *places_, *point_,
        labels::LabelMetrics::forDevice(m.environment().phoneIdiom, controller_.opening().useBigText));
    overlay_->setScreenSize(static_cast<float>(m.environment().screenWidth),
                            static_cast<float>(m.environment().screenHeight));
    overlay_->setTorchLight([this](float elevation, float latitude, float longitude) -> std::array<float, 3> {
      if (!ensureSky()) return {0, 0, 0};
      sky_->computeTorchLight(elevation, latitude, longitude, controller_.my_altitude);
      return {sky_->lightFocusX, sky_->lightFocusY, sky_->lightFocusZ};
    });
  }
  point_->distXPixel = controller_.distXPixel;
  point_->distYPixel = controller_.distYPixel;
  // The labels follow the terrain at the centre as far as the view reaches.
  const auto* map = controller_.heightMap();
  overlay_->visibilityDistance =
      map && map->farField() ? static_cast<float>(map->reachMetres()) : controller_.opening().visibilityDistance;
  overlay_->my_altitude = controller_.my_altitude;
  syncPlacesView();
  return true;
}

const places::LoadingFacts& PanoramaContent::loadingFacts() {
  if (!facts_) {
    facts_ = std::make_unique<places::LoadingFacts>();
    if (ensurePlaces()) *facts_ = places::computeLoadingFacts(*places_, targetContext(controller_));
  }
  return *facts_;
}

void PanoramaContent::fillRendererCreation(scene::RendererCreation& creation) const {
  if (!sky_) return;
  const auto& sky = sky_->sky;
  creation.stars = sky.starVertices;
  creation.starsSize = sky.starSize;
  creation.linkedStars = sky.starLinkedVertices;
  creation.linkedStarsSize = sky.linkedStarSize;
  creation.constellationImage = sky.constellationImage;
  creation.constellationImageSize = sky.constellationImageSize;
  creation.moonVertices = sky_->moonVertices;
  creation.moonImage = sky_->moonImage;
  creation.moonSizeFactor = sky_->moonRelativeSize;
}

bool PanoramaContent::skyForLighting(float lighting, scene::SkyUpdate& out) {
  if (!ensureSky()) return false;
  if (lighting >= 0) {
    sky_->lighting = std::min(lighting, 1.0f);
    sky_->getSunLight(sky_->lighting * 1440.0f);
    if (places_) syncPlacesView();
  }
  const auto& sky = *sky_;
  out.stars = sky.sky.starVertices;
  out.starsSize = sky.sky.starSize;
  out.linkedStars = sky.sky.starLinkedVertices;
  out.linkedStarsSize = sky.sky.linkedStarSize;
  out.constellationImage = sky.sky.constellationImage;
  out.constellationImageSize = sky.sky.constellationImageSize;
  out.moonVertices = sky.moonVertices;
  out.lightX = sky.lightX;
  out.lightY = sky.lightY;
  out.lightZ = sky.lightZ;
  out.luminosity = sky.luminosity;
  out.skyLuminosity = sky.skyLuminosity;
  out.lightSpecular = sky.lightSpecular;
  out.sunsetIntensity = sky.sunsetIntensity;
  out.star_alpha = sky.star_alpha;
  out.sunSetColorX = sky.sunSetColorX;
  out.sunSetColorY = sky.sunSetColorY;
  out.sunSetColorZ = sky.sunSetColorZ;
  out.lighting = sky.lighting;
  out.hour = sky.hour;
  out.minute = sky.minute;
  return true;
}

std::optional<std::string> PanoramaContent::sunStats() {
  if (!ensureSky()) return std::nullopt;
  sky_->computeIlluminationDay(controller_.my_latitude, controller_.my_longitude);
  return sky_->sunStats;
}

bool PanoramaContent::computeColorMap(int k, std::vector<uint8_t>& rgba, int& width, int& height) {
  auto* map = controller_.heightMap();
  if (!map) return false;
  if (!colors_) {
    colors_ = std::make_unique<terrain::ColorMap>(*map);
    colors_->setDayLightFactory(
        terrain::dayLightFromIllumination<astro::Illumination>(*map, controller_.openingInstant()));
  }
  colors_->computeColorMap(k, terrain::ColorSwitches::from(manager()));
  rgba = std::move(colors_->cpixels);
  colors_->cpixels.clear();
  width = colors_->widthC;
  height = colors_->heightC;
  if (k == map->texCount - 1) colors_.reset();
  return true;
}

bool PanoramaContent::meshBlock(int b, std::vector<float>& vertices, int& vertexCount, std::vector<uint32_t>& indices,
                                int& indexCount, terrain::MeshBounds& bounds) {
  auto* map = controller_.heightMap();
  if (!mesh_ || !map) return false;
  vertices = mesh_->getVertexArray(b);
  indices = mesh_->getIndexArray(b);
  vertexCount = mesh_->currentVertexMeshSize();
  indexCount = mesh_->currentIndexMeshSize();
  bounds = map->meshFrustumArray[static_cast<size_t>(b)];
  if (b == map->neighboorsImagesNumber - 1) mesh_.reset();
  return true;
}

PanoramaStages PanoramaContent::stages() {
  PanoramaStages s;
  s.getSunLight = [this](float t) {
    if (!ensureSky()) return;
    sky_->getSunLight(t);
    controller_.hour = sky_->hour;
    controller_.minute = sky_->minute;
  };
  s.findStarsPosition = [this] {
    if (ensureSky() && !sky_->findStarsPosition()) controller_.fileError();
  };
  s.fillRendererCreation = [this](scene::RendererCreation& creation) { fillRendererCreation(creation); };
  s.skyForLighting = [this](float lighting, scene::SkyUpdate& out) { return skyForLighting(lighting, out); };
  s.nearestCity = [this] { return loadingFacts().nearestCity; };
  s.userPlacesNumber = [this]() -> std::optional<int> {
    if (!ensurePlaces()) return std::nullopt;
    return loadingFacts().userPlaces;
  };
  s.upperNearestPeak = [this]() -> std::optional<std::string> {
    if (!ensurePlaces()) return std::nullopt;
    return loadingFacts().upperNearestPeak;
  };
  s.sunStats = [this] { return sunStats(); };
  s.moonPhaseInfo = [this]() -> std::optional<std::string> {
    if (!ensureSky()) return std::nullopt;
    return sky_->getMoonPhaseText();
  };
  s.computeColorMap = [this](int k, std::vector<uint8_t>& rgba, int& width, int& height) {
    return computeColorMap(k, rgba, width, height);
  };
  s.getVertexSize = [this](float distX, float distY) {
    auto* map = controller_.heightMap();
    if (!map) return;
    mesh_ = std::make_unique<terrain::MeshBuilder>(*map);
    mesh_->getVertexSizeWithPixelMeterX(distX, distY);
  };
  s.getMeshBlock = [this](int b, std::vector<float>& vertices, int& vertexCount, std::vector<uint32_t>& indices,
                          int& indexCount, terrain::MeshBounds& bounds) {
    return meshBlock(b, vertices, vertexCount, indices, indexCount, bounds);
  };
  s.prepareFarField = [this] {
    auto* map = controller_.heightMap();
    if (!map || !manager().farField) return;
    if (farField_.valid()) farField_.wait();
    map->startPlacement();  // placed here, so that the thread only reads the height field
    farField_ =
        std::async(std::launch::async, [map, summer = controller_.opening().summerTexture,
                                        stamp = terrain::farFieldStamp(), folder = terrain::farFieldCacheFolder()] {
          return terrain::prepareFarField(*map, summer, stamp, folder, true);
        });
  };
  s.buildFarField = [this](scene::PanoramaRenderer* renderer) {
    auto* map = controller_.heightMap();
    if (!map || !manager().farField) return;
    terrain::PreparedFarField far =
        farField_.valid()
            ? farField_.get()
            : terrain::prepareFarField(*map, controller_.opening().summerTexture, terrain::farFieldStamp(),
                                       terrain::farFieldCacheFolder(), renderer != nullptr);
    if (!far.heights) return;
    map->setFarField(std::move(far.heights));
    if (renderer)
      renderer->initFarField(std::move(far.blocks), std::move(far.colour), far.colourWidth, far.colourHeight,
                             static_cast<float>(map->reachMetres()));
    // What the far field's thread allocated lies in an arena of its own, which keeps the freed
    // memory (the data read, the mesh before its upload) unless told to give it back.
    malloc_trim(0);
    if (places_) ensurePlaces();
  };
  s.centreScreenDistance = [this](float yaw, float roll) {
    if (!ensurePlaces()) return -1.0f;
    point_->computeCenterScreenInformation(yaw, roll);
    return point_->findDistanceClicked();
  };
  s.selectStartPlaces = [this](int kind) {
    if (!ensurePlaces()) return;
    places_->changeTargetMode(kind, targetContext(controller_));
    places_->findNeighborsArrays(true, true, true);
  };
  return s;
}

}  // namespace engine
