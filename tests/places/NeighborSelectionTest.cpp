#include <gtest/gtest.h>

#include <GeographicLib/LocalCartesian.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "places/CatalogueRecord.h"
#include "places/NeighborSelection.h"
#include "tests/places/PlacesFixture.h"

namespace {

using namespace places;
using placestest::LoadedPanorama;
using placestest::placeLine;

constexpr float kPi = 3.14159265f;
constexpr float kLat = 46.55f, kLon = 7.98f;
// Grid pixel of the observer.
const double kX = LoadedPanorama::gridX(kLon), kY = LoadedPanorama::gridY(kLat);

double flat(double, double) { return 1000; }

// A round mountain of `height` metres above 1000 m, `sigma` pixels wide, `east`/`south` pixels
// from the observer.
testsupport::HeightFunction mountain(double east, double south, double height, double sigma) {
  return [=](double gx, double gy) {
    double dx = gx - (kX + east), dy = gy - (kY + south);
    return 1000 + height * std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma));
  };
}

// Position `east` and `south` pixels from the observer.
std::pair<float, float> at(double east, double south) { return LoadedPanorama::gridLatLong(kX + east, kY + south); }

std::string line(const std::string& name, double east, double south, int size = 3) {
  auto [lat, lon] = at(east, south);
  return placeLine(name, lat, lon, size);
}

TEST(SelectionSortOrder, AscendingStableWithTheSentinelLast) {
  std::vector<int> order = selectionSortOrder({5, 2, 9, 2, 0, 5});
  EXPECT_EQ(order, (std::vector<int>{4, 1, 3, 0, 5, 2, 6}));
  EXPECT_EQ(selectionSortOrder({}), (std::vector<int>{0}));
  // A key without a value cannot get lost: it goes last, before the sentinel.
  EXPECT_EQ(selectionSortOrder({3, std::nanf(""), 1}), (std::vector<int>{2, 0, 1, 3}));
}

TEST(SelectionSortOrder, TheFastOrderIsTheSameOrder) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> coarse(0, 40);  // many equal keys
  for (int round = 0; round < 20; ++round) {
    std::vector<float> keys(static_cast<size_t>(round * 13));
    for (auto& k : keys) k = static_cast<float>(coarse(random)) * 250.0f;
    if (!keys.empty()) keys[keys.size() / 2] = std::nanf("");
    EXPECT_EQ(stableKeyOrder(keys), selectionSortOrder(keys)) << keys.size() << " keys";
  }
}

TEST(NeighborSelection, ArraysHoldThePlacesOfLoadedTilesSortedWithTheirLineNumbers) {
  LoadedPanorama p(kLat, kLon, flat);
  p.writeCatalogue(kPeak, placeLine("Far away", 46.0f, 6.5f, 1)  // tile not loaded
                              + line("East", 130, 0)             // ≈ 4.9 km
                              + line("North", 0, -53)            // ≈ 2 km
                              + line("Twin A", -80, 0)           // ≈ 3 km, same place twice
                              + line("Twin B", -80, 0) + line("South", 0, 100));
  p.useKind(kPeak);
  auto& s = *p.selection;
  s.findNeighborsArrays(true, true, true);

  EXPECT_EQ(s.neighboorArraySize, 5);
  ASSERT_EQ(s.arrayLength, 5);
  EXPECT_EQ(s.currentNeighborsNumber, 5);
  EXPECT_EQ(s.neighbor_nameArray, (std::vector<std::string>{"North", "Twin A", "Twin B", "South", "East"}));
  EXPECT_EQ(s.neighbor_indexArray, (std::vector<int>{3, 4, 5, 6, 2}));
  for (int i = 1; i < s.arrayLength; ++i) EXPECT_LE(s.neighbor_distanceArray[i - 1], s.neighbor_distanceArray[i]);
  EXPECT_NEAR(s.neighbor_distanceArray[0], 53 * 37.7, 60);
  // Azimuths clockwise from north in [0, 2π).
  EXPECT_NEAR(std::fmod(s.neighbor_horizAngleArray[0] + kPi, 2 * kPi), kPi, 0.02);  // north
  EXPECT_NEAR(s.neighbor_horizAngleArray[1], 1.5f * kPi, 0.02);                     // west
  EXPECT_NEAR(s.neighbor_horizAngleArray[3], kPi, 0.02);                            // south
  EXPECT_NEAR(s.neighbor_horizAngleArray[4], 0.5f * kPi, 0.02);                     // east
  // Flat ground: the peaks (5 m added) are level with the eye (5 m above the ground).
  for (float v : s.neighbor_vertAngleArray) EXPECT_NEAR(v, kPi / 2, 1e-3);
  for (float v : s.neighbor_visibilityArray) EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(s.neighbor_sizeArray[0], 3);
}

