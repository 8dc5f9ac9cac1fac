// The about screen's list of the data set's sources, read from an ATTRIBUTION file as the data
// builder writes it.
#include <gtest/gtest.h>

#include "app/shell/DataSources.h"

namespace {

const char* kAttribution =
    "Data sources of this resource set and their required attributions\n"
    "==================================================================\n"
    "\n"
    "Elevation\n"
    "- Copernicus DEM GLO-30 (18 tiles): produced using Copernicus WorldDEM-30\n"
    "  (c) DLR e.V. 2010-2014 and (c) Airbus Defence and Space GmbH 2014-2018.\n"
    "- Any elevation files imported with --dem remain under their own licences.\n"
    "\n"
    "Land cover\n"
    "- (c) ESA WorldCover project 2021; CC BY 4.0.\n"
    "\n"
    "Places\n"
    "- Place names (c) GeoNames (geonames.org), CC BY 4.0:\n"
    "  the dumps of Switzerland, Italy.\n"
    "\n"
    "BSD-3-Clause licence terms (d3-celestial, swiss-maps)\n"
    "Redistribution and use in source and binary forms, with or without modification, are\n"
    "  permitted provided that the following conditions are met.\n";

}  // namespace

TEST(DataSources, OneEntryPerItemUnderItsHeadingWithItsLinesJoined) {
  const auto sources = app::dataSources(kAttribution);
  ASSERT_EQ(sources.size(), 4u);
  EXPECT_EQ(sources[0].heading, "Elevation");
  EXPECT_EQ(sources[0].notice,
            "Copernicus DEM GLO-30 (18 tiles): produced using Copernicus WorldDEM-30 (c) DLR e.V. 2010-2014 and (c) "
            "Airbus Defence and Space GmbH 2014-2018.");
  EXPECT_EQ(sources[1].heading, "Elevation");
  EXPECT_EQ(sources[2].heading, "Land cover");
  EXPECT_EQ(sources[2].notice, "(c) ESA WorldCover project 2021; CC BY 4.0.");
  EXPECT_EQ(sources[3].heading, "Places");
  EXPECT_EQ(sources[3].notice, "Place names (c) GeoNames (geonames.org), CC BY 4.0: the dumps of Switzerland, Italy.");
}

TEST(DataSources, NoFileOrNoItemsGiveNoEntries) {
  EXPECT_TRUE(app::dataSources("").empty());
  EXPECT_TRUE(app::dataSources("Data sources\n============\n\nSome words, no list.\n").empty());
  EXPECT_TRUE(app::dataSources("- an item before any heading\n").empty());
}
