#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "astro/PlanetsPositions.h"
#include "pickers/PlaceSearch.h"
#include "places/PlaceKinds.h"
#include "platform/MacRoman.h"
#include "tests/support/TileFixture.h"

namespace {

using pickers::NameFolder;
using pickers::PlaceCatalogue;
using pickers::PlaceSearch;

// A city catalogue as the data set writes it: Mac OS Roman names, fixed-width numbers.
const char* const kCities[][3] = {
    {"Bern", "46.9480000", "7.4474000"},        {"Gruyères", "46.5839000", "7.0822000"},
    {"Zermatt", "46.0207000", "7.7491000"},     {"Zürich", "47.3769000", "8.5417000"},
    {"Saint-Imier", "47.1528000", "6.9978000"}, {"Sankt Moritz", "46.4908000", "9.8355000"},
    {"Genève", "46.2044000", "6.1432000"},      {"Château-d'Œx", "46.4747000", "7.1373000"},
};

class CityCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string text;
    for (const auto& city : kCities)
      text += *platform::utf8ToMacRoman(city[0]) + "\t" + city[1] + "\t" + city[2] + "\t3\t100\n";
    path_ = (dir_.path() / "cityCoord_all.txt").string();
    std::ofstream(path_, std::ios::binary) << text;
  }
  PlaceSearch search(const std::string& language, float latitude = 46.9480f, float longitude = 7.4474f) {
    NameFolder folder(language);
    auto catalogue = PlaceCatalogue::load(path_, places::kCityAll, folder);
    EXPECT_TRUE(catalogue.has_value());
    return PlaceSearch(std::move(*catalogue), std::move(folder), latitude, longitude);
  }
  testsupport::TempDir dir_;
  std::string path_;
};

TEST_F(CityCatalogue, NamesMatchIgnoringCaseAndAccentsInEachLanguage) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
    std::vector<int> indices;
  };
  const Case cases[] = {
      {"gruyeres", {"Gruyères"}, {2}},
      {"ZERMATT", {"Zermatt"}, {3}},
      {"GRUYÈRES", {"Gruyères"}, {2}},
      {"zurich", {"Zürich"}, {4}},
      {"ZÜRICH", {"Zürich"}, {4}},
      {"geneve", {"Genève"}, {7}},
      {"chateau-d'oex", {"Château-d'Œx"}, {8}},
      {"s", {"Gruyères", "Saint-Imier", "Sankt Moritz"}, {2, 5, 6}},
      {"mor", {"Sankt Moritz"}, {6}},
      {"lausanne", {}, {}},
  };
  for (const char* language : {"fr", "de", "en"}) {
    auto s = search(language);
    for (const auto& c : cases) {
      s.doSearch(c.text);
      EXPECT_EQ(s.searchNameArray, c.names) << language << " " << c.text;
      EXPECT_EQ(s.searchIndexArray, c.indices) << language << " " << c.text;
      EXPECT_EQ(s.search_index, c.indices.empty() ? -1 : c.indices.front()) << language << " " << c.text;
    }
  }
}

TEST_F(CityCatalogue, ChoosingAResultGivesItsPositionAndDistance) {
  auto s = search("fr", 46.0207f, 7.7491f);
  s.doSearch("zermatt");
  ASSERT_EQ(s.distanceArray, std::vector<std::string>{"0.0 km"});
  s.doSearch("gruyeres");
  ASSERT_TRUE(s.chooseFirst());
  EXPECT_EQ(s.search_index, 2);
  EXPECT_NEAR(s.search_latitude, 46.5839, 1e-5);
  EXPECT_NEAR(s.search_longitude, 7.0822, 1e-5);
  // Zermatt to Gruyères, about 79 km on the map.
  double km = std::stod(s.distanceArray[0]);
  EXPECT_GT(km, 75);
  EXPECT_LT(km, 85);
  EXPECT_FALSE(s.chooseRow(1));
}

