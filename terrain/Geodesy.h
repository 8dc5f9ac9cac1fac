#pragma once
// The earth's real shape around the observer. Positions on the WGS84 ellipsoid are placed in the
// observer's local tangent frame (the scene's axes: x east, y up along the ellipsoid's normal at the
// observer, z south; metres; origin at sea level under the observer), so that the earth's curvature
// shows as far terrain standing lower. Atmospheric refraction bends the lines of sight down round
// the earth by a fraction k of its curvature (0.13 over land by day; 0 is the geometric view):
// a point at horizontal distance s seen in direction α then stands k s² / (2 R(α)) higher than
// its true place, R(α) the ellipsoid's radius of curvature in that direction.
//
// Grids linear in degrees (the tile grid) are placed through a GridPlacement: per-row and
// per-column factors, so a grid point's true position costs a few products, not a trigonometric
// evaluation.
#include <vector>

#include "settings/Refraction.h"

namespace terrain {

// WGS84.
inline constexpr double kEquatorialRadius = 6378137.0;
inline constexpr double kFlattening = 1 / 298.257223563;
using settings::kDefaultRefraction;

// A point of the frame: x east, y up, z south, metres.
struct FramePoint {
  double x = 0, y = 0, z = 0;
};

// A point seen from the eye.
struct Sight {
  double azimuth = 0;    // radians clockwise from north, in [0, 2π)
  double elevation = 0;  // radians above the eye's horizontal plane, with refraction
  double distance = 0;   // metres, along the ellipsoid from the observer's foot to the point's
};

class LocalFrame {
 public:
  // The frame at a latitude and longitude in degrees; `refraction` is the coefficient k.
  LocalFrame(double latitude, double longitude, double refraction = kDefaultRefraction);

  double latitude() const { return latitude_; }
  double longitude() const { return longitude_; }
  double refraction() const { return refraction_; }

  // Where a point (degrees, metres above the ellipsoid) truly is in the frame.
  FramePoint position(double latitude, double longitude, double height) const;
  // Where it is seen: its true place raised by the refraction's bend of the line of sight.
  FramePoint apparent(double latitude, double longitude, double height) const;
  // Raise of a frame point by refraction (metres), from its east and north offsets.
  double refractionLift(double east, double north) const;
  // Azimuth, apparent elevation and distance of a point seen from an eye `eyeHeight` metres above
  // the ellipsoid at the frame's origin.
  Sight sight(double latitude, double longitude, double height, double eyeHeight) const;
  // Distance in metres along the ellipsoid from the origin to a point (the geodesic, to well
  // under a metre over the covered area).
  double distance(double latitude, double longitude) const;
  // Latitude, longitude (degrees) and height above the ellipsoid of a frame point.
  void geodetic(const FramePoint& p, double& latitude, double& longitude, double& height) const;
  // Latitude and longitude of the ellipsoid's point seen at `azimuth`, `horizontal` metres away in
  // the frame (on the vertical plane of that azimuth through the origin).
  void footAt(double azimuth, double horizontal, double& latitude, double& longitude) const;
  // Radius of curvature of the ellipsoid at the origin in the direction of `azimuth`.
  double radiusAt(double azimuth) const;

  // Radii of curvature at the origin: meridian (north–south) and prime vertical (east–west).
  double meridianRadius() const { return meridianRadius_; }
  double primeVerticalRadius() const { return primeVerticalRadius_; }
  // True metres of one degree of longitude and of latitude at the origin.
  double metresPerDegreeLongitude() const;
  double metresPerDegreeLatitude() const;

 private:
  friend class GridPlacement;
  double latitude_, longitude_, refraction_;
  double sinLat_, cosLat_;
  double meridianRadius_, primeVerticalRadius_;
  double originX_, originZ_;  // the origin in earth-centred coordinates, in the meridian plane
};

// A grid linear in degrees placed in a frame: column c at longitude lon0 + c × dLon, row r at
// latitude lat0 − r × dLat (rows run south). Positions between grid lines interpolate the rows'
// and columns' factors, which are smooth to well under a millimetre over a grid step.
class GridPlacement {
 public:
  GridPlacement() = default;
  // Columns 0 … columns − 1 and rows 0 … rows − 1 of the tables get exact factors, interpolated
  // between; positions outside the tables get theirs computed on the spot. A grid position (c, r)
  // reads the tables at (c + firstColumn, r + firstRow): they may reach beyond the grid.
  GridPlacement(const LocalFrame& frame, double lon0, double dLon, int columns, double lat0, double dLat, int rows,
                int firstColumn = 0, int firstRow = 0);

  bool empty() const { return rows_.empty(); }
  // True position of the grid point (column, row) at `height` metres.
  FramePoint position(double column, double row, double height) const;
  // Its apparent position (refraction included).
  FramePoint apparent(double column, double row, double height) const;
  // Where the line of sight to the point would have to pass to graze it: the apparent height of
  // the point in the frame (y of `apparent`) and its horizontal distance from the origin.
  void apparentHeightAndDistance(double column, double row, double height, double& up, double& distance) const;
  const LocalFrame& frame() const { return frame_; }

 private:
  struct Row {
    double nCos, sinLat, cosLat, zTerm;  // N cos φ, sin φ, cos φ, N (1 − e²) sin φ
  };
  struct Column {
    double sinDLon, cosDLon;  // of the longitude's difference to the origin
  };
  Row rowAt(double row) const;
  Column columnAt(double column) const;
  Row exactRow(double row) const;
  Column exactColumn(double column) const;
  FramePoint place(const Row& r, const Column& c, double height) const;

  LocalFrame frame_{0, 0, 0};
  double firstColumn_ = 0, firstRow_ = 0;
  double lon0_ = 0, dLon_ = 0, lat0_ = 0, dLat_ = 0;
  std::vector<Row> rows_;
  std::vector<Column> columns_;
};

}  // namespace terrain
