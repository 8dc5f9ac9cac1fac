#include <gtest/gtest.h>

#include <cmath>

#include "alternate_names.h"
#include "grid.h"
#include "place_merge.h"
#include "places.h"
#include "records.h"

using namespace pd;

namespace {
std::string row(const std::string& name, double lat, double lon, const std::string& fc, const std::string& code,
                const std::string& cc, long pop, const std::string& elev, const std::string& dem,
                const std::string& alt = "") {
  return "1\t" + name + "\t" + name + "\t" + alt + "\t" + std::to_string(lat) + "\t" + std::to_string(lon) + "\t" + fc +
         "\t" + code + "\t" + cc + "\t\t\t\t\t\t" + std::to_string(pop) + "\t" + elev + "\t" + dem +
         "\tEurope/Zurich\t2024-01-01\n";
}
}  // namespace

TEST(Places, KindsClassesAndAreaFollowTheRows) {
  std::string ch = row("Matterhorn", 45.9764, 7.6586, "T", "PK", "CH", 0, "4478", "4300", "a,b,c,d,e,f,g,h,i,j,k") +
                   row("Uetliberg", 47.3497, 8.4918, "T", "HLL", "CH", 0, "870", "865") +
                   row("Zürich", 47.3667, 8.55, "P", "PPLA", "CH", 341730, "", "415") +
                   row("Hamlet", 46.5, 7.5, "P", "PPLL", "CH", 0, "", "900") +
                   row("Gotthardpass", 46.5594, 8.5614, "T", "PASS", "CH", 0, "2106", "2091") +
                   row("Zugersee", 47.1313, 8.48335, "H", "LK", "CH", 0, "", "413") +
                   row("Far away", 44.0, 7.0, "T", "PK", "CH", 0, "3000", "");
  std::string world = row("Annecy", 45.8992, 6.1294, "P", "PPLA3", "FR", 125000, "", "448") +
                      row("Zürich dup", 47.3667, 8.55, "P", "PPLA", "CH", 341730, "", "415") +
                      row("Milano", 45.46, 9.19, "P", "PPLA", "IT", 1300000, "", "120");
  auto swiss = parseGeoNames(ch), towns = parseGeoNames(world);
  ASSERT_EQ(swiss.size(), 7u);
  auto sets = classifyPlaces(swiss, towns, [](double lat, double) { return lat > 47.1 && lat < 47.2 ? 38.0 : 0.0; });

  const auto& peaks = sets.byKind[PlaceKind::Peak];
  ASSERT_EQ(peaks.size(), 2u);  // the peak outside the grid is left out
  EXPECT_EQ(peaks[0].name, "Matterhorn");
  EXPECT_EQ(peaks[0].sizeClass, 1);
  EXPECT_EQ(peaks[1].sizeClass, elevationClass(870) + 1);  // hills rank below peaks

  const auto& cities = sets.byKind[PlaceKind::City];
  ASSERT_EQ(cities.size(), 2u);  // Zurich and Annecy; the unpopulated hamlet and Milano (outside) are not towns here
  EXPECT_EQ(cities[0].name, "Zürich");
  EXPECT_EQ(cities[0].sizeClass, 1);
  EXPECT_EQ(sets.byKind[PlaceKind::CityAll].size(), 3u);  // plus the hamlet

  const auto& lakes = sets.byKind[PlaceKind::Lake];
  ASSERT_EQ(lakes.size(), 1u);
  EXPECT_EQ(lakes[0].sizeClass, 2);           // 38 km2
  EXPECT_DOUBLE_EQ(lakes[0].elevation, 413);  // the SRTM surface when no surveyed level

  std::string text = catalogueText(cities);
  std::string first = text.substr(0, text.find('\n') + 1);
  EXPECT_EQ(readFieldI(first, 5, 4), tileNumber(47.3667, 8.55));
  EXPECT_EQ(static_cast<unsigned char>(first[1]), 0x9F);
}

