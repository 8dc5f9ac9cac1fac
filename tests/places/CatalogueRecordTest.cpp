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

// Each record knows its line and whether it begins it: the checks below look at line beginnings
// only, so that the rest of a long line (a user place's description) is never taken for garbage.
TEST(CatalogueFile, RecordsKnowTheirLineAndWhatIsNoTextFile) {
  testsupport::TempDir dir;
  const auto path = (dir.path() / "c.txt").string();
  std::ofstream(path) << "first\t1\n" << std::string(250, 'a') << "\nlast\t2";  // no line feed at the end
  CatalogueFile file(path);
  std::vector<std::pair<int, bool>> seen;
  std::string r;
  while (file.next(r)) seen.emplace_back(file.line(), file.startsLine());
  EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}, {2, false}, {3, true}}));
  EXPECT_EQ(file.error(), std::nullopt);

  std::ofstream(path, std::ios::binary) << std::string("ok\t1\nbad\0line\n", 14);
  CatalogueFile binary(path);
  EXPECT_TRUE(binary.next(r));
  EXPECT_FALSE(binary.next(r));
  EXPECT_EQ(binary.error(), "line 2 holds a NUL byte: not a text file");

  CatalogueFile folder(dir.path().string());  // opens, as folders do, but reads nothing
  EXPECT_FALSE(folder.next(r));
  EXPECT_EQ(folder.error(), "cannot be read (Is a directory)");
}

TEST(CatalogueRecord, TheRecordBeginningALineHoldsTheNumbersThatPlaceIt) {
  const struct {
    const char* record;
    RecordShape shape;
    std::optional<std::string> error;
  } cases[] = {
      {"Eiger\t46.577500\t8.005300\t2\t725\n", RecordShape::Place, std::nullopt},
      {"Hut\t46.5\t7.5\tXXXX\t725\tnice view\n", RecordShape::Place, std::nullopt},  // the altitude is not read
      {"Eiger\t46.5775\t8.0053\t2\t725\r\n", RecordShape::Place, std::nullopt},
      {"\n", RecordShape::Place, std::nullopt},  // an empty line is no record
      {"Sirius\t6\t45\t-16\t43\t-1.4\t8.6\n", RecordShape::Sky, std::nullopt},
      {"<!DOCTYPE html>\n", RecordShape::Place, "no latitude (too few tabs)"},
      {"Eiger\t46.5775\t8.0053\n", RecordShape::Place, "no tile (too few tabs)"},
      {"Eiger\tnorth\t8.0053\t2\t725\n", RecordShape::Place, "the latitude \"north\" is not a number"},
      {"Eiger\tnan\t8.0053\t2\t725\n", RecordShape::Place, "the latitude \"nan\" is not a number"},
      {"Eiger\t46.5\tinf\t2\t725\n", RecordShape::Place, "the longitude \"inf\" is not a number"},
      {"Eiger\t46.5\t8.0\t2\t\n", RecordShape::Place, "the tile \"\" is not a number"},
      {"Sirius\t6\t45\t-16\n", RecordShape::Sky, "no declination minutes (too few tabs)"},
      {"Sirius\t6h\t45\t-16\t43\t-1.4\t8.6\n", RecordShape::Sky, std::nullopt},  // read as 6, as always
  };
  for (const auto& c : cases) EXPECT_EQ(recordShapeError(c.record, c.shape), c.error) << c.record;
}

}  // namespace