TEST(NeighborSelection, ProminenceAndGroundHeightTravelWithTheirPlaceThroughTheSort) {
  // The mountain of 1500 m over the 1000 m plain, 6 km east; field 6 of the records gives the
  // prominence, a record without it none.
  LoadedPanorama p(kLat, kLon, mountain(160, 0, 1500, 12), 25);
  auto with = [](std::string record, const char* prominence) {
    record.pop_back();
    return record + "\t" + prominence + "\tOther Name\n";
  };
  p.writeCatalogue(kPeak, with(line("Top", 160, 0), "1480") + line("Plain", 0, -200) + with(line("Near", 0, 20), "12"));
  p.useKind(kPeak);
  auto& s = *p.selection;
  s.findNeighborsArrays(true, true, true);
  ASSERT_EQ(s.neighbor_nameArray, (std::vector<std::string>{"Near", "Top", "Plain"}));
  EXPECT_EQ(s.neighbor_prominenceArray, (std::vector<float>{12, 1480, places::kUnknownProminence}));
  EXPECT_NEAR(s.neighbor_altitudeArray[1], 2500, 10);  // the mountain's top
  EXPECT_NEAR(s.neighbor_altitudeArray[0], 1000, 1);
  EXPECT_NEAR(s.neighbor_altitudeArray[2], 1000, 1);

  // A label record copies them; an emptied one has none.
  s.setRecordFromEntry(12, 1);
  ASSERT_GE(s.target_name.size(), 13u);
  EXPECT_EQ(s.target_name[12], "Top");
  EXPECT_EQ(s.target_prominence[12], 1480);
  EXPECT_NEAR(s.target_altitude[12], 2500, 10);
  s.setRecordFromEntry(0, 1);
  ASSERT_EQ(s.target_prominence[0], 1480);
  s.cleanTargets();
  EXPECT_EQ(s.target_prominence[0], places::kUnknownProminence);
  EXPECT_EQ(s.target_altitude[0], 0);
}

TEST(NeighborSelection, ElevationAngleAndVisibilityOverTheRelief) {
  // A 1500 m mountain 6 km east; one peak on its top, one hidden behind it, one open to the north
  // and one open but beyond the visibility distance.
  LoadedPanorama p(kLat, kLon, mountain(160, 0, 1500, 12), 25);
  p.writeCatalogue(kPeak,
                   line("Top", 160, 0) + line("Behind", 240, 0) + line("Open", 0, -200) + line("Too far", 0, 300));
  p.useKind(kPeak);
  auto& s = *p.selection;
  s.view.visibilityDistance = 10000;
  s.findNeighborsArrays(false, true, true);
  ASSERT_EQ(s.arrayLength, 4);
  ASSERT_EQ(s.neighbor_nameArray[0], "Top");

  // The elevation seen on the earth (GeographicLib's frame at the observer), raised by the usual
  // refraction's bend of k s² / 2R over the 6 km.
  auto [lat, lon] = at(160, 0);
  const GeographicLib::LocalCartesian frame(kLat, kLon, 0, GeographicLib::Geocentric::WGS84());
  double east, north, up;
  frame.Forward(lat, lon, p.map->returnElevation(lat, lon) + 5, east, north, up);
  const double d = std::hypot(east, north);
  up += 0.13 * d * d / (2 * 6.381e6);
  EXPECT_NEAR(s.neighbor_vertAngleArray[0], kPi / 2 + std::atan2(up - s.view.my_altitude, d), 2e-5);
  EXPECT_GT(s.neighbor_vertAngleArray[0] - kPi / 2, 0.2f);  // ≈ 14° above the horizon

  std::map<std::string, float> visibility;
  for (int i = 0; i < s.arrayLength; ++i) visibility[s.neighbor_nameArray[i]] = s.neighbor_visibilityArray[i];
  // The line to the summit grazes its convex top just before it: partly visible.
  EXPECT_GE(visibility["Top"], 0.6f);
  EXPECT_LT(visibility["Top"], 1.0f);
  EXPECT_EQ(visibility["Behind"], 0.0f);
  EXPECT_EQ(visibility["Open"], 1.0f);
  EXPECT_EQ(visibility["Too far"], 0.0f);  // 11 km > 10 km

  // Without the visibility flag nothing is computed.
  s.findNeighborsArrays(false, true, false);
  for (float v : s.neighbor_visibilityArray) EXPECT_EQ(v, 0.0f);
}