TEST(PlaceMerge, EntriesWithinOneGridStepOfAKeptPlaceBecomeItsAlternateNames) {
  // Offsets in metres north and east of one summit, in catalogue order (most important first).
  const double lat0 = 46.382, lon0 = 9.908;
  const double northDegree = 6371000.0 * M_PI / 180.0, eastDegree = northDegree * std::cos(lat0 * M_PI / 180.0);
  struct Entry {
    const char* name;
    int sizeClass;
    double north, east;
  } entries[] = {
      {"Piz Bernina", 1, 0, 0},    {"Pizzo Bianco", 2, 0, 0},  // the same point under another name
      {"Nordgipfel", 3, 30, 0},                                // within a grid step (37.7 m)
      {"Vorgipfel", 3, 60, 0},      // 60 m from the summit: its own place, though 30 m from a merged entry
      {"Piz Bernina", 4, 0, 10},    // the same name again: nothing new
      {"Fuorcla", 4, 0, 40},        // beyond a grid step
      {"Vorgipfel Ost", 5, 60, 20}  // 20 m from the Vorgipfel
  };
  std::vector<Place> places;
  for (const auto& e : entries) {
    Place p;
    p.name = e.name;
    p.sizeClass = e.sizeClass;
    p.lat = lat0 + e.north / northDegree;
    p.lon = lon0 + e.east / eastDegree;
    places.push_back(p);
  }
  EXPECT_EQ(mergeSamePoint(places), 4);
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[0].name, "Piz Bernina");
  EXPECT_EQ(places[0].alternates, (std::vector<std::string>{"Pizzo Bianco", "Nordgipfel"}));
  EXPECT_DOUBLE_EQ(places[0].lat, lat0);  // the main entry's position
  EXPECT_EQ(places[1].name, "Vorgipfel");
  EXPECT_EQ(places[1].alternates, (std::vector<std::string>{"Vorgipfel Ost"}));
  EXPECT_EQ(places[2].name, "Fuorcla");
  EXPECT_TRUE(places[2].alternates.empty());
}

TEST(Places, ARowThatIsNotGeoNamesIsAnErrorNamingItsLine) {
  const std::string good = row("Matterhorn", 45.9764, 7.6586, "T", "PK", "CH", 0, "4478", "4300");
  auto columns = [&](int n) {
    std::string line = "1";
    for (int i = 1; i < n; ++i) line += "\tx";
    return line + "\n";
  };
  struct Case {
    std::string text, says;
  } cases[] = {
      {good + columns(18), "line 2 has 18 columns, not 19"},
      {good + columns(20), "line 2 has 20 columns, not 19"},
      {good + row("Nowhere", 91, 7.5, "T", "PK", "CH", 0, "", ""), "line 2 has the latitude \"91.000000\""},
      {good + row("Nowhere", 46.5, -181, "T", "PK", "CH", 0, "", ""), "line 2 has the longitude \"-181.000000\""},
      {good + row("Peak", 46.5, 7.5, "T", "PK", "CH", 0, "high", ""), "line 2 has the elevation \"high\""},
      {"\n\n", "holds no rows"},
  };
  for (const auto& c : cases) {
    try {
      parseGeoNames(c.text);
      ADD_FAILURE() << "taken: " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // Windows line ends and blank lines are no fault.
  std::string crlf = good.substr(0, good.size() - 1) + "\r\n\n" + good;
  EXPECT_EQ(parseGeoNames(crlf).size(), 2u);
}

TEST(AlternateNames, TheNamesASearchCanUseRankedWithoutVariantsOrCodes) {
  struct Case {
    const char* name;
    const char* alternates;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      // Spelling and case variants of the main name, another script, codes and an address go.
      {"Mont Blanc",
       "Mont-Blanc,MONT BLANC,Montblanc,\xd0\x9c\xd0\xbe\xd0\xbd\xd0\xb1\xd0\xbb\xd0\xb0\xd0\xbd,LFLB,"
       "Mont Blanc 4808,https://en.wikipedia.org/wiki/Mont_Blanc,Monte Bianco,Monte Bianco",
       {"Monte Bianco"}},
      // Accents are kept where the catalogue's character set has them; a variant without them goes.
      {"Piz Palü", "Piz Palue,Piz Palu,Piz Palü", {"Piz Palue"}},
      // In GeoNames' alphabetical order the local names come late: names with a word of the
      // area's languages first, capitalised ones next, the rest last, each group in its order.
      {"Matterhorn",
       "Cervi,Cervin,Cervino,Cirvinu,Monte Cervino,Mont Cervin,gora Matterkhorn",
       {"Monte Cervino", "Mont Cervin", "Cervi", "Cervin", "Cervino", "Cirvinu", "gora Matterkhorn"}},
      {"Zermatt", "", {}},
      {"Zermatt", " , ,,", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(searchableAlternates(c.name, c.alternates), c.kept) << c.name;
  // At most `most`, the first of the ranking.
  EXPECT_EQ(searchableAlternates("A", "Bb,Cc,Monte Dd,Ee", 2), (std::vector<std::string>{"Monte Dd", "Bb"}));
}

TEST(AlternateNames, TheCatalogueLineGivesTheMergedNamesFirstThenTheLanguagesEachOnce) {
  Place p;
  p.name = "Piz Bernina";
  p.lat = 46.382;
  p.lon = 9.908;
  p.sizeClass = 1;
  p.alternates = {"Pizzo Bianco"};
  p.languageNames = {"Pizzo Bernina", "Piz Bianco", "pizzo bianco", "Bernina"};
  std::string line = catalogueText({p});
  EXPECT_EQ(line.substr(line.rfind('\t') + 1), "Pizzo Bianco|Pizzo Bernina|Piz Bianco|Bernina\n") << line;
}
