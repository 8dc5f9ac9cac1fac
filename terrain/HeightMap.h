#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Image.h"
#include "platform/Result.h"
#include "terrain/FarFieldHeights.h"
#include "terrain/Geodesy.h"
#include "terrain/GroundTrack.h"

namespace settings {
class Manager;
}

namespace terrain {

// Receives the loading progress of long stages: a stage text and a fraction 0 … 1
// (−1: no measurable progress).
class LoadingStatusDelegate {
 public:
  virtual ~LoadingStatusDelegate() = default;
  virtual void heightMapLoadingStatus(const std::string& stage, float percent) = 0;
};

// Settings the height field reads when it is created.
struct HeightMapSettings {
  int neighboorsImagesNumber = 49;
  float visibilityDistance = 0;
  bool isSummer = true;
  bool useLight = true;
  int texSize = 2048;
  int texCount = 9;
  bool planeGameMode = false;
  // The refraction coefficient of the lines of sight (0: straight lines).
  double refraction = kDefaultRefraction;

  // From the shared Manager.
  static HeightMapSettings from(const settings::Manager& manager);
};

// Bounds record of one mesh block (centre, horizontal radius, colour texture index).
struct MeshBounds {
  float centre[3] = {0, 0, 0};
  float radius = 0;
  int textureIndex = -1;
};

// The height field of the √N × √N block of tiles around the observer: normalised heights
// (metres = h × 5000) in pixels of the loaded block (origin north-west, x east, y south), the
// observer's position and altitude in it, and the conversions to and from latitude and longitude.
// Mesh, colour and line-of-sight work read the public fields below.
class HeightMap {
 public:
  // Creates the field for N tiles; reads the size of the "0" height tile. When that tile cannot
  // be read, is not of the grid's size (215 × 216), or the block does not fit in memory, the
  // field stays empty and error() says why, naming the cause.
  HeightMap(int meshSize, const HeightMapSettings& settings);
  const std::optional<platform::Error>& error() const { return error_; }
  ~HeightMap();
  HeightMap(const HeightMap&) = delete;
  HeightMap& operator=(const HeightMap&) = delete;

  void setDelegate(LoadingStatusDelegate* delegate) { delegate_ = delegate; }
  LoadingStatusDelegate* delegate() const { return delegate_; }

  // Decodes the height tiles of the tile list (two threads), assembles the height field and
  // places the observer.
  void computeHeightMap(float latitude, float longitude, const std::vector<std::pair<int, int>>& neighboors);
  // Normal tiles into `npixels` (zero-filled when light is off).
  void computeNormalMap();
  // Frees the per-tile images and the normal block; only the height field stays.
  void releaseHeightMapImages();

  float bilinearInterpolationHeightWithX(float x, float y) const;
  // Ground height in metres at a position.
  float returnElevation(float latitude, float longitude) const;
  // Offset from the observer's current position to the point, metres east and north on the earth
  // (with a field that has no frames: block pixels east × mx, north × my).
  const float* returnPixelValue(float latitude, float longitude, float mx, float my);
  // Where a point at `height` metres stands in the scene (the mesh's frame, at the start position).
  FramePoint scenePoint(float latitude, float longitude, float heightMetres) const;
  // Pixel position of the point in the whole 9460 × 6048 grid.
  const float* returnFullHeightMapValue(float latitude, float longitude);
  // Block coordinates of a position, and back.
  std::pair<float, float> blockCoordinates(float latitude, float longitude) const;
  std::pair<float, float> latLongOfBlock(float x, float y) const;

  const float* moveMyPositionOneStepLatLong(float dx, float dy);
  void updateMovedPosition(float dx, float dy);
  void updatePositionWithLatitude(float latitude, float longitude);
  void resetToInitPosition();

  float myAltitude() const { return myAltitude_; }
  void setMyAltitude(float altitude) { myAltitude_ = altitude; }
  float addedAltitudeViewElevation() const { return addedAltitudeViewElevation_; }
  float notVisibleAlpha() const { return notVisibleAlpha_; }
  void setNotVisibleAlpha(float alpha) { notVisibleAlpha_ = alpha; }
  float trueAltitude() const { return trueAltitude_; }

  // ---- the earth's geometry (set by computeHeightMap) ---------------------------------------
  // The frame at the observer's start position, the loaded block's pixels placed in it (the mesh's
  // frame), and the same at the observer's current position (the lines of sight's).
  // They follow the observer's pixels (myInit*, my*) whenever these were changed directly.
  const LocalFrame& startFrame() const { return startPlacement().frame(); }
  const GridPlacement& startPlacement() const;
  const GridPlacement& placement() const;
  // True metres of one block pixel to the east and to the south at the observer's start latitude.
  float metresPerPixelX() const { return startPlacement(), metresPerPixelX_; }
  float metresPerPixelY() const { return startPlacement(), metresPerPixelY_; }
  // The frames again from the block's coordinates and the observer's start and current pixels
  // (computeHeightMap does it; for a field filled by hand).
  void placeOnEarth() const;
  // Block pixels of positions (x east, y south from the block's north-west corner).
  PixelGrid pixelGrid() const;