TEST(NeighborSelection, PeaksAreSeenFromFiveMetresAboveTheEyeOtherKindsFromTheEye) {
  // A 4 m bank half-way to the place: it hides a place at ground level from the eye, not a peak.
  auto bank = [](double gx, double gy) { return std::fabs(gx - (kX + 60)) < 2 ? 1004.0 : 1000.0; };
  LoadedPanorama p(kLat, kLon, bank);
  const std::string text = line("Beyond the bank", 120, 0);
  p.writeCatalogue(kPeak, text);
  p.writeCatalogue(kCity, text);
  auto& s = *p.selection;
  p.useKind(kPeak);
  s.findNeighborsArrays(false, false, true);
  EXPECT_EQ(s.neighbor_visibilityArray.at(0), 1.0f);
  p.useKind(kCity);
  s.findNeighborsArrays(false, false, true);
  EXPECT_EQ(s.neighbor_visibilityArray.at(0), 0.0f);
}

TEST(NeighborSelection, StarKindAddsThePlanetsConstellationsDoNot) {
  LoadedPanorama p(kLat, kLon, flat);
  p.writeCatalogue(kStar, "Low\t1\t0\t10\t0\t1.0\t100\nHigh\t2\t0\t60\t0\t2.0\t200\nAlso low\t3\t0\t10\t0\t3.0\t300\n");
  p.writeCatalogue(kConstellation, "Orion\t5\t30\t5\t0\t0\t0\n");
  auto& s = *p.selection;
  // Elevation = declination degrees, azimuth = 15° per hour of right ascension.
  s.hooks.findAltitudeAndAzimut = [](float raH, float, float decD, float) { return std::pair{decD, raH * 15}; };
  s.hooks.planetsPositions = [](int, int, int, int, int, int) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 8; ++i)
      lines.push_back("Planet " + std::to_string(i) + "\t4\t0\t" + std::to_string(20 + i) + "\t0\t1\t1\n");
    return lines;
  };
  p.useKind(kStar);
  // Unsorted: the catalogue's stars, then the planets.
  s.findNeighborsArrays(false, false, true);
  EXPECT_EQ(s.neighbor_indexArray, (std::vector<int>{1, 2, 3, -1, -2, -3, -4, -5, -6, -7, -8}));
  s.findNeighborsArrays(false, true, true);
  EXPECT_EQ(s.neighboorArraySize, 3 + 8);
  ASSERT_EQ(s.arrayLength, 11);
  // Lowest first; equal elevations keep the catalogue order; the planets carry −1 … −8.
  EXPECT_EQ(s.neighbor_indexArray, (std::vector<int>{1, 3, -1, -2, -3, -4, -5, -6, -7, -8, 2}));
  EXPECT_NEAR(s.neighbor_vertAngleArray[0], (10 + 90) * kPi / 180, 1e-5);
  EXPECT_NEAR(s.neighbor_horizAngleArray[10], 30 * kPi / 180, 1e-5);
  EXPECT_FLOAT_EQ(s.neighbor_distanceArray[10], 200);
  EXPECT_EQ(s.neighbor_sizeArray[10], 0);
  // Open sky over flat ground: every object above the horizon is visible.
  for (float v : s.neighbor_visibilityArray) EXPECT_FLOAT_EQ(v, 0.8f);

  p.useKind(kConstellation);
  s.findNeighborsArrays(false, true, true);
  EXPECT_EQ(s.neighboorArraySize, 1 + 8);
  ASSERT_EQ(s.arrayLength, 1);
  EXPECT_EQ(s.neighbor_nameArray[0], "Orion");
}

