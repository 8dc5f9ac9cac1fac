#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "astro/LightValues.h"
#include "astro/SkyCoordinates.h"
#include "astro/StarCatalog.h"
#include "astro/StarField.h"
#include "tests/support/TileFixture.h"

namespace {

TEST(SiderealTime, PublishedGreenwichValues) {
  // Astronomical Algorithms, examples 12.a and 12.b: 1987 April 10 at 0h UT, 197.693195°; at
  // 19h21m UT, 128.7378734°.
  EXPECT_NEAR(astro::computeMST(platform::instantFromUtc({1987, 4, 10, 0, 0, 0}), 0.0f), 197.693195, 0.001);
  EXPECT_NEAR(astro::computeMST(platform::instantFromUtc({1987, 4, 10, 19, 21, 0}), 0.0f), 128.7378734, 0.001);
  // The longitude is added without reducing again.
  EXPECT_NEAR(astro::computeMST(platform::instantFromUtc({1987, 4, 10, 0, 0, 0}), 170.0f), 367.693195, 0.001);
}

TEST(SiderealTime, OneHourTurnsTheSkyByFifteenDegreesAndOneDayByOne) {
  float a = astro::computeMST(platform::instantFromUtc({2026, 12, 13, 19, 0, 0}), 7.5f);
  float b = astro::computeMST(platform::instantFromUtc({2026, 12, 13, 20, 0, 0}), 7.5f);
  float c = astro::computeMST(platform::instantFromUtc({2026, 12, 14, 19, 0, 0}), 7.5f);
  auto diff = [](float x, float y) { return std::fmod(y - x + 720.0f, 360.0f); };
  EXPECT_NEAR(diff(a, b), 15.041, 0.002);
  EXPECT_NEAR(diff(a, c), 0.9856, 0.002);
}

TEST(EquatorialToHorizontal, Table) {
  const float lat = 46.5f;
  struct Row {
    float mst, raH, raM, decD, decM, elevation, azimuth;
  } rows[] = {
      {90, 6, 0, 0, 0, 90 - lat, 180},          // on the meridian, on the equator
      {90, 6, 0, 46, 30, 90, -1},               // through the zenith (azimuth undefined)
      {180, 6, 0, 0, 0, 0, 270},                // six hours after transit: setting in the west
      {0, 6, 0, 0, 0, 0, 90},                   // six hours before: rising in the east
      {37.75f, 2, 31, 89, 15, lat + 0.75f, 0},  // near the pole, at upper culmination: due north
  };
  for (const auto& r : rows) {
    auto p = astro::findAltitudeAndAzimut(r.mst, lat, r.raH, r.raM, r.decD, r.decM);
    EXPECT_NEAR(p.elevation, r.elevation, 0.8) << r.mst << " " << r.raH;
    if (r.azimuth >= 0) {
      float d = std::fabs(p.azimuth - r.azimuth);
      EXPECT_LT(std::min(d, 360 - d), 1.0f) << r.mst << " " << r.raH << " " << p.azimuth;
    }
  }
}

TEST(EquatorialToHorizontal, MinusZeroDegreesKeepsTheSouthernSign) {
  // "-0 30" is half a degree south of the equator, as a planet between −1° and 0° is written.
  auto minusZero = astro::findAltitudeAndAzimut(100, 46.5f, 5, 0, -0.0f, 30);
  auto south = astro::findAltitudeAndAzimut(100, 46.5f, 5, 0, -0.5f, 0);
  auto north = astro::findAltitudeAndAzimut(100, 46.5f, 5, 0, 0.0f, 30);
  EXPECT_FLOAT_EQ(minusZero.elevation, south.elevation);
  EXPECT_FLOAT_EQ(minusZero.azimuth, south.azimuth);
  EXPECT_NE(minusZero.elevation, north.elevation);
}

TEST(StarCatalog, NumericWindows) {
  struct Row {
    const char* line;
    float raH, raM, decD, decM, mag, dist;
  } rows[] = {
      {"Sirius\t6\t45\t-16\t43\t-1.4\t8.6", 6, 45, -16, 43, -1.4f, 8.6f},
      {"Vega\t18\t36\t38\t47\t0.03\t25", 18, 36, 38, 47, 0.03f, 25},
      {"Dim\t1\t2\t3\t4\t5.50\t1000", 1, 2, 3, 4, 5.5f, 1000},
      {"Cut\t123\t4567\t-89\t12\t12.345\t12345", 123, 456, -89, 12, 12.3f, 1234},  // windows of 3 and 4
      {"Empty\t\t5\tx\t7\t\t", 0, 5, 0, 7, 0, 0},                                  // no number reads 0
      {"Short", 0, 0, 0, 0, 0, 0},
  };
  for (const auto& r : rows) {
    auto s = astro::parseStarLine(r.line);
    EXPECT_FLOAT_EQ(s.raHours, r.raH) << r.line;
    EXPECT_FLOAT_EQ(s.raMinutes, r.raM) << r.line;
    EXPECT_FLOAT_EQ(s.decDegrees, r.decD) << r.line;
    EXPECT_FLOAT_EQ(s.decMinutes, r.decM) << r.line;
    EXPECT_FLOAT_EQ(s.magnitude, r.mag) << r.line;
    EXPECT_FLOAT_EQ(s.distance, r.dist) << r.line;
  }
  EXPECT_EQ(astro::parseStarLine("Betelgeuse\t5\t55\t7\t24\t0.5\t640").name, "Betelgeuse");
  auto minusZero = astro::parseStarLine("X\t1\t2\t-0\t30\t1\t1");
  EXPECT_TRUE(std::signbit(minusZero.decDegrees));
  auto link = astro::parseLinkedStarLine("5\t55\t7\t24\t12");
  EXPECT_EQ(link.link, 12);
  EXPECT_FLOAT_EQ(link.raHours, 5);
  auto vertex = astro::parseConstellationVertexLine("5\t55\t7\t24\t0.123456\t0.987654");
  EXPECT_FLOAT_EQ(vertex.u, 0.123456f);
  EXPECT_FLOAT_EQ(vertex.v, 0.987654f);
}

TEST(StarPointSize, BrightStarsGetTheCap) {
  EXPECT_FLOAT_EQ(astro::starPointSize(-1.4f, 1), 17.5f);
  EXPECT_FLOAT_EQ(astro::starPointSize(0.0f, 1), 17.5f);
  EXPECT_FLOAT_EQ(astro::starPointSize(1.3f, 2), 35.0f);
  EXPECT_NEAR(astro::starPointSize(5.5f, 1), std::pow(1 / 5.5, 1.2) * 25, 1e-4);
}

// ---- sky arrays ---------------------------------------------------------------------------------

class SkyFiles : public ::testing::Test {
 protected:
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_.path() / name) << text; }
  astro::StarField::Files files() const {
    return {(dir_.path() / "starCoord.txt").string(), (dir_.path() / "linkedStarMesh.txt").string(),
            (dir_.path() / "constellationImage.txt").string()};
  }
  astro::SkyParameters parameters() const {
    astro::SkyParameters p;
    p.time = platform::instantFromSwissCivil({2026, 12, 13, 22, 0, 0});
    p.latitude = 46.5f, p.longitude = 7.5f;
    p.radius = 17000;
    p.qualityResolution = 2;
    p.lightX = 1, p.lightY = -2, p.lightZ = 3;
    p.openingAltitude = 1200;
    return p;
  }
  void writeAll(
      const std::string& links = "6\t45\t-16\t43\t2\n6\t45\t-16\t43\t0\n18\t36\t38\t47\t4\n5\t55\t7\t24\t0\n") {
    write("starCoord.txt",
          "Sirius\t6\t45\t-16\t43\t-1.4\t8.6\nVega\t18\t36\t38\t47\t0.03\t25\nMizar\t13\t23\t54\t55\t2.2\t78\n");
    write("linkedStarMesh.txt", links);
    write("constellationImage.txt", "6\t45\t-16\t43\t0.1\t0.2\n18\t36\t38\t47\t0.3\t0.4\n5\t55\t7\t24\t0.5\t0.6\n");
  }
  testsupport::TempDir dir_;
};