  // ---- ground beyond the block --------------------------------------------------------------
  // The heights of the rest of the grid, which lines of sight follow past the block (none: they
  // end at its edge).
  void setFarField(std::shared_ptr<const FarFieldHeights> far);
  const FarFieldHeights* farField() const { return farField_.get(); }
  // Ground height in metres at a block pixel: the block's own heights inside it, the far field's
  // outside.
  float groundAt(double x, double y) const;
  // Whether a march may go on at the block pixel: strictly inside the block (one pixel from its
  // last row and column), or within the far field.
  bool hasGround(double x, double y) const;
  // The farthest a line of sight from the current position may reach over the ground, metres.
  double reachMetres() const;
  // The steepest the interpolated ground may rise, metres a metre in any direction (found with
  // the frames, from the neighbouring heights of the block and the far field).
  double steepestSlope() const { return startPlacement(), steepest_; }

  // Image file of a tile: "%d<kind>.png" when such a resource exists, else "%d<kind>.jpg".
  static std::string tileFileName(std::pair<int, int> tile, const std::string& kind);

  // ---- fields read by the mesh, colour and line-of-sight work -------------------------------
  HeightMapSettings settings;
  int neighboorsImagesNumber;
  int side;  // √N
  float visibilityDistance;
  bool isSummer, useLight;
  int texSize, texCount;

  float myLatitude = 0, myLongitude = 0;
  std::vector<std::pair<int, int>> neighboors;
  float mapHeight = 2.05f, mapWidth = 4.6f;
  float stepHeight = 0, stepWidth = 0;
  float xOffset = 0, yOffset = 0;
  float myInitXCoord = 0, myInitYCoord = 0;
  float myXCoord = 0, myYCoord = 0;

  unsigned width0 = 0, height0 = 0;
  unsigned width = 0, height = 0;
  unsigned hbytesPerRow = 0, hbytesPerPixels = 0;
  std::vector<float> hpixels;  // width × height, row-major from the north-west

  std::vector<uint8_t> npixels;  // assembled normal block
  unsigned nbytesPerRow = 0, nbytesPerPixels = 0;

  // Decoded tile images while a stage needs them (colour tiles are kept here by the colour work).
  std::vector<std::shared_ptr<platform::Image>> dataHImageArray, dataNImageArray, dataCImageArray;

  // Mesh tables: one bounds record and one vertex capacity per block.
  std::vector<MeshBounds> meshFrustumArray;
  std::vector<int> arrayMeshSize;

  float xyValue[2] = {0, 0};
  float heightMapLatLong[2] = {0, 0};

  float h(unsigned x, unsigned y) const { return hpixels[static_cast<size_t>(y) * width + x]; }

 private:
  std::optional<platform::Error> error_;
  void report(const std::string& stage, float percent);
  // The size of every height and normal tile: the grid's.
  static platform::ImageSizeLimit tileSize();
  // Decodes the named images into `out` on two threads (first half, second half); an image that
  // cannot be read or is not of the tile size is left out (read as sea level), with a message.
  static void decodeTiles(const std::vector<std::string>& names, std::vector<std::shared_ptr<platform::Image>>& out);
  // Assembles tile images into a block, calling `store` with each pixel's bytes.
  template <typename Store>
  void assemble(const std::vector<std::shared_ptr<platform::Image>>& tiles, Store store) const;

  // The block's pixels placed in the frame at a position.
  GridPlacement placeBlock(double latitude, double longitude) const;
  void placeObserver() const;

  // Kept with the pixels they were placed at.
  mutable GridPlacement startPlacement_, placement_;
  mutable float startPlacedX_ = -1e30f, startPlacedY_ = -1e30f, placedX_ = -1e30f, placedY_ = -1e30f;
  std::shared_ptr<const FarFieldHeights> farField_;
  mutable float metresPerPixelX_ = 0, metresPerPixelY_ = 0;
  mutable double steepest_ = 1;
  void findSteepestSlope() const;
  LoadingStatusDelegate* delegate_ = nullptr;
  float trueAltitude_ = 0;
  float addedAltitudeViewElevation_ = 5;
  float myAltitude_ = 0;
  float notVisibleAlpha_ = 0;
};

}  // namespace terrain