TEST(NeighborSelection, StarBehindAMountainIsHidden) {
  LoadedPanorama p(kLat, kLon, mountain(100, 0, 2000, 15));
  p.writeCatalogue(kStar, "East low\t0\t0\t5\t0\t1\t1\nWest low\t0\t0\t5\t0\t1\t1\n");
  auto& s = *p.selection;
  int star = 0;
  s.hooks.findAltitudeAndAzimut = [&](float, float, float decD, float) {
    return std::pair{decD, ++star == 1 ? 90.0f : 270.0f};
  };
  p.useKind(kStar);
  s.findNeighborsArrays(false, false, true);
  ASSERT_EQ(s.arrayLength, 2);
  EXPECT_EQ(s.neighbor_visibilityArray[0], 0.0f);  // notVisibleAlpha
  EXPECT_FLOAT_EQ(s.neighbor_visibilityArray[1], 0.8f);
}

TEST(NeighborSelection, MissingCatalogueReportsAndKeepsTheArrays) {
  LoadedPanorama p(kLat, kLon, flat);
  p.writeCatalogue(kPass, line("Col", 50, 0));
  auto& s = *p.selection;
  int errors = 0;
  s.hooks.fileError = [&] { ++errors; };
  p.useKind(kPass);
  s.findNeighborsArrays(false, true, true);
  ASSERT_EQ(s.arrayLength, 1);
  std::filesystem::remove(settings::Manager::sharedInstance().coordinatePath(kPass));
  testing::internal::CaptureStderr();
  s.findNeighborsArrays(false, true, true);
  s.getInfoTargetInIndex(1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't open output target file!\nCan't open output target file!\n");
  EXPECT_EQ(errors, 2);
  EXPECT_EQ(s.arrayLength, 1);
  EXPECT_EQ(s.neighbor_nameArray.at(0), "Col");
}

// A file that is no catalogue (a web page, a picture, a folder) is named with what is wrong and
// reported as a file error; the arrays stay as the last good catalogue left them. A user place
// whose description runs past a record's 199 bytes is no garbage.
TEST(NeighborSelection, AFileThatIsNoCatalogueIsReportedByNameAndLine) {
  LoadedPanorama p(kLat, kLon, flat);
  auto& s = *p.selection;
  int errors = 0;
  s.hooks.fileError = [&] { ++errors; };
  const std::string path = settings::Manager::sharedInstance().coordinatePath(kPass);
  p.writeCatalogue(kPass, line("Col", 50, 0));
  p.useKind(kPass);
  s.findNeighborsArrays(false, true, true);
  ASSERT_EQ(s.arrayLength, 1);
  const struct {
    std::string text, message;
  } cases[] = {
      {"<html>\n<body>gone</body>\n", "line 1: no latitude (too few tabs)"},
      {line("Col", 50, 0) + "Pass\tfour\t7.5\t3\t412\n", "line 2: the latitude \"four\" is not a number"},
      {std::string("\x89PNG\0\0\0\n", 8), "line 1 holds a NUL byte: not a text file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    p.writeCatalogue(kPass, c.text);
    testing::internal::CaptureStderr();
    errors = 0;
    s.findNeighborsArrays(false, true, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "error: the place catalogue " + path + " is not a catalogue: " + c.message + "\n");
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(s.arrayLength, 1);
    EXPECT_EQ(s.neighbor_nameArray.at(0), "Col");
  }
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  testing::internal::CaptureStderr();
  s.findNeighborsArrays(false, true, true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "error: the place catalogue " + path + " is not a catalogue: cannot be read (Is a directory)\n");
  std::filesystem::remove(path);

  const auto [lat, lon] = at(50, 0);
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "\t%.6f\t%.6f\t1200\t%d\t", lat, lon, terrain::tileNumberAt(lat, lon));
  p.writeCatalogue(kUser, "Hut" + std::string(numbers) + std::string(300, 'd') + "\nHut 2" + numbers + "short\n");
  p.useKind(kUser);
  errors = 0;
  s.findNeighborsArrays(false, true, true);
  EXPECT_EQ(errors, 0);
  ASSERT_EQ(s.arrayLength, 2);  // the rest of the long line is a record of no loaded tile, as always
}

// ---- places in view and label records ----------------------------------------------------------

// Neighbour arrays set by hand: names P0 … Pn−1 with the given azimuths and visibilities.
void setEntries(NeighborSelection& s, const std::vector<float>& azimuths, const std::vector<float>& visibilities) {
  const size_t n = azimuths.size();
  s.arrayLength = s.currentNeighborsNumber = static_cast<int>(n);
  s.neighbor_nameArray.clear();
  for (size_t i = 0; i < n; ++i) s.neighbor_nameArray.push_back("P" + std::to_string(i));
  s.neighbor_horizAngleArray = azimuths;
  s.neighbor_visibilityArray = visibilities;
  s.neighbor_vertAngleArray.assign(n, kPi / 2);
  s.neighbor_sizeArray.assign(n, 1);
  s.neighbor_distanceArray.assign(n, 0);
  for (size_t i = 0; i < n; ++i) s.neighbor_distanceArray[i] = 1000.0f * (i + 1);
  s.neighbor_indexArray.clear();
  for (size_t i = 0; i < n; ++i) s.neighbor_indexArray.push_back(static_cast<int>(i) + 1);
  s.headingTargetIndex.assign(n, 0);
}

TEST(NeighborSelection, PlacesInViewWrapAroundNorthAndSkipHiddenOnes) {
  LoadedPanorama p(kLat, kLon, flat);
  auto& s = *p.selection;
  s.view.focusFOV = 0.3f;
  setEntries(s, {0.1f, 6.2f, 3.0f, 0.2f, 0.25f}, {1, 0.6f, 1, 0, 0.7f});
  s.findheadingTarget(0);
  ASSERT_EQ(s.headingArrayLength, 3);
  EXPECT_EQ(s.headingTargetIndex[0], 0);
  EXPECT_EQ(s.headingTargetIndex[1], 1);  // 6.2 rad is 0.083 rad west of north
  EXPECT_EQ(s.headingTargetIndex[2], 4);
}

TEST(NeighborSelection, LabelRecordsPageAndFollowTheOverlayOrder) {
  LoadedPanorama p(kLat, kLon, flat);
  p.useKind(kPeak);  // nbreTarget = 1 × 2 + 4 = 6
  auto& s = *p.selection;
  ASSERT_EQ(s.mode.nbreTarget, 6);
  setEntries(s, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1});
  s.view.focusFOV = 0.1f;
  s.findheadingTarget(0);
  ASSERT_EQ(s.headingArrayLength, 5);
  // Screen positions the overlay gives to the places P2, P3, P4 (records 0, 1, 2 at offset 2).
  const float xs[] = {100.7f, 300, 50}, ys[] = {50, 10, 20.9f};
  s.hooks.getTargetScreenCoordinates = [&](int slot) {
    s.target_x[slot] = xs[slot];
    s.target_y[slot] = ys[slot];
  };
  s.findTargetInArray(2);
  // Mean x = (100 + 300 + 50) / 3 = 150: right of it by x + y (310), left by x − y (50.7, 29.1).
  EXPECT_EQ(s.visible_target_number, 3);
  EXPECT_EQ(s.target_name[0], "P4");
  EXPECT_EQ(s.target_name[1], "P2");
  EXPECT_EQ(s.target_name[2], "P3");
  EXPECT_EQ(s.target_x[0], 50);
  EXPECT_EQ(s.target_y[0], 20);  // truncated
  EXPECT_EQ(s.target_x[1], 100);
  EXPECT_EQ(s.target_index[2], 4);
  EXPECT_FLOAT_EQ(s.target_dist[2], 4000);
  for (int i = 3; i < 6; ++i) {
    EXPECT_EQ(s.target_name[i], "");
    EXPECT_EQ(s.target_x[i], 999999.0f);
  }
  EXPECT_TRUE(s.findTargetInArrayDone);

  // An offset beyond the places in view leaves every record empty.
  s.findTargetInArray(7);
  EXPECT_EQ(s.visible_target_number, 0);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(s.target_name[i], "");
    EXPECT_EQ(s.target_x[i], 999999.0f);
    EXPECT_EQ(s.target_y[i], 999999.0f);
  }
}