TEST_F(SkyFiles, StarsPlanetsSunAndOrbInOrder) {
  writeAll();
  astro::StarField field(files());
  astro::SkyArrays sky;
  ASSERT_EQ(field.findStarsPosition(parameters(), sky), astro::SkyFileError::None);
  EXPECT_EQ(sky.starSize, 3 + 8 + 2);
  ASSERT_EQ(sky.starVertices.size(), 13u * 4);
  for (int i = 0; i < 11; ++i) {
    const float* v = &sky.starVertices[i * 4];
    EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 17000, 1) << i;
  }
  EXPECT_FLOAT_EQ(sky.starVertices[0 * 4 + 3], 35.0f);  // Sirius, magnitude −1.4: the cap
  const float* sun = &sky.starVertices[11 * 4];
  EXPECT_EQ(std::vector<float>(sun, sun + 4), (std::vector<float>{1, -2, 3, 1000}));
  const float* orb = &sky.starVertices[12 * 4];
  EXPECT_EQ(std::vector<float>(orb, orb + 4), (std::vector<float>{0, 1250, 0, 800}));
  EXPECT_FLOAT_EQ(sky.orbY, 1250);

  // Segments 1→2 and 3→4; line 1 and line 2 sit on Sirius.
  EXPECT_EQ(sky.linkedStarSize, 4);
  ASSERT_EQ(sky.starLinkedVertices.size(), 12u);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(sky.starLinkedVertices[c], sky.starVertices[c], 1e-3);
    EXPECT_NEAR(sky.starLinkedVertices[3 + c], sky.starVertices[c], 1e-3);
    EXPECT_NEAR(sky.starLinkedVertices[6 + c], sky.starVertices[4 + c], 1e-3);  // Vega
  }
  EXPECT_EQ(sky.constellationImageSize, 3);
  ASSERT_EQ(sky.constellationImage.size(), 15u);
  EXPECT_FLOAT_EQ(sky.constellationImage[3], 0.1f);
  EXPECT_FLOAT_EQ(sky.constellationImage[14], 0.6f);
  EXPECT_NEAR(sky.constellationImage[0], sky.starVertices[0], 1e-3);
}

