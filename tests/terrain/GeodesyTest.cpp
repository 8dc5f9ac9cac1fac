// The local frame against GeographicLib (an independent implementation of the same ellipsoid):
// positions, distances and azimuths over the covered area and beyond its far corners.
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/LocalCartesian.hpp>
#include <cmath>

#include "gtest/gtest.h"
#include "terrain/Geodesy.h"

namespace {

struct Place {
  const char* name;
  double latitude, longitude, height;
};

// An observer in the middle of the country and places round it, near and up to 250 km away.
constexpr double kLat0 = 46.8, kLon0 = 8.2;
const Place kPlaces[] = {
    {"next door", 46.8003, 8.2004, 510},    {"Pilatus", 46.9790, 8.2550, 2128},   {"Eiger", 46.5776, 8.0053, 3967},
    {"Piz Bernina", 46.3822, 9.9080, 4049}, {"Geneva", 46.2044, 6.1432, 375},     {"Monte Rosa", 45.9369, 7.8668, 4634},
    {"area's NE corner", 47.85, 10.5, 400}, {"area's SW corner", 45.8, 5.9, 300}, {"below sea level", 46.0, 9.0, -50},
};

TEST(LocalFrame, PositionsAreTheEllipsoidsEastUpSouth) {
  const GeographicLib::LocalCartesian reference(kLat0, kLon0, 0, GeographicLib::Geocentric::WGS84());
  const terrain::LocalFrame frame(kLat0, kLon0, 0);
  for (const Place& p : kPlaces) {
    double east, north, up;
    reference.Forward(p.latitude, p.longitude, p.height, east, north, up);
    const terrain::FramePoint q = frame.position(p.latitude, p.longitude, p.height);
    EXPECT_NEAR(q.x, east, 1e-3) << p.name;
    EXPECT_NEAR(q.y, up, 1e-3) << p.name;
    EXPECT_NEAR(q.z, -north, 1e-3) << p.name;
  }
}

TEST(LocalFrame, DistanceAndAzimuthAreTheGeodesics) {
  const GeographicLib::Geodesic& geodesic = GeographicLib::Geodesic::WGS84();
  const terrain::LocalFrame frame(kLat0, kLon0);
  for (const Place& p : kPlaces) {
    double s12, azi1, azi2;
    geodesic.Inverse(kLat0, kLon0, p.latitude, p.longitude, s12, azi1, azi2);
    const terrain::Sight sight = frame.sight(p.latitude, p.longitude, p.height, 500);
    EXPECT_NEAR(sight.distance, s12, 0.05 + s12 * 1e-6) << p.name;
    double azimuth = std::fmod(azi1 + 360, 360);
    // The direction in the tangent plane (the normal section) and the geodesic's start differ by
    // far less than a thousandth of a degree here.
    EXPECT_NEAR(sight.azimuth * 180 / M_PI, azimuth, 1e-4) << p.name;
  }
}

// Without refraction the elevation is the geometric one of the true positions; a line of sight
// bent as much as the earth (k = 1) sees sea level as flat, which a straight one sees falling away
// by half the arc's angle.
TEST(LocalFrame, ElevationFollowsCurvatureAndRefraction) {
  const GeographicLib::LocalCartesian reference(kLat0, kLon0, 0, GeographicLib::Geocentric::WGS84());
  const terrain::LocalFrame straight(kLat0, kLon0, 0), bent(kLat0, kLon0, 1.0), usual(kLat0, kLon0, 0.13);
  for (const Place& p : kPlaces) {
    double east, north, up;
    reference.Forward(p.latitude, p.longitude, p.height, east, north, up);
    const double eye = 1000;
    const double geometric = std::atan2(up - eye, std::hypot(east, north));
    EXPECT_NEAR(straight.sight(p.latitude, p.longitude, p.height, eye).elevation, geometric, 1e-9) << p.name;
  }
  // Sea level 100 km north and 150 km east.
  for (const auto& [lat, lon] : {std::pair{47.7, 8.2}, std::pair{46.8, 10.17}}) {
    const double arc = straight.distance(lat, lon) / 6.371e6;
    EXPECT_NEAR(straight.sight(lat, lon, 0, 0).elevation, -arc / 2, arc * 0.004);
    EXPECT_NEAR(bent.sight(lat, lon, 0, 0).elevation, 0, arc * 0.004);
    // The usual coefficient lifts it by k/2 of the arc.
    EXPECT_NEAR(usual.sight(lat, lon, 0, 0).elevation - straight.sight(lat, lon, 0, 0).elevation, 0.13 * arc / 2,
                arc * 0.002);
  }
}

TEST(LocalFrame, DegreesInMetresAtTheOriginsLatitude) {
  const GeographicLib::Geodesic& geodesic = GeographicLib::Geodesic::WGS84();
  for (double lat : {45.8, 46.8, 47.85}) {
    const terrain::LocalFrame frame(lat, 8.2);
    double east, north;
    geodesic.Inverse(lat, 8.2, lat, 8.201, east);
    geodesic.Inverse(lat - 0.0005, 8.2, lat + 0.0005, 8.2, north);
    EXPECT_NEAR(frame.metresPerDegreeLongitude(), east * 1000, 0.01) << lat;
    EXPECT_NEAR(frame.metresPerDegreeLatitude(), north * 1000, 0.01) << lat;
  }
  // A degree of longitude is 3.7 % shorter on the area's northern edge than on its southern one:
  // cos 47.85° / cos 45.8° = 0.9623 on a sphere, and the ellipsoid's radius grows northwards.
  EXPECT_NEAR(terrain::LocalFrame(47.85, 8).metresPerDegreeLongitude() /
                  terrain::LocalFrame(45.8, 8).metresPerDegreeLongitude(),
              0.9627, 0.0003);
}

// Back from the frame to latitude, longitude and height; and the ellipsoid's point seen at an
// azimuth and horizontal distance, where GeographicLib's local frame has it.
TEST(LocalFrame, GeodeticOfFramePointsAndFeetOnTheEllipsoid) {
  const GeographicLib::LocalCartesian reference(kLat0, kLon0, 0, GeographicLib::Geocentric::WGS84());
  const terrain::LocalFrame frame(kLat0, kLon0);
  for (const Place& p : kPlaces) {
    double east, north, up, latitude, longitude, height;
    reference.Forward(p.latitude, p.longitude, p.height, east, north, up);
    frame.geodetic({east, up, -north}, latitude, longitude, height);
    EXPECT_NEAR(latitude, p.latitude, 1e-9) << p.name;
    EXPECT_NEAR(longitude, p.longitude, 1e-9) << p.name;
    EXPECT_NEAR(height, p.height, 1e-3) << p.name;
  }
  for (double azimuth : {0.0, 0.7, 1.5708, 2.9, 4.0, 5.5})
    for (double horizontal : {1000.0, 60000.0, 250000.0}) {
      double latitude, longitude, east, north, up;
      frame.footAt(azimuth, horizontal, latitude, longitude);
      reference.Forward(latitude, longitude, 0, east, north, up);
      EXPECT_NEAR(std::hypot(east, north), horizontal, 0.5) << azimuth << " " << horizontal;
      EXPECT_NEAR(std::atan2(east, north), std::remainder(azimuth, 2 * M_PI), 1e-7) << azimuth << " " << horizontal;
    }
}

// A grid of the tile grid's steps, placed from its rows and columns, at grid points and between
// them.
TEST(GridPlacement, PlacesGridPointsWhereTheEllipsoidHasThem) {
  const GeographicLib::LocalCartesian reference(kLat0, kLon0, 0, GeographicLib::Geocentric::WGS84());
  const terrain::LocalFrame frame(kLat0, kLon0, 0.13);
  const double dLon = 4.6 / 9460, dLat = 2.05 / 6048, lon0 = 5.9, lat0 = 47.85;
  const terrain::GridPlacement grid(frame, lon0, dLon, 9460, lat0, dLat, 6048);
  for (const auto& [column, row, height] :
       {std::tuple{0.0, 0.0, 400.0}, std::tuple{2700.0, 2979.0, 1200.0}, std::tuple{4123.25, 1234.75, 4000.0},
        std::tuple{9459.0, 6047.0, 0.0}, std::tuple{7777.5, 10.5, 2500.0}}) {
    double east, north, up;
    reference.Forward(lat0 - row * dLat, lon0 + column * dLon, height, east, north, up);
    const terrain::FramePoint p = grid.position(column, row, height);
    EXPECT_NEAR(p.x, east, 0.01) << column << "," << row;
    EXPECT_NEAR(p.y, up, 0.01) << column << "," << row;
    EXPECT_NEAR(p.z, -north, 0.01) << column << "," << row;
    const terrain::FramePoint a = grid.apparent(column, row, height);
    EXPECT_NEAR(a.y - p.y, frame.refractionLift(east, north), 1e-6);
    EXPECT_GE(a.y, p.y);
  }
}

}  // namespace