TEST_F(CityCatalogue, ReturnTakesATypedPositionInsideTheAreaWhenNoNameMatches) {
  struct Case {
    const char* text;
    bool chosen;
    double latitude, longitude;
  };
  const Case cases[] = {
      {"46.5-7.9", true, 46.5, 7.9}, {" 46.5 - 7.9 ", true, 46.5, 7.9}, {"47-8", true, 47, 8},
      {"46.5-12", false, 0, 0},      {"45.8-7.9", false, 0, 0},         {"46.5-5.9", false, 0, 0},
      {"47.85-8", false, 0, 0},      {"46.5-7.9-1", false, 0, 0},       {"46.5", false, 0, 0},
      {"-46.5-7.9", false, 0, 0},    {"lat-lon", false, 0, 0},
  };
  auto s = search("en");
  for (const auto& c : cases) {
    s.search_latitude = s.search_longitude = 0;
    s.doSearch(c.text);
    ASSERT_TRUE(s.searchNameArray.empty()) << c.text;
    EXPECT_EQ(s.chooseFirst(), c.chosen) << c.text;
    if (!c.chosen) continue;
    EXPECT_EQ(s.search_index, -1) << c.text;
    EXPECT_DOUBLE_EQ(s.search_latitude, c.latitude) << c.text;
    EXPECT_DOUBLE_EQ(s.search_longitude, c.longitude) << c.text;
  }
}

TEST(PlaceSearchLimit, TheHundredAndFirstMatchIsNeverListed) {
  testsupport::TempDir dir;
  const auto path = (dir.path() / "peakCoord.txt").string();
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= 150; ++i) out << "Piz " << i << "\t46.5000000\t9.0000000\t5\t600\n";
  }
  NameFolder folder("de");
  auto catalogue = PlaceCatalogue::load(path, places::kPeak, folder);
  ASSERT_TRUE(catalogue);
  PlaceSearch s(std::move(*catalogue), std::move(folder), 46.5f, 9.0f);
  s.doSearch("PIZ");
  ASSERT_EQ(s.searchNameArray.size(), 100u);
  EXPECT_EQ(s.searchIndexArray.front(), 1);
  EXPECT_EQ(s.searchIndexArray.back(), 100);
  EXPECT_EQ(s.searchNameArray.back(), "Piz 100");
  EXPECT_EQ(s.distanceArray.size(), 100u);

  // The panorama's own neighbours: an empty text lists the first hundred unchanged.
  pickers::NeighbourList neighbours;
  for (int i = 0; i < 120; ++i) {
    neighbours.names.push_back(i == 7 ? "Dent Blanche" : "Piz " + std::to_string(i));
    neighbours.indices.push_back(1000 + i);
    neighbours.distances.push_back(12345.0f + i * 1000);
  }
  s.setNeighbours(neighbours);
  s.useNeighborArray = true;
  s.doSearch("");
  ASSERT_EQ(s.searchNameArray.size(), 100u);
  EXPECT_EQ(s.searchNameArray[99], "Piz 99");
  EXPECT_EQ(s.searchIndexArray[0], 1000);
  EXPECT_EQ(s.distanceArray[0], "12.3 km");
  s.doSearch("DENT BLANCHE");
  EXPECT_EQ(s.searchNameArray, std::vector<std::string>{"Dent Blanche"});
  EXPECT_EQ(s.distanceArray, std::vector<std::string>{"19.3 km"});
  s.doSearch("46.5-7.9");
  EXPECT_FALSE(s.chooseFirst());  // typed positions only while the catalogue is searched
}

