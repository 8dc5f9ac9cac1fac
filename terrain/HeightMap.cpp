#include "terrain/HeightMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <thread>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "settings/Manager.h"
#include "terrain/TileGrid.h"

namespace terrain {

HeightMapSettings HeightMapSettings::from(const settings::Manager& m) {
  HeightMapSettings s;
  s.neighboorsImagesNumber = m.neighboorsImagesNumber;
  s.visibilityDistance = m.visibilityDistance;
  s.isSummer = m.summerTexture;
  s.useLight = m.useLight;
  s.texSize = m.texSize;
  s.texCount = m.texCount;
  s.planeGameMode = m.isPlaneGameMode();
  s.refraction = m.refraction;
  return s;
}

std::string HeightMap::tileFileName(std::pair<int, int> tile, const std::string& kind) {
  std::string base = tileImageBaseName(tile, kind);
  if (platform::Resources::exists(base + ".png")) return base + ".png";
  return base + ".jpg";
}

HeightMap::HeightMap(int meshSize, const HeightMapSettings& s)
    : settings(s),
      neighboorsImagesNumber(meshSize),
      side(static_cast<int>(std::lround(std::sqrt(static_cast<double>(std::max(meshSize, 1)))))),
      visibilityDistance(s.visibilityDistance),
      isSummer(s.isSummer),
      useLight(s.useLight),
      texSize(s.texSize),
      texCount(s.texCount) {
  std::string zero = tileFileName({-1, -1}, "h");
  auto path = platform::Resources::find(zero);
  auto fail = [&](std::string message) {
    error_ = platform::Error{std::move(message)};
    width = height = 0;
    hpixels.clear();
    meshFrustumArray.assign(static_cast<size_t>(std::max(meshSize, 0)), MeshBounds{});
    arrayMeshSize.assign(static_cast<size_t>(std::max(meshSize, 0)), 0);
  };
  if (!path) {
    fail("missing terrain tile " + zero);
    return;
  }
  std::string why;
  auto size = platform::imageFileSize(*path, &why);
  if (!size) {
    fail("terrain tile " + path->string() + " cannot be read: " + why);
    return;
  }
  if (auto refusal = tileSize().refusal(size->first, size->second)) {
    fail("terrain tile " + path->string() + " " + *refusal);
    return;
  }
  width0 = kTileWidth;
  height0 = kTileHeight;
  uint64_t blockWidth = 0, blockHeight = 0, pixels = 0;
  if (__builtin_mul_overflow(static_cast<uint64_t>(side), uint64_t{width0}, &blockWidth) ||
      __builtin_mul_overflow(static_cast<uint64_t>(side), uint64_t{height0}, &blockHeight) ||
      __builtin_mul_overflow(blockWidth, blockHeight, &pixels) || blockWidth > UINT32_MAX || blockHeight > UINT32_MAX) {
    fail("a block of " + std::to_string(meshSize) + " terrain tiles is too large");
    return;
  }
  width = static_cast<unsigned>(blockWidth);
  height = static_cast<unsigned>(blockHeight);
  try {
    hpixels.assign(pixels, 0.0f);
    meshFrustumArray.assign(static_cast<size_t>(std::max(meshSize, 0)), MeshBounds{});
    arrayMeshSize.assign(static_cast<size_t>(std::max(meshSize, 0)), 0);
  } catch (const std::bad_alloc&) {
    fail("not enough memory for the terrain of " + std::to_string(meshSize) + " tiles");
  } catch (const std::length_error&) {
    fail("not enough memory for the terrain of " + std::to_string(meshSize) + " tiles");
  }
}

platform::ImageSizeLimit HeightMap::tileSize() { return platform::ImageSizeLimit::exactly(kTileWidth, kTileHeight); }

HeightMap::~HeightMap() { platform::log("--> dealloc HeightMap"); }

void HeightMap::report(const std::string& stage, float percent) {
  if (delegate_) delegate_->heightMapLoadingStatus(stage, percent);
}

void HeightMap::decodeTiles(const std::vector<std::string>& names, std::vector<std::shared_ptr<platform::Image>>& out) {
  out.assign(names.size(), nullptr);
  std::vector<std::string> errors(names.size());
  auto work = [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      auto path = platform::Resources::find(names[i]);
      if (!path) continue;
      try {
        if (auto image = platform::decodeImageFile(*path, platform::PixelFormat::RGBA, tileSize(), &errors[i]))
          out[i] = std::make_shared<platform::Image>(std::move(*image));
      } catch (const std::bad_alloc&) {
        errors[i] = "not enough memory to decode it";
      }
    }
  };
  size_t half = names.size() / 2;
  std::thread second(work, half, names.size());
  work(0, half);
  second.join();
  for (size_t i = 0; i < names.size(); ++i) {
    if (out[i]) continue;
    if (errors[i].empty())
      platform::warn("terrain tile %s missing: read as sea level", names[i].c_str());
    else
      platform::warn("terrain tile %s %s: read as sea level", names[i].c_str(), errors[i].c_str());
  }
}

