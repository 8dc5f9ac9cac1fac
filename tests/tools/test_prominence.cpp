// Prominence of summits on small height fields: hand-derived values for the shapes that matter
// (a ridge with two summits, a plateau, a summit by the edge, twin summits, a massif on coarse
// ground whose invented crest stands above its surveyed summit), and every sample of random fields
// against a plain search written apart from the sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <random>
#include <set>
#include <stdexcept>

#include "grid.h"
#include "place_stage.h"
#include "prominence.h"

using namespace pd;

namespace {

// Prominence is measured on the heights the tiles hold, in steps of 5000 m / 65535 = 7.6 cm: the
// summit and the col each within half a step of the metres given.
constexpr double kTileStep = 0.08;

struct Sample {
  int x, y;
  float metres;
};

Field fieldOf(int w, int h, float base, const std::vector<Sample>& samples) {
  Field f(w, h, base);
  for (const auto& s : samples) f.at(s.x, s.y) = s.metres;
  return f;
}

struct Expected {
  int x, y;
  double prominence;
};

struct Shape {
  const char* name;
  Field field;
  std::vector<Expected> expected;
};

// The reference: for each candidate col c from the sample's own height down, the samples of at
// least c reachable from the sample (eight neighbours); the first c whose region holds a higher
// sample or a sample on the edge is the key col.
double searchedProminence(const Field& f, int sx, int sy) {
  const float top = f.at(sx, sy);
  std::set<float, std::greater<>> heights(f.v.begin(), f.v.end());
  for (float c : heights) {
    if (c > top) continue;
    std::vector<char> seen(f.v.size(), 0);
    std::deque<std::pair<int, int>> queue{{sx, sy}};
    seen[static_cast<size_t>(sy * f.w + sx)] = 1;
    while (!queue.empty()) {
      const auto [x, y] = queue.front();
      queue.pop_front();
      if (f.at(x, y) > top || x == 0 || y == 0 || x == f.w - 1 || y == f.h - 1) return top - c;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= f.w || ny >= f.h) continue;
          auto& s = seen[static_cast<size_t>(ny * f.w + nx)];
          if (s || f.at(nx, ny) < c) continue;
          s = 1;
          queue.emplace_back(nx, ny);
        }
    }
  }
  return 0;
}

}  // namespace