TEST(NeighborSelection, SearchModeShowsOnlyTheSearchedPlace) {
  LoadedPanorama p(kLat, kLon, flat);
  p.useKind(kPeak);
  auto& s = *p.selection;
  setEntries(s, {0, 0}, {1, 1});
  s.view.focusFOV = 0.1f;
  s.findheadingTarget(0);
  s.hooks.getTargetScreenCoordinates = [&](int slot) { s.target_x[slot] = s.target_y[slot] = 10.0f * (slot + 1); };
  s.detail_name = "Searched";
  s.detail_index = 42;
  s.view.searchMode = true;
  s.findTargetInArray(0);
  EXPECT_EQ(s.visible_target_number, 1);
  EXPECT_EQ(s.target_name[0], "Searched");
  EXPECT_EQ(s.target_index[0], 42);
  // With the map screen open the places in view are labelled as usual.
  s.view.mapOpen = true;
  s.findTargetInArray(0);
  EXPECT_EQ(s.visible_target_number, 2);
}

// ---- one place -------------------------------------------------------------------------------

TEST(NeighborSelection, HighestPeakNearbyIgnoresBracketsAndFarPeaks) {
  auto terrain = [](double gx, double gy) {
    auto bump = [&](double e, double s, double h) {
      double dx = gx - (kX + e), dy = gy - (kY + s);
      return h * std::exp(-(dx * dx + dy * dy) / (2 * 10.0 * 10.0));
    };
    return 1000 + bump(100, 0, 1200) + bump(-100, 0, 2000) + bump(0, 100, 800) + bump(0, -250, 2500);
  };
  LoadedPanorama p(kLat, kLon, terrain, 25);
  p.writeCatalogue(
      kPeak, line("Mid", 100, 0) + line("Big [closed]", -100, 0) + line("Low", 0, 100) + line("Far giant", 0, -250));
  p.useKind(kPeak);
  auto& s = *p.selection;
  s.view.visibilityDistance = 8000;  // the giant is 9.4 km away
  s.findNeighborsArrays(false, true, true);
  ASSERT_EQ(s.arrayLength, 4);
  auto [lat, lon] = at(100, 0);
  char expected[64];
  std::snprintf(expected, sizeof expected, "Mid (%.0f m)", p.map->returnElevation(lat, lon));
  EXPECT_EQ(s.findUpperTargetNeighboor(), expected);
  EXPECT_NEAR(p.map->returnElevation(lat, lon), 2200, 5);

  s.view.visibilityDistance = 1000;
  EXPECT_EQ(s.findUpperTargetNeighboor(), "");
}