template <typename Store>
void HeightMap::assemble(const std::vector<std::shared_ptr<platform::Image>>& tiles, Store store) const {
  static const uint8_t zeros[8] = {0};
  for (unsigned py = 0; py < height; ++py) {
    unsigned tileRow = py / height0;
    unsigned y = py % height0;
    for (unsigned px = 0; px < width; ++px) {
      unsigned tileColumn = px / width0;
      size_t entry = static_cast<size_t>(side) * tileColumn + (side - 1 - tileRow);
      const platform::Image* tile = entry < tiles.size() ? tiles[entry].get() : nullptr;
      unsigned x = px % width0;
      if (tile && x < static_cast<unsigned>(tile->width) && y < static_cast<unsigned>(tile->height))
        store(px, py, tile->pixel(static_cast<int>(x), static_cast<int>(y)));
      else
        store(px, py, zeros);
    }
  }
}

void HeightMap::computeHeightMap(float latitude, float longitude, const std::vector<std::pair<int, int>>& tiles) {
  if (error_) return;
  myLatitude = latitude;
  myLongitude = longitude;
  neighboors = tiles;
  platform::log("lat:%f long:%f", latitude, longitude);
  platform::log("buildHeightMap");
  report("Build elevations", 0.1f);

  std::vector<std::string> names;
  names.reserve(tiles.size());
  for (const auto& tile : tiles) names.push_back(tileFileName(tile, "h"));

  decodeTiles(names, dataHImageArray);
  hbytesPerPixels = 4;
  hbytesPerRow = hbytesPerPixels * width;
  assemble(dataHImageArray, [&](unsigned px, unsigned py, const uint8_t* p) {
    hpixels[static_cast<size_t>(py) * width + px] = static_cast<float>((p[1] * 256 + p[2]) / 65535.0);
  });
  dataHImageArray.clear();

  mapHeight = 2.05f;
  mapWidth = 4.6f;
  auto centre = tiles.empty() ? std::pair{-1, -1} : tiles[tiles.size() / 2];
  int n = side / 2;
  stepHeight = static_cast<float>(height0) * 28.0f / 2.05f;
  stepWidth = static_cast<float>(width0) * 44.0f / 4.6f;
  xOffset = static_cast<float>(static_cast<int>(width0) * (centre.first - n - 1));
  yOffset = static_cast<float>(static_cast<int>(height0) * (28 - centre.second - n));
  auto [x, y] = blockCoordinates(latitude, longitude);
  myXCoord = myInitXCoord = x;
  myYCoord = myInitYCoord = y;
  placeOnEarth();

  trueAltitude_ = bilinearInterpolationHeightWithX(myXCoord, myYCoord) * kHeightScale;
  addedAltitudeViewElevation_ = 5;
  if (settings.planeGameMode) trueAltitude_ += 20;
  myAltitude_ = trueAltitude_ + addedAltitudeViewElevation_;
}

