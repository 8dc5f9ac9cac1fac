// The viewer's own catalogue readers applied to what the builder writes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "astro/SkyCoordinates.h"
#include "astro/StarCatalog.h"
#include "grid.h"
#include "place_lines.h"
#include "places/CatalogueRecord.h"
#include "records.h"
#include "terrain/TileGrid.h"

using namespace pd;

TEST(ViewerReaders, PlaceLinesReadAsWritten) {
  struct Case {
    std::string name;
    double lat, lon;
    int size, tile;
  } cases[] = {{"Zürich", 47.3667, 8.55, 1, 1013},
               {"Piz Bernina", 46.382, 9.908, 2, 703},
               {std::string(250, 'n'), 45.81, 5.91, 8, 1}};
  for (const auto& c : cases) {
    std::string line = placeLine(toMacRoman(c.name), c.lat, c.lon, c.size, c.tile);
    places::PlaceRecord r = places::parsePlaceRecord(line);
    EXPECT_NEAR(r.latitude, c.lat, 1e-5);
    EXPECT_NEAR(r.longitude, c.lon, 1e-5);
    EXPECT_EQ(r.size, c.size);
    EXPECT_EQ(r.tile, c.tile);
    if (c.name.size() < 100) {
      EXPECT_EQ(r.name, c.name);  // back to UTF-8 from Mac OS Roman
    }
  }
}

TEST(ViewerReaders, StarsStandWhereTheCatalogueHasThem) {
  // On the meridian an object stands at 90 - |latitude - declination| degrees.
  const float latitude = 46.5f;
  struct Case {
    double ra, dec;
  } cases[] = {{6.7525, -16.7161}, {5.533, -0.299}, {18.6156, 38.7837}, {2.53, 89.26}, {12.0, -0.9}};
  for (const auto& c : cases) {
    std::string line = skyLine("Star", c.ra, c.dec, 1.0, 0);
    astro::StarRecord s = astro::parseStarLine(line);
    places::SkyRecord p = places::parseSkyRecord(line);
    EXPECT_EQ(p.decDegrees, s.decDegrees);
    EXPECT_EQ(p.decMinutes, s.decMinutes);
    float mst = static_cast<float>((s.raHours + s.raMinutes / 60.0) * 15.0);
    auto pos = astro::findAltitudeAndAzimut(mst, latitude, s.raHours, s.raMinutes, s.decDegrees, s.decMinutes);
    EXPECT_NEAR(pos.elevation, 90 - std::fabs(latitude - c.dec), 0.02) << c.dec;
  }
}

TEST(ViewerReaders, FigureAndDrawingLinesKeepTheirLinksAndCoordinates) {
  SkyFields f = encodeSky(5.5, -0.5);
  std::string mesh = f.raH + "\t" + f.raM + "\t" + f.decD + "\t" + f.decM + "\t" + std::to_string(37) + "\n";
  astro::LinkedStar l = astro::parseLinkedStarLine(mesh);
  EXPECT_EQ(l.link, 37);
  EXPECT_FLOAT_EQ(l.raHours, 5);
  EXPECT_FLOAT_EQ(l.raMinutes, 30);
  std::string img = f.raH + "\t" + f.raM + "\t" + f.decD + "\t" + f.decM + "\t0.123456\t0.987654\n";
  astro::ConstellationVertex v = astro::parseConstellationVertexLine(img);
  EXPECT_NEAR(v.u, 0.123456, 1e-6);
  EXPECT_NEAR(v.v, 0.987654, 1e-6);
}

TEST(ViewerReaders, TileNumbersAgreeWithTheViewersGrid) {
  // Interior points, points on stored column and row boundaries, and the corners.
  for (double lat : {45.8001, 45.873215, 46.5, 47.1, 47.776787, 47.8499})
    for (double lon : {5.9001, 5.9 + 15 * 0.10454545, 7.5, 8.55, 10.1, 10.4999})
      EXPECT_EQ(tileNumber(lat, lon), terrain::tileNumberAt(static_cast<float>(lat), static_cast<float>(lon)))
          << lat << " " << lon;
}

TEST(ViewerReaders, ProminenceAndAlternateNamesFollowTheFiveFields) {
  struct Case {
    const char* what;
    double prominence;
    std::vector<std::string> alternates;
    float readProminence;
    std::vector<std::string> readAlternates;
  } cases[] = {
      {"a peak with another name", 1669.4, {"Pizzo Bianco"}, 1669, {"Pizzo Bianco"}},
      {"a peak with none", 35, {}, 35, {}},
      {"a lake with two names",
       -1,
       {"Lej da San Murezzan", "Lago di Sankt Moritz"},
       places::kUnknownProminence,
       {"Lej da San Murezzan", "Lago di Sankt Moritz"}},
      {"names beyond the line limit",
       120,
       {std::string(120, 'a'), std::string(60, 'b'), "Chli Horn"},
       120,
       {std::string(120, 'a'), "Chli Horn"}},
      {"a separator inside a name", 10, {"Alp|Horn"}, 10, {"Alp Horn"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> mac;
    for (const auto& a : c.alternates) mac.push_back(toMacRoman(a));
    const std::string line = placeLineWithExtras(toMacRoman("Piz Güglia"), 46.382, 9.908, 2, 703, c.prominence, mac);
    EXPECT_LE(line.size(), kMaxLineBytes) << c.what;
    const places::PlaceRecord r = places::parsePlaceRecord(line);
    EXPECT_EQ(r.name, "Piz Güglia") << c.what;
    EXPECT_NEAR(r.latitude, 46.382, 1e-5) << c.what;
    EXPECT_EQ(r.size, 2) << c.what;
    EXPECT_EQ(r.tile, 703) << c.what;
    EXPECT_EQ(r.prominence, c.readProminence) << c.what;
    EXPECT_EQ(places::recordAlternateNames(line), c.readAlternates) << c.what;
  }
  // Without either the line is the five-field one.
  EXPECT_EQ(placeLineWithExtras("Uto Kulm", 47.35, 8.49, 6, 900, -1, {}), placeLine("Uto Kulm", 47.35, 8.49, 6, 900));
  EXPECT_EQ(places::parsePlaceRecord(placeLine("Uto Kulm", 47.35, 8.49, 6, 900)).prominence,
            places::kUnknownProminence);
}