TEST(NeighborSelection, FullRecordOfOnePlace) {
  LoadedPanorama p(kLat, kLon, flat);
  p.writeCatalogue(kGlacier, line("First", 10, 0, 2) + line("Second", 20, 0, 8));
  p.writeCatalogue(kUser, "Hut\t46.56\t7.99\tXXXX\t725\tBring water\n");
  p.writeCatalogue(kStar, "Vega\t18\t37\t38\t47\t0.0\t25\n");
  auto& s = *p.selection;
  s.hooks.planetsPositions = [](int, int, int, int, int, int) {
    return std::vector<std::string>{"Mercury\t1\t2\t3\t4\t-0.5\t0\n", "Venus\t5\t6\t-7\t8\t-4.0\t0\n"};
  };
  p.useKind(kGlacier);
  s.getInfoTargetInIndex(2);
  EXPECT_EQ(s.detail_name, "Second");
  EXPECT_EQ(s.detail_size, 8);
  EXPECT_EQ(s.detail_index, 2);
  EXPECT_NEAR(s.detail_altitude, 1000, 0.1);
  auto [lat, lon] = at(20, 0);
  EXPECT_NEAR(s.detail_latitude, lat, 1e-5);
  EXPECT_NEAR(s.detail_longitude, lon, 1e-5);
  // Beyond the last line nothing changes.
  s.getInfoTargetInIndex(3);
  EXPECT_EQ(s.detail_name, "Second");
  EXPECT_EQ(s.detail_index, 2);

  p.useKind(kUser);
  s.getInfoTargetInIndex(1);
  EXPECT_EQ(s.detail_name, "Hut");
  EXPECT_EQ(s.detail_description, "Bring water\n");
  EXPECT_EQ(s.detail_size, 0);

  p.useKind(kStar);
  s.getInfoTargetInIndex(1);
  EXPECT_EQ(s.detail_name, "Vega");
  EXPECT_EQ(s.detail_ra_h, 18);
  EXPECT_EQ(s.detail_dec_m, 47);
  EXPECT_FLOAT_EQ(s.detail_distance, 25);
  s.getInfoTargetInIndex(-2);
  EXPECT_EQ(s.detail_name, "Venus");
  EXPECT_EQ(s.detail_dec_h, -7);
  EXPECT_EQ(s.detail_appa, -4.0);
  EXPECT_EQ(s.detail_index, -2);
}