void HeightMap::computeNormalMap() {
  platform::log("buildNormalMap");
  report("Build normals", 0.5f);
  nbytesPerPixels = 4;
  nbytesPerRow = nbytesPerPixels * width;
  npixels.assign(static_cast<size_t>(nbytesPerRow) * height, 0);
  if (!useLight) return;
  std::vector<std::string> names;
  for (const auto& tile : neighboors) names.push_back(tileFileName(tile, "n"));
  decodeTiles(names, dataNImageArray);
  assemble(dataNImageArray, [&](unsigned px, unsigned py, const uint8_t* p) {
    std::copy(p, p + 4, &npixels[static_cast<size_t>(py) * nbytesPerRow + px * 4]);
  });
  for (auto& image : dataNImageArray) image.reset();
}

void HeightMap::releaseHeightMapImages() {
  dataHImageArray.clear();
  dataHImageArray.shrink_to_fit();
  dataNImageArray.clear();
  dataNImageArray.shrink_to_fit();
  dataCImageArray.clear();
  dataCImageArray.shrink_to_fit();
  npixels.clear();
  npixels.shrink_to_fit();
}

float HeightMap::bilinearInterpolationHeightWithX(float x, float y) const {
  if (width == 0 || height == 0) return 0;
  // The covered area's south and east edges lie one pixel beyond the grid's last samples: between
  // them and a missing tile's sea level the ground is the edge sample's, not a cliff down to zero
  // (the edge included, with a hundredth of a pixel for a position's rounding in single precision).
  constexpr float kEdgeBand = 1.01f;
  const float lastX = static_cast<float>(kGridWidthPixels - 1) - xOffset;
  const float lastY = static_cast<float>(kGridHeightPixels - 1) - yOffset;
  if (x > lastX && x < lastX + kEdgeBand) x = lastX;
  if (y > lastY && y < lastY + kEdgeBand) y = lastY;
  long r0 = std::clamp<long>(static_cast<long>(std::floor(y)), 0, static_cast<long>(height) - 1);
  long c0 = std::clamp<long>(static_cast<long>(std::floor(x)), 0, static_cast<long>(width) - 1);
  long r1 = std::min<long>(r0 + 1, static_cast<long>(height) - 1);
  long c1 = std::min<long>(c0 + 1, static_cast<long>(width) - 1);
  double fx = static_cast<double>(x) - c0;
  double fy = static_cast<double>(y) - r0;
  double h00 = hpixels[r0 * width + c0], h01 = hpixels[r0 * width + c1];
  double h10 = hpixels[r1 * width + c0], h11 = hpixels[r1 * width + c1];
  return static_cast<float>(h00 + (h01 - h00) * fx + (h10 - h00) * fy + (h00 - h01 - h10 + h11) * fx * fy);
}

std::pair<float, float> HeightMap::blockCoordinates(float latitude, float longitude) const {
  double x = (static_cast<double>(longitude) - kWestEdge) * stepWidth - xOffset;
  double y = (kNorthEdge - static_cast<double>(latitude)) * stepHeight - yOffset;
  return {static_cast<float>(x), static_cast<float>(y)};
}

std::pair<float, float> HeightMap::latLongOfBlock(float x, float y) const {
  float latitude = static_cast<float>(kNorthEdge - static_cast<double>((y + yOffset) / stepHeight));
  float longitude = static_cast<float>(static_cast<double>((x + xOffset) / stepWidth) + kWestEdge);
  return {latitude, longitude};
}

float HeightMap::returnElevation(float latitude, float longitude) const {
  // The far field's heights beyond the block, where there is one.
  const PixelGrid grid = pixelGrid();
  return groundAt(grid.x(longitude), grid.y(latitude));
}

const float* HeightMap::returnPixelValue(float latitude, float longitude, float mx, float my) {
  if (placement().empty()) {
    auto [x, y] = blockCoordinates(latitude, longitude);
    xyValue[0] = (x - myXCoord) * mx;
    xyValue[1] = (myYCoord - y) * my;
    return xyValue;
  }
  // The true offsets on the earth from the current position (the metres per pixel given are those
  // of the observer's latitude and serve only a field without frames).
  const PixelGrid grid = pixelGrid();
  const FramePoint p = placement().position(grid.x(longitude), grid.y(latitude), 0);
  xyValue[0] = static_cast<float>(p.x);
  xyValue[1] = static_cast<float>(-p.z);
  return xyValue;
}

