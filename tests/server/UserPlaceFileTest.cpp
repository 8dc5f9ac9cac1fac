#include <gtest/gtest.h>

#include "platform/MacRoman.h"
#include "server/PlaceRules.h"
#include "server/UserPlaceFile.h"

namespace {

TEST(UserPlaceFile, LongestAcceptedRecordFitsTheReadersLineBuffer) {
  // Widest numbers and texts the rules let through, in two-byte UTF-8 characters.
  server::PlaceRecord place{"F", "U", "", "", 47.850000, 10.500000, server::kMaxAltitude};
  for (size_t i = 0; i < server::kMaxNameLength; ++i) place.name += "\xC3\xA9";
  for (size_t i = 0; i < server::kMaxDescriptionLength; ++i) place.description += "\xC3\xBC";
  place.altitude = -100;
  auto line = platform::utf8ToMacRoman(server::userPlaceLine(place));
  ASSERT_TRUE(line);
  EXPECT_LE(line->size(), 199u);
}

TEST(UserPlaceFile, RecordFieldsAreReadAtTheirFixedWidths) {
  server::PlaceRecord place{"F", "U", "Chalet", "after the bridge", 46.0, 7.5, 1200};
  std::string line = server::userPlaceLine(place);
  // Fields after the name: latitude (11), longitude (11), unused (4), tile (4), description.
  size_t t1 = line.find('\t');
  size_t t2 = line.find('\t', t1 + 1), t3 = line.find('\t', t2 + 1), t4 = line.find('\t', t3 + 1),
         t5 = line.find('\t', t4 + 1);
  EXPECT_EQ(line.substr(0, t1), "Chalet");
  EXPECT_DOUBLE_EQ(std::atof(line.substr(t1 + 1, 11).c_str()), 46.0);
  EXPECT_DOUBLE_EQ(std::atof(line.substr(t2 + 1, 11).c_str()), 7.5);
  EXPECT_LE(t4 - t3 - 1, 4u);
  EXPECT_EQ(std::atoi(line.substr(t4 + 1, 4).c_str()), 104);
  EXPECT_EQ(line.substr(t5 + 1), "after the bridge\n");
}

}  // namespace