TEST(NeighborSelection, SearchedPlaceHiddenIsFaintAndFarIsHalfVisible) {
  LoadedPanorama p(kLat, kLon, mountain(100, 0, 2000, 10));
  auto& s = *p.selection;
  p.useKind(kCity);
  auto [lat, lon] = at(200, 0);
  s.detail_name = "Behind";
  s.detail_latitude = lat;
  s.detail_longitude = lon;
  s.detail_altitude = p.map->returnElevation(lat, lon);
  s.detail_index = 7;
  s.computeSearchTarget();
  EXPECT_FLOAT_EQ(s.detail_visibility, 0.4f);
  EXPECT_EQ(p.map->notVisibleAlpha(), 0.0f);
  EXPECT_NEAR(s.detail_horizAngle, kPi / 2, 0.02);
  EXPECT_EQ(s.target_name[0], "Behind");
  EXPECT_FLOAT_EQ(s.target_visibility[0], 0.4f);
  EXPECT_EQ(s.target_index[0], 7);

  s.view.visibilityDistance = 5000;  // the place is 7.5 km away
  s.computeSearchTarget();
  EXPECT_FLOAT_EQ(s.detail_visibility, 0.8f);
}

TEST(NeighborSelection, MovingToThePlaceInFocus) {
  LoadedPanorama p(kLat, kLon, mountain(0, -60, 800, 20));
  auto& s = *p.selection;
  p.useKind(kPeak);
  auto [lat, lon] = at(0, -60);
  s.detail_latitude = lat;
  s.detail_longitude = lon;
  s.view.searchMode = true;
  const float ground = p.map->returnElevation(lat, lon);
  TargetMove move = s.defineTargetPosition();
  EXPECT_NEAR(move.newAltitude, ground + 10, 1e-3);
  // The true offsets on the earth (GeographicLib's frame at the old position).
  const GeographicLib::LocalCartesian frame(kLat, kLon, 0, GeographicLib::Geocentric::WGS84());
  double east, north, up;
  frame.Forward(lat, lon, 0, east, north, up);
  EXPECT_NEAR(move.north, north, 1);
  EXPECT_NEAR(move.east, east, 1);
  EXPECT_NEAR(move.elevationHandle, 1 - move.newAltitude / 15000, 1e-6);
  EXPECT_TRUE(move.leftSearchMode);
  EXPECT_FALSE(s.view.searchMode);
  EXPECT_EQ(p.map->myAltitude(), move.newAltitude);
  EXPECT_EQ(s.view.my_latitude, lat);
  auto [x, y] = p.map->blockCoordinates(lat, lon);
  EXPECT_EQ(p.map->myXCoord, x);
  EXPECT_EQ(p.map->myYCoord, y);
}

}  // namespace
