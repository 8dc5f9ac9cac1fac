// The main menu's search over every kind: a peak found as a town is, each result with its kind,
// names beginning with the text first, typed positions in both spellings, and a position outside
// the area refused rather than listed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pickers/EveryKindSearch.h"
#include "places/PlaceKinds.h"

namespace {

using pickers::CatalogueEntry;
using pickers::EveryKindSearch;
using pickers::NameFolder;
using pickers::PlaceCatalogue;

PlaceCatalogue catalogue(int kind, const std::vector<std::pair<std::string, std::pair<float, float>>>& places) {
  NameFolder folder("fr");
  std::vector<CatalogueEntry> entries;
  int index = 1;
  for (const auto& [name, at] : places) {
    CatalogueEntry e;
    // "Name|Other" gives the place another name.
    const auto bar = name.find('|');
    e.name = name.substr(0, bar);
    if (bar != std::string::npos) {
      e.alternates.push_back(name.substr(bar + 1));
      e.foldedAlternates.push_back(folder.fold(e.alternates.back()));
    }
    e.folded = folder.fold(e.name);
    e.index = index++;
    e.latitude = at.first;
    e.longitude = at.second;
    entries.push_back(e);
  }
  return PlaceCatalogue(kind, std::move(entries));
}

EveryKindSearch engadineSearch() {
  std::vector<PlaceCatalogue> kinds;
  kinds.push_back(catalogue(places::kCityAll, {{"Pontresina", {46.4957f, 9.9011f}}, {"Samedan", {46.5340f, 9.8720f}}}));
  kinds.push_back(catalogue(places::kPeak, {{"Piz Languard", {46.4881f, 9.9564f}},
                                            {"Pilatus|Mont Pilate", {46.9790f, 8.2550f}},
                                            {"Munt Pers", {46.4219f, 9.9492f}}}));
  kinds.push_back(catalogue(places::kGlacier, {{"Vadret da Pers", {46.4150f, 9.9600f}}}));
  kinds.push_back(catalogue(places::kSee, {{"Lej da San Murezzan", {46.4930f, 9.8450f}}}));
  // From Pontresina.
  return EveryKindSearch(std::move(kinds), NameFolder("fr"), 46.4957f, 9.9011f);
}

TEST(EveryKindSearch, PeaksAreFoundWithTheirKindAndDistance) {
  auto search = engadineSearch();
  search.doSearch("piz languard");
  ASSERT_EQ(search.results().size(), 1u);
  const auto& r = search.results()[0];
  EXPECT_EQ(r.name, "Piz Languard");
  EXPECT_EQ(r.kind, places::kPeak);
  EXPECT_NEAR(r.latitude, 46.4881, 1e-4);
  // 0.0076° of latitude (845 m) and 0.0553° of longitude at 46.49° N (4.24 km): about 4.3 km.
  EXPECT_NEAR(r.distanceMetres, 4330, 60);
  search.doSearch("PILATUS");
  ASSERT_EQ(search.results().size(), 1u);
  EXPECT_EQ(search.results()[0].kind, places::kPeak);
  // Found by its other name, which the result shows.
  search.doSearch("pilate");
  ASSERT_EQ(search.results().size(), 1u);
  EXPECT_EQ(search.results()[0].name, "Pilatus (Mont Pilate)");
}

TEST(EveryKindSearch, NamesBeginningWithTheTextComeFirstWhateverTheirKind) {
  auto search = engadineSearch();
  search.doSearch("pers");
  // "Vadret da Pers" holds the text further on; "Munt Pers" too: none begins with it.
  ASSERT_EQ(search.results().size(), 2u);
  EXPECT_EQ(search.results()[0].name, "Munt Pers");  // peaks before glaciers among equals
  EXPECT_EQ(search.results()[1].name, "Vadret da Pers");
  search.doSearch("p");
  ASSERT_EQ(search.results().size(), 5u);  // "Samedan" and the lake hold no "p"
  EXPECT_EQ(search.results()[0].name, "Pontresina");
  EXPECT_EQ(search.results()[1].name, "Piz Languard");
  EXPECT_EQ(search.results()[2].name, "Pilatus");
  EXPECT_EQ(search.results()[3].name, "Munt Pers");
  EXPECT_EQ(search.results()[4].name, "Vadret da Pers");
}

TEST(EveryKindSearch, TypedPositionsInsideTheAreaAreAResultAndOutsideItAreRefused) {
  struct Case {
    const char* text;
    bool listed, outside;
    double latitude, longitude;
  } cases[] = {
      {"46.5, 7.9", true, false, 46.5, 7.9},   {"46.5-7.9", true, false, 46.5, 7.9},
      {" 46.5 ,7.9 ", true, false, 46.5, 7.9}, {"48.85, 2.35", false, true, 0, 0},  // Paris
      {"46.5-12", false, true, 0, 0},          {"45.8-7.0", false, true, 0, 0},     // on the bound
      {"46.5 7.9", false, false, 0, 0},  // no separator: a name, and none matches
  };
  auto search = engadineSearch();
  for (const auto& c : cases) {
    search.doSearch(c.text);
    EXPECT_EQ(search.positionOutsideArea(), c.outside) << c.text;
    ASSERT_EQ(search.results().size(), c.listed ? 1u : 0u) << c.text;
    if (!c.listed) continue;
    EXPECT_EQ(search.results()[0].kind, -1) << c.text;
    EXPECT_DOUBLE_EQ(search.results()[0].latitude, c.latitude) << c.text;
    EXPECT_DOUBLE_EQ(search.results()[0].longitude, c.longitude) << c.text;
  }
}

TEST(EveryKindSearch, ABlankTextListsNothing) {
  auto search = engadineSearch();
  search.doSearch("   ");
  EXPECT_TRUE(search.results().empty());
  EXPECT_FALSE(search.positionOutsideArea());
}

}  // namespace