TEST_F(SkyFiles, AnHourLaterTheSkyHasTurned) {
  writeAll();
  astro::StarField field(files());
  astro::SkyArrays a, b;
  auto p = parameters();
  field.findStarsPosition(p, a);
  p.time += 3600;
  field.findStarsPosition(p, b);
  EXPECT_NEAR(b.mst - a.mst, 15.04f, 0.01f);
  EXPECT_GT(std::fabs(a.starVertices[0] - b.starVertices[0]) + std::fabs(a.starVertices[2] - b.starVertices[2]), 100);
  EXPECT_EQ(a.starSize, b.starSize);  // the renderer keeps its buffer sizes
}

TEST_F(SkyFiles, FlightGameKeepsTheOrbAndDrawsNoFigures) {
  writeAll();
  astro::StarField field(files());
  auto p = parameters();
  p.planeGameMode = true;
  p.orbX = 10, p.orbY = 20, p.orbZ = 30;
  astro::SkyArrays sky;
  ASSERT_EQ(field.findStarsPosition(p, sky), astro::SkyFileError::None);
  const float* orb = &sky.starVertices[12 * 4];
  EXPECT_EQ(std::vector<float>(orb, orb + 3), (std::vector<float>{10, 20, 30}));
  EXPECT_EQ(sky.linkedStarSize, 0);
  EXPECT_EQ(sky.constellationImageSize, 0);
  EXPECT_TRUE(sky.starLinkedVertices.empty());
}

TEST_F(SkyFiles, LinksOfZeroOrPastTheEndDrawNothing) {
  writeAll("6\t45\t-16\t43\t0\n18\t36\t38\t47\t0\n5\t55\t7\t24\t9\n");
  astro::StarField field(files());
  astro::SkyArrays sky;
  ASSERT_EQ(field.findStarsPosition(parameters(), sky), astro::SkyFileError::None);
  EXPECT_EQ(sky.linkedStarSize, 0);
}

TEST_F(SkyFiles, MissingFilesAreReportedAndStopTheBuild) {
  astro::SkyArrays sky;
  {
    astro::StarField field(files());
    testing::internal::CaptureStderr();
    EXPECT_EQ(field.findStarsPosition(parameters(), sky), astro::SkyFileError::StarFile);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't open output star file!\n");
    EXPECT_EQ(sky.starSize, 0);
  }
  write("starCoord.txt", "Vega\t18\t36\t38\t47\t0.03\t25\n");
  {
    astro::StarField field(files());
    testing::internal::CaptureStderr();
    EXPECT_EQ(field.findStarsPosition(parameters(), sky), astro::SkyFileError::LinkedStarFile);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't open output linked star file!\n");
    EXPECT_EQ(sky.starSize, 1 + 8 + 2);
  }
  write("linkedStarMesh.txt", "18\t36\t38\t47\t0\n");
  {
    astro::StarField field(files());
    testing::internal::CaptureStderr();
    EXPECT_EQ(field.findStarsPosition(parameters(), sky), astro::SkyFileError::ConstellationImageFile);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't open output constellation image file!\n");
  }
}

}  // namespace
