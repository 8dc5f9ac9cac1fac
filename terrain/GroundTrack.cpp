#include "terrain/GroundTrack.h"

namespace terrain {

GroundTrack GroundTrack::through(double x0, double y0, double xm, double ym, double x1, double y1, double length) {
  // p(t) = p0 + t (4 pm − 3 p0 − p1) + t² (2 p0 + 2 p1 − 4 pm): p(0) = p0, p(½) = pm, p(1) = p1.
  GroundTrack track;
  track.x0_ = x0;
  track.y0_ = y0;
  track.bx_ = 4 * xm - 3 * x0 - x1;
  track.by_ = 4 * ym - 3 * y0 - y1;
  track.cx_ = 2 * x0 + 2 * x1 - 4 * xm;
  track.cy_ = 2 * y0 + 2 * y1 - 4 * ym;
  track.length_ = length;
  return track;
}

GroundTrack GroundTrack::towards(const LocalFrame& frame, const PixelGrid& grid, double x0, double y0, double azimuth,
                                 double length) {
  double latM, lonM, lat1, lon1;
  frame.footAt(azimuth, length / 2, latM, lonM);
  frame.footAt(azimuth, length, lat1, lon1);
  return through(x0, y0, grid.x(lonM), grid.y(latM), grid.x(lon1), grid.y(lat1), length);
}

GroundTrack GroundTrack::to(const LocalFrame& frame, const PixelGrid& grid, double x0, double y0, double x1, double y1,
                            double azimuth, double length) {
  double latM, lonM;
  frame.footAt(azimuth, length / 2, latM, lonM);
  return through(x0, y0, grid.x(lonM), grid.y(latM), x1, y1, length);
}

}  // namespace terrain
