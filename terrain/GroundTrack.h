#pragma once
// The ground under a straight line of sight from the observer, in the pixels of a grid linear in
// degrees. On the earth such a line's vertical plane cuts the ground along a curve of those pixels
// (a parallel bends north in the observer's frame by 0.8 km at 100 km), so a march that stepped
// straight through the pixels would turn off its azimuth. The track is the quadratic through the
// true curve's start, middle and end: within a few metres of it at 250 km, a fraction of a metre
// at 100 km.
#include "terrain/Geodesy.h"

namespace terrain {

// Pixel coordinates of a position in a grid: x = (longitude − lon0) × px, y = (lat0 − latitude) × py.
struct PixelGrid {
  double lon0 = 0, pixelsPerDegreeX = 1;
  double lat0 = 0, pixelsPerDegreeY = 1;
  double x(double longitude) const { return (longitude - lon0) * pixelsPerDegreeX; }
  double y(double latitude) const { return (lat0 - latitude) * pixelsPerDegreeY; }
};

class GroundTrack {
 public:
  GroundTrack() = default;
  // From the frame's origin (grid pixel (x0, y0)) towards `azimuth` (radians clockwise from north),
  // `length` metres (horizontal).
  static GroundTrack towards(const LocalFrame& frame, const PixelGrid& grid, double x0, double y0, double azimuth,
                             double length);
  // From the origin to the grid pixel (x1, y1), `length` metres away in direction `azimuth`.
  static GroundTrack to(const LocalFrame& frame, const PixelGrid& grid, double x0, double y0, double x1, double y1,
                        double azimuth, double length);

  // The pixel under the line at the fraction t of its length.
  void at(double t, double& x, double& y) const {
    x = x0_ + t * (bx_ + t * cx_);
    y = y0_ + t * (by_ + t * cy_);
  }
  double length() const { return length_; }

 private:
  static GroundTrack through(double x0, double y0, double xm, double ym, double x1, double y1, double length);
  double x0_ = 0, y0_ = 0, bx_ = 0, by_ = 0, cx_ = 0, cy_ = 0, length_ = 0;
};

}  // namespace terrain