TEST(PlaceSearchSky, PlanetsFollowTheStarsWithNegativeIndices) {
  testsupport::TempDir dir;
  const auto path = (dir.path() / "starCoord.txt").string();
  std::ofstream(path, std::ios::binary) << "Sirius\t6\t45\t-16\t42\t-1.4\t8.6\nMarsik\t1\t2\t3\t4\t5.0\t99.0\n";
  NameFolder folder("fr");
  auto catalogue = PlaceCatalogue::load(path, places::kStar, folder);
  ASSERT_TRUE(catalogue);
  catalogue->addPlanetLines(astro::PlanetsPositions::computeWithDay(1, 7, 2026, 22, 0, 0), folder);
  PlaceSearch s(std::move(*catalogue), std::move(folder), 46.5f, 7.5f);
  s.doSearch("mars");
  ASSERT_EQ(s.searchNameArray, (std::vector<std::string>{"Marsik", "MARS"}));
  EXPECT_EQ(s.searchIndexArray, (std::vector<int>{2, -3}));
  EXPECT_EQ(s.distanceArray[0], "99.0 al");
  s.doSearch("sirius");
  EXPECT_EQ(s.distanceArray, std::vector<std::string>{"8.6 al"});
  s.doSearch("neptune");
  EXPECT_EQ(s.searchIndexArray, std::vector<int>{-7});
}

TEST(PlaceSearchFile, AMissingCatalogueIsReported) {
  EXPECT_FALSE(PlaceCatalogue::load("/nonexistent/cityCoord.txt", places::kCity, NameFolder("en")).has_value());
}

}  // namespace

TEST(PlaceSearchAlternates, APlaceIsFoundByTheNamesOfTheEntriesMergedIntoIt) {
  // A peak catalogue as the data set writes it: prominence in field 6, alternate names in field 7.
  testsupport::TempDir dir;
  const auto path = (dir.path() / "peakCoord.txt").string();
  std::ofstream(path, std::ios::binary) << "Piz Bernina\t46.381647\t9.907738\t1\t347\t1669\tPizzo Bianco\n"
                                        << "Piz Julier\t46.490000\t9.760000\t3\t346\t600\t"
                                        << *platform::utf8ToMacRoman("Piz Güglia") << "\n"
                                        << *platform::utf8ToMacRoman("Piz Palü")
                                        << "\t46.378000\t9.960000\t1\t347\t880\n"
                                        << "Biancograt\t46.390000\t9.905000\t2\t347\t\n";
  NameFolder folder("de");
  auto catalogue = PlaceCatalogue::load(path, places::kPeak, folder);
  ASSERT_TRUE(catalogue);
  PlaceSearch s(std::move(*catalogue), std::move(folder), 46.49f, 9.76f);
  struct Case {
    const char* text;
    std::vector<std::string> shown;
    std::vector<int> indices;
  } cases[] = {
      {"bianco", {"Piz Bernina (Pizzo Bianco)", "Biancograt"}, {1, 4}},  // by its other name, and by its own
      {"GUGLIA", {"Piz Julier (Piz Güglia)"}, {2}},                      // accents and case ignored there too
      {"bernina", {"Piz Bernina"}, {1}},                                 // its own name first
      {"palu", {"Piz Palü"}, {3}},
  };
  for (const auto& c : cases) {
    s.doSearch(c.text);
    std::vector<std::string> shown;
    for (size_t i = 0; i < s.searchNameArray.size(); ++i) shown.push_back(s.shownName(i));
    EXPECT_EQ(shown, c.shown) << c.text;
    EXPECT_EQ(s.searchIndexArray, c.indices) << c.text;
  }
  s.doSearch("pizzo bianco");
  ASSERT_TRUE(s.chooseFirst());
  EXPECT_EQ(s.searchNameArray.front(), "Piz Bernina");
  EXPECT_EQ(s.searchAlternateArray.front(), "Pizzo Bianco");
  EXPECT_FLOAT_EQ(static_cast<float>(s.search_latitude), 46.381647f);

  // Among the panorama's neighbours (names and catalogue indices only) as well.
  pickers::NeighbourList neighbours;
  neighbours.names = {"Piz Palü", "Piz Bernina"};
  neighbours.indices = {3, 1};
  neighbours.distances = {21000, 15000};
  s.setNeighbours(neighbours);
  s.useNeighborArray = true;
  s.doSearch("pizzo");
  ASSERT_EQ(s.searchNameArray, std::vector<std::string>{"Piz Bernina"});
  EXPECT_EQ(s.shownName(0), "Piz Bernina (Pizzo Bianco)");
  EXPECT_EQ(s.searchIndexArray, std::vector<int>{1});
}