TEST(Prominence, HandDerivedShapes) {
  const Shape shapes[] = {
      // A (2000) and B (1500) on one ridge over a 100 m plain, the col between them at 1200 m:
      // B descends to 1200 m before the ground rises to A; A descends to the plain, 100 m, to
      // reach the edge.
      {"two summits on a ridge",
       fieldOf(9, 5, 100, {{2, 2, 2000}, {3, 2, 1600}, {4, 2, 1200}, {5, 2, 1300}, {6, 2, 1500}}),
       {{2, 2, 1900}, {6, 2, 300}, {4, 2, 0}}},
      // A flat top of 3 × 2 samples at 1800 m joined to a 2500 m summit by a col at 1000 m: every
      // sample of the flat top is the one summit, 800 m.
      {"a summit on a plateau",
       fieldOf(10, 6, 100,
               {{2, 2, 1800},
                {3, 2, 1800},
                {4, 2, 1800},
                {2, 3, 1800},
                {3, 3, 1800},
                {4, 3, 1800},
                {5, 2, 1000},
                {6, 2, 1400},
                {7, 2, 2500}}),
       {{2, 2, 800}, {4, 3, 800}, {3, 2, 800}, {7, 2, 2400}}},
      // E (1000 m) stands next to an edge sample of 900 m, and 400 m above the col towards a
      // 3000 m summit inside: beyond the edge may lie higher ground, so E's prominence is the
      // 100 m down to the edge (were the outside sea, it would be 600 m). The 3000 m summit's
      // best way out passes that col and E: 2600 m.
      {"a summit at the edge",
       fieldOf(8, 6, 200, {{0, 3, 900}, {1, 3, 1000}, {2, 3, 400}, {3, 3, 600}, {4, 2, 800}, {5, 2, 3000}}),
       {{1, 3, 100}, {5, 2, 2600}, {0, 3, 0}}},
      // Two summits of the same height: neither has higher ground, both descend to the plain.
      {"twin summits",
       fieldOf(9, 5, 100, {{2, 2, 1500}, {3, 2, 1100}, {4, 2, 1100}, {5, 2, 1500}}),
       {{2, 2, 1400}, {5, 2, 1400}}},
  };
  for (const auto& shape : shapes) {
    std::vector<std::pair<int, int>> cells;
    for (const auto& e : shape.expected) cells.emplace_back(e.x, e.y);
    const auto prominence = prominenceOfCells(shape.field, cells);
    ASSERT_EQ(prominence.size(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
      EXPECT_NEAR(prominence[i], shape.expected[i].prominence, kTileStep)
          << shape.name << " at " << cells[i].first << "," << cells[i].second;
  }
}

TEST(Prominence, EverySampleOfRandomFieldsAgreesWithAPlainSearch) {
  struct Case {
    unsigned seed;
    int levels;  // few levels: many plateaus and equal summits
  } cases[] = {{1, 6}, {2, 20}, {3, 3000}, {4, 12}, {5, 3000}};
  for (const auto& c : cases) {
    std::mt19937 random(c.seed);
    std::uniform_int_distribution<int> level(0, c.levels - 1);
    Field f(13, 9);
    // Levels spread over 0 … 4000 m, within the tiles' range.
    for (auto& v : f.v) v = static_cast<float>(level(random) * (4000 / c.levels));
    std::vector<std::pair<int, int>> cells;
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x) cells.emplace_back(x, y);
    const auto prominence = prominenceOfCells(f, cells);
    for (size_t i = 0; i < cells.size(); ++i)
      ASSERT_NEAR(prominence[i], searchedProminence(f, cells[i].first, cells[i].second), kTileStep)
          << "seed " << c.seed << " at " << cells[i].first << "," << cells[i].second;
  }
}

TEST(Prominence, SeveralSummitsOnOneSampleEachGetItsValue) {
  const Field f = fieldOf(7, 5, 100, {{3, 2, 900}});
  const auto prominence = prominenceOfCells(f, {{3, 2}, {3, 2}, {1, 1}, {3, 2}});
  ASSERT_EQ(prominence.size(), 4u);
  for (size_t i : {0, 1, 3}) EXPECT_NEAR(prominence[i], 800, kTileStep) << i;
  EXPECT_EQ(prominence[2], 0);
}

TEST(Prominence, ACatalogueSummitNearItsTopIsTakenThereButAForeSummitStays) {
  // A cone of 30 m a sample rising to 3000 m at (20, 10); on its flank a fore-summit of its own at
  // (8, 10), 2800 m, ringed by a notch at 2700 m (100 m down before the flank rises again); a bump
  // of 10 m at (26, 10), not a summit of its own; a higher, steeper cone far off at (60, 10).
  Field f(80, 21, 0);
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x) {
      const double main = 3000 - 30 * std::max(std::abs(x - 20), std::abs(y - 10));
      const double far = 3500 - 100 * std::max(std::abs(x - 60), std::abs(y - 10));
      f.at(x, y) = static_cast<float>(std::max({0.0, main, far}));
    }
  for (int y = 9; y <= 11; ++y)
    for (int x = 7; x <= 9; ++x) f.at(x, y) = 2700;
  f.at(8, 10) = 2800;
  f.at(26, 10) += 10 + 30;  // 10 m above its neighbour towards the top
  struct Case {
    double x, y;
    std::pair<int, int> top;
  } cases[] = {
      {23.2, 14.1, {20, 10}},  // 4 samples down the flank: the top
      {26.1, 10.2, {20, 10}},  // on the small bump: the top it belongs to
      {8.3, 9.8, {8, 10}},     // the fore-summit is a summit of its own
      {31.6, 10.0, {20, 10}},  // 12 samples out: the top just within reach
      {36.0, 10.0, {24, 10}},  // 16 samples out: the highest within reach
  };
  for (const auto& c : cases) EXPECT_EQ(summitCell(f, c.x, c.y), c.top) << c.x << "," << c.y;
}

TEST(Prominence, ACatalogueSummitOnAPlateauStandsForThePlateau) {
  // A flat top at 1800 m over a 100 m plain and a 1900 m sample on the plain beside it: from the
  // flat top the way to 1900 m descends 1700 m, so the top keeps its own summit; from the plain
  // the highest ground within reach is the 1900 m sample.
  const Field f = fieldOf(10, 6, 100, {{2, 2, 1800}, {3, 2, 1800}, {2, 3, 1800}, {3, 3, 1800}, {6, 4, 1900}});
  EXPECT_EQ(summitCell(f, 3.2, 2.9), std::make_pair(3, 3));  // the nearest of its equal samples
  EXPECT_EQ(summitCell(f, 2.4, 2.4), std::make_pair(2, 2));
  EXPECT_EQ(summitCell(f, 0.6, 2.4), std::make_pair(6, 4));
}