FramePoint HeightMap::scenePoint(float latitude, float longitude, float heightMetres) const {
  const PixelGrid grid = pixelGrid();
  return startPlacement().apparent(grid.x(longitude), grid.y(latitude), heightMetres);
}

const float* HeightMap::returnFullHeightMapValue(float latitude, float longitude) {
  xyValue[0] = static_cast<float>((static_cast<double>(longitude) - kWestEdge) * stepWidth);
  xyValue[1] = static_cast<float>((kNorthEdge - static_cast<double>(latitude)) * stepHeight);
  return xyValue;
}

const float* HeightMap::moveMyPositionOneStepLatLong(float dx, float dy) {
  float x = myXCoord + dx, y = myYCoord + dy;
  int xi = static_cast<int>(x), yi = static_cast<int>(y);
  if (xi >= 100 && xi < static_cast<int>(width) - 100 && yi >= 100 && yi < static_cast<int>(height) - 100) {
    auto [latitude, longitude] = latLongOfBlock(x, y);
    heightMapLatLong[0] = latitude;
    heightMapLatLong[1] = longitude;
  } else {
    heightMapLatLong[0] = heightMapLatLong[1] = -1;
  }
  return heightMapLatLong;
}

GridPlacement HeightMap::placeBlock(double latitude, double longitude) const {
  const LocalFrame frame(latitude, longitude, settings.refraction);
  if (stepWidth <= 0 || stepHeight <= 0) return GridPlacement(frame, longitude, 1, 2, latitude, 1, 2);
  const PixelGrid grid = pixelGrid();
  // The far field's pixels too, when there is one: the whole grid around the block.
  const int left = farField_ ? static_cast<int>(xOffset) : 0, top = farField_ ? static_cast<int>(yOffset) : 0;
  const int columns = farField_ ? kGridWidthPixels : static_cast<int>(width);
  const int rows = farField_ ? kGridHeightPixels : static_cast<int>(height);
  const double dLon = 1.0 / stepWidth, dLat = 1.0 / stepHeight;
  return GridPlacement(frame, grid.lon0 - left * dLon, dLon, columns, grid.lat0 + top * dLat, dLat, rows, left, top);
}

void HeightMap::placeOnEarth() const {
  const PixelGrid grid = pixelGrid();
  const double latitude = grid.lat0 - myInitYCoord / grid.pixelsPerDegreeY;
  const double longitude = grid.lon0 + myInitXCoord / grid.pixelsPerDegreeX;
  startPlacement_ = placeBlock(latitude, longitude);
  startPlacedX_ = myInitXCoord;
  startPlacedY_ = myInitYCoord;
  metresPerPixelX_ = static_cast<float>(startFrame().metresPerDegreeLongitude() / stepWidth);
  metresPerPixelY_ = static_cast<float>(startFrame().metresPerDegreeLatitude() / stepHeight);
  placeObserver();
  findSteepestSlope();
}

void HeightMap::findSteepestSlope() const {
  // Bilinear interpolation never slopes more along an axis than the steepest difference of two
  // neighbours on it, nor in any direction more than √2 times the larger of the two.
  double dx = 0, dy = 0;
  for (unsigned y = 0; y + 1 < height; ++y) {
    const float* row = &hpixels[static_cast<size_t>(y) * width];
    const float* next = row + width;
    for (unsigned x = 0; x + 1 < width; ++x) {
      dx = std::max(dx, static_cast<double>(std::fabs(row[x + 1] - row[x])));
      dy = std::max(dy, static_cast<double>(std::fabs(next[x] - row[x])));
    }
  }
  double steepest = std::max(dx * kHeightScale / metresPerPixelX_, dy * kHeightScale / metresPerPixelY_);
  if (farField_) {
    const FarFieldHeights& f = *farField_;
    double d = 0;
    for (int r = 0; r + 1 < f.rows(); ++r)
      for (int c = 0; c + 1 < f.columns(); ++c)
        d = std::max({d, static_cast<double>(std::fabs(f.sample(c + 1, r) - f.sample(c, r))),
                      static_cast<double>(std::fabs(f.sample(c, r + 1) - f.sample(c, r)))});
    steepest = std::max(steepest, d / (f.step() * std::min(metresPerPixelX_, metresPerPixelY_) * 0.97));
  }
  steepest_ = std::max(1e-3, steepest * std::sqrt(2.0) * 1.01);
}

