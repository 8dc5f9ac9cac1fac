#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "places/CatalogueRecord.h"
#include "platform/MacRoman.h"
#include "tests/support/TileFixture.h"

namespace {

using namespace places;

TEST(CatalogueRecord, FieldWidthsOfThePlaceRecord) {
  struct Row {
    const char* record;
    int field, width;
    double expected;
  } rows[] = {
      {"Name\t46.9876543219\t7.5\t3\t412\n", 2, kLatitudeWidth, 46.98765432},  // 13 characters, 11 read
      {"Name\t46.5\t7.123456789012\t3\t412\n", 3, kLongitudeWidth, 7.123456789},
      {"Name\t46.5\t7.5\t7\t412\n", 4, kSizeWidth, 7},  // the TAB ends the number
      {"Name\t46.5\t7.5\t12345\t412\n", 4, kSizeWidth, 1234},
      {"Name\t46.5\t7.5\tabc\t412\n", 4, kSizeWidth, 0},  // no number: 0
      {"Name\t46.5\n", 3, kLongitudeWidth, 0},            // missing field: 0
  };
  for (const auto& row : rows)
    EXPECT_DOUBLE_EQ(fieldNumber(row.record, row.field, row.width), row.expected) << row.record;
  EXPECT_EQ(recordTile("Name\t46.5\t7.5\t7\t412\textra\n"), 412);
  EXPECT_EQ(recordTile("Name\t46.5\t7.5\t7\t41234\n"), 4123);
}

TEST(CatalogueRecord, PlaceUserAndSkyRecords) {
  PlaceRecord p = parsePlaceRecord("Eiger\t46.577500\t8.005300\t2\t725\n");
  EXPECT_EQ(p.name, "Eiger");
  EXPECT_FLOAT_EQ(p.latitude, 46.5775f);
  EXPECT_FLOAT_EQ(p.longitude, 8.0053f);
  EXPECT_EQ(p.size, 2);
  EXPECT_EQ(p.tile, 725);

  UserPlaceRecord u = parseUserPlaceRecord("Hut\t46.5\t7.5\tXXXX\t725\tnice view\there\n");
  EXPECT_EQ(u.name, "Hut");
  EXPECT_EQ(u.tile, 725);
  EXPECT_EQ(u.description, "nice view\there\n");

  SkyRecord s = parseSkyRecord("Sirius\t6\t45\t-16\t43\t-1.4\t8.6\n");
  EXPECT_EQ(s.name, "Sirius");
  EXPECT_EQ(s.raHours, 6);
  EXPECT_EQ(s.raMinutes, 45);
  EXPECT_EQ(s.decDegrees, -16);
  EXPECT_EQ(s.decMinutes, 43);
  EXPECT_DOUBLE_EQ(s.magnitude, -1.4);
  EXPECT_DOUBLE_EQ(s.distance, 8.6);
  // Minus zero degrees keeps its sign for the declination's minutes.
  EXPECT_TRUE(std::signbit(parseSkyRecord("X\t1\t2\t-0\t30\t3\t4\n").decDegrees));
}

TEST(CatalogueRecord, NamesAreConvertedFromMacRoman) {
  // 0x8A ä, 0x9F ü, 0x8E é, 0xA7 ß in Mac OS Roman.
  PlaceRecord p = parsePlaceRecord(
      "Gr\x8A"
      "chen \x9F \x8E \xA7\t46.2\t7.8\t3\t1\n");
  EXPECT_EQ(p.name,
            "Gr\xC3\xA4"
            "chen \xC3\xBC \xC3\xA9 \xC3\x9F");
  EXPECT_EQ(platform::macRomanToUtf8("plain"), "plain");
  EXPECT_EQ(std::string(recordName("NoTab\n")), "NoTab");
}

TEST(CatalogueFile, ReadsAsA200ByteBufferDoes) {
  testsupport::TempDir dir;
  auto path = (dir.path() / "c.txt").string();
  std::string longLine(250, 'a');
  for (size_t i = 199; i < 250; ++i) longLine[i] = 'b';
  std::ofstream(path) << "first\t1\n"
                      << longLine << "\n"
                      << "last\t2\n";
  CatalogueFile file(path);
  ASSERT_TRUE(file.isOpen());
  std::vector<std::string> records;
  std::string r;
  while (file.next(r)) records.push_back(r);
  ASSERT_EQ(records.size(), 4u);  // the long line counts as two records
  EXPECT_EQ(records[1].size(), 199u);
  EXPECT_EQ(records[2], std::string(51, 'b') + "\n");  // begins with the 200th character
  EXPECT_EQ(records[3], "last\t2\n");

  CatalogueFile missing((dir.path() / "none.txt").string());
  EXPECT_FALSE(missing.isOpen());
  EXPECT_FALSE(missing.next(r));
}

}  // namespace