namespace {

// A massif over a 100 m plain, along row 2 of 11 × 5 samples: S (2000 m, surveyed 1950 m) at 2, a
// col of 1900 m at 3, a crest C of 2200 m at 4 with no catalogue entry, a col of 1200 m at 5, and
// B (1650 m, surveyed 1600 m) at 6. On coarse ground C is the invented detail's, on measured
// ground a true top.
Field massif() { return fieldOf(11, 5, 100, {{2, 2, 2000}, {3, 2, 1900}, {4, 2, 2200}, {5, 2, 1200}, {6, 2, 1650}}); }

std::vector<std::uint8_t> measuredAt(const Field& f, const std::vector<std::pair<int, int>>& cells) {
  std::vector<std::uint8_t> flags(f.v.size(), 0);
  for (const auto& [x, y] : cells) flags[static_cast<size_t>(y * f.w + x)] = 1;
  return flags;
}

}  // namespace

TEST(Prominence, OnCoarseGroundOnlySurveyedSummitsAreHigherGround) {
  const Field f = massif();
  const std::vector<std::uint8_t> everything(f.v.size(), 1), nothing(f.v.size(), 0);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> measured;
    double surveyedB;
    double s, b;  // expected prominence of S and B
  } cases[] = {
      // Every sample true: S's higher ground is C, past the 1900 m col: 2000 - 1900; B reaches the
      // region of C and S at the 1200 m col: 1650 - 1200.
      {"all measured", everything, 1600, 100, 450},
      {"all measured (no flags)", {}, 1600, 100, 450},
      // Nothing measured: C is no higher ground, S is the massif's highest summit and descends to
      // the plain, which reaches the edge: 2000 - 100. B meets S's region at the col: 1650 - 1200.
      {"all coarse", nothing, 1600, 1900, 450},
      // C's sample measured, the rest coarse: C is true ground, 250 m above S's surveyed 1950 m:
      // S descends to the 1900 m col, 2000 - 1900; B as before.
      {"the crest measured", measuredAt(f, {{4, 2}}), 1600, 100, 450},
      // B surveyed at 2100 m ranks above S (1950 m) though its sample is lower: S descends to the
      // 1200 m col before B's ground, 2000 - 1200; B descends to the plain, 1650 - 100.
      {"the survey ranks the summits", nothing, 2100, 800, 1550},
      // B without a surveyed height ranks by its sample, below S: as in "all coarse".
      {"a summit without a surveyed height", nothing, std::nan(""), 1900, 450},
  };
  for (const auto& c : cases) {
    const auto prominence = prominenceOfSummits(f, c.measured, {{{2, 2}, 1950}, {{6, 2}, c.surveyedB}});
    ASSERT_EQ(prominence.size(), 2u);
    EXPECT_NEAR(prominence[0], c.s, kTileStep) << c.what;
    EXPECT_NEAR(prominence[1], c.b, kTileStep) << c.what;
  }
}

TEST(Prominence, MeasuredFlagsOfAnotherSizeAreRefused) {
  EXPECT_THROW(prominenceOfSummits(massif(), std::vector<std::uint8_t>(3, 1), {{{2, 2}, 1950}}), std::invalid_argument);
}

TEST(Prominence, TheCatalogueStepMeasuresPeaksOnCoarseGroundByTheirSurveyedHeights) {
  // The massif's S as a catalogue peak at its sample, nothing measured: as in the case "all
  // coarse" above, 2000 - 100. A peak without a surveyed height on C ranks by its sample, so it is
  // S's higher ground: C 2200 - 100 and S 2000 - 1900.
  const Field f = massif();
  const std::vector<std::uint8_t> coarse(f.v.size(), 0);
  auto peak = [](const char* name, int x, int y, double elevation) {
    Place p;
    p.name = name;
    p.lat = gridLat(y);
    p.lon = gridLon(x);
    p.elevation = elevation;
    return p;
  };
  PlaceSets alone;
  alone.byKind[PlaceKind::Peak] = {peak("S", 2, 2, 1950)};
  mergeAndMeasurePlaces(alone, f, coarse);
  EXPECT_NEAR(alone.byKind[PlaceKind::Peak][0].prominence, 1900, kTileStep);

  PlaceSets named;
  named.byKind[PlaceKind::Peak] = {peak("S", 2, 2, 1950), peak("C", 4, 2, -1e9)};
  mergeAndMeasurePlaces(named, f, coarse);
  EXPECT_NEAR(named.byKind[PlaceKind::Peak][0].prominence, 100, kTileStep);
  EXPECT_NEAR(named.byKind[PlaceKind::Peak][1].prominence, 2100, kTileStep);
}