void HeightMap::setFarField(std::shared_ptr<const FarFieldHeights> far) {
  farField_ = std::move(far);
  if (stepWidth > 0 && stepHeight > 0) placeOnEarth();
}

PixelGrid HeightMap::pixelGrid() const {
  PixelGrid grid;
  grid.pixelsPerDegreeX = stepWidth;
  grid.pixelsPerDegreeY = stepHeight;
  grid.lon0 = kWestEdge + xOffset / static_cast<double>(stepWidth);
  grid.lat0 = kNorthEdge - yOffset / static_cast<double>(stepHeight);
  return grid;
}

float HeightMap::groundAt(double x, double y) const {
  if (x > 0 && y > 0 && x < static_cast<double>(width) - 1 && y < static_cast<double>(height) - 1)
    return bilinearInterpolationHeightWithX(static_cast<float>(x), static_cast<float>(y)) * kHeightScale;
  if (farField_) return farField_->at(x + xOffset, y + yOffset);
  return bilinearInterpolationHeightWithX(static_cast<float>(x), static_cast<float>(y)) * kHeightScale;
}

bool HeightMap::hasGround(double x, double y) const {
  if (x > 0 && y > 0 && x < static_cast<double>(width) - 1 && y < static_cast<double>(height) - 1) return true;
  return farField_ && farField_->covers(x + xOffset, y + yOffset);
}

double HeightMap::reachMetres() const {
  // The farthest corner of the block, or of the grid with a far field.
  double x0 = 0, y0 = 0, x1 = width, y1 = height;
  if (farField_) {
    x0 = -xOffset;
    y0 = -yOffset;
    x1 = x0 + static_cast<double>((farField_->columns() - 1) * farField_->step());
    y1 = y0 + static_cast<double>((farField_->rows() - 1) * farField_->step());
  }
  const double dx = std::max(std::fabs(x0 - myXCoord), std::fabs(x1 - myXCoord)) * metresPerPixelX_ * 1.05;
  const double dy = std::max(std::fabs(y0 - myYCoord), std::fabs(y1 - myYCoord)) * metresPerPixelY_;
  return std::hypot(dx, dy);
}

void HeightMap::placeObserver() const {
  placedX_ = myXCoord;
  placedY_ = myYCoord;
  if (myXCoord == myInitXCoord && myYCoord == myInitYCoord) {
    placement_ = startPlacement_;
    return;
  }
  const PixelGrid grid = pixelGrid();
  placement_ = placeBlock(grid.lat0 - myYCoord / grid.pixelsPerDegreeY, grid.lon0 + myXCoord / grid.pixelsPerDegreeX);
}

const GridPlacement& HeightMap::startPlacement() const {
  if ((startPlacedX_ != myInitXCoord || startPlacedY_ != myInitYCoord) && stepWidth > 0 && stepHeight > 0)
    placeOnEarth();
  return startPlacement_;
}

const GridPlacement& HeightMap::placement() const {
  startPlacement();
  if ((placedX_ != myXCoord || placedY_ != myYCoord) && stepWidth > 0 && stepHeight > 0) placeObserver();
  return placement_;
}

void HeightMap::updateMovedPosition(float dx, float dy) {
  myXCoord += dx;
  myYCoord += dy;
  placeObserver();
}

void HeightMap::updatePositionWithLatitude(float latitude, float longitude) {
  auto [x, y] = blockCoordinates(latitude, longitude);
  myXCoord = x;
  myYCoord = y;
  placeObserver();
}

void HeightMap::resetToInitPosition() {
  myXCoord = myInitXCoord;
  myYCoord = myInitYCoord;
  placeObserver();
}

}  // namespace terrain
