// Reading the sources with their checks: a zip member whole, an R raster grid cell by cell, an
// SRTM tile's bounds; what each refuses is in test_broken_sources.cpp.
#include <gtest/gtest.h>

#include <cmath>

#include "file_error.h"
#include "rraster.h"
#include "source_checks.h"
#include "source_fixture.h"
#include "zip_member.h"

using namespace pd;
using pd::testing::Scratch;
using pd::testing::srtmTile;
using pd::testing::storedZip;
using pd::testing::writeAll;
using pd::testing::zipOf;

TEST(ZipMember, StoredAndDeflatedMembersAreReadWhole) {
  Scratch s;
  std::string rows;
  for (int i = 0; i < 3000; ++i) rows += pd::testing::geoNamesPeak(i, 46.5, 8.0 + i * 1e-4, 1000 + i);
  struct Case {
    const char* what;
    std::string archive, member;
  } cases[] = {
      // 0xCBF43926 is the CRC-32 of "123456789", the check value of the CRC's definition.
      {"stored", storedZip("CH.txt", "123456789", 0xCBF43926), "123456789"},
      {"stored, with an archive comment", storedZip("CH.txt", "123456789", 0xCBF43926, "dump of 7 May 2026"),
       "123456789"},
      {"stored, empty", storedZip("CH.txt", "", 0), ""},
      {"deflated, second of two members", zipOf(s, {{"readme.txt", "about the dump"}, {"CH.txt", rows}}), rows},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeAll(s / "CH.zip", c.archive);
    EXPECT_EQ(readZipMember(s / "CH.zip", "CH.txt", 1 << 30), c.member);
  }
}

TEST(ZipMember, ARecordedCrcOrSizeLimitThatTheMemberBreaksIsAnError) {
  Scratch s;
  writeAll(s / "CH.zip", storedZip("CH.txt", "123456789", 0xCBF43927));
  try {
    readZipMember(s / "CH.zip", "CH.txt", 1 << 30);
    ADD_FAILURE() << "a wrong CRC-32 was taken";
  } catch (const FileError& e) {
    EXPECT_EQ(e.file(), s / "CH.zip");
    EXPECT_EQ(e.problem(), "is damaged: the CRC-32 of CH.txt does not match the archive's");
  }
  writeAll(s / "CH.zip", storedZip("CH.txt", "123456789", 0xCBF43926));
  EXPECT_THROW(readZipMember(s / "CH.zip", "CH.txt", 8), FileError);  // 9 bytes, more than allowed
}

TEST(RRasterGrid, CellsAreReadFromTheNorthWestInEitherByteOrder) {
  // 3 columns × 2 rows; -9999 is no data.
  const int cells[6] = {100, 200, -9999, 400, 500, 4393};
  struct Case {
    const char* order;
    bool big;
  } cases[] = {{"little", false}, {"big", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    Scratch s;
    std::string bytes;
    for (int v : cells) {
      char lo = static_cast<char>(v & 0xFF), hi = static_cast<char>((v >> 8) & 0xFF);
      bytes += c.big ? std::string{hi, lo} : std::string{lo, hi};
    }
    writeAll(s / "g.grd",
             std::string("[georeference]\nnrows= 2\nncols= 3\nxmin= 7\nymin= 46\nxmax= 7.3\nymax= 46.2\n") +
                 "[data]\ndatatype= INT2S\nbyteorder= " + c.order + "\nnodatavalue= -9999\n");
    writeAll(s / "g.gri", bytes);
    RRaster r = readRRaster(s / "g.grd");
    ASSERT_EQ(r.cols, 3);
    ASSERT_EQ(r.rows, 2);
    EXPECT_DOUBLE_EQ(r.xmin, 7);
    EXPECT_DOUBLE_EQ(r.ymax, 46.2);
    for (int i = 0; i < 6; ++i) {
      if (cells[i] == -9999)
        EXPECT_TRUE(std::isnan(r.cells[static_cast<size_t>(i)])) << i;
      else
        EXPECT_EQ(r.cells[static_cast<size_t>(i)], cells[i]) << i;
    }
  }
}

TEST(SrtmTile, VoidsAndTheHeightsOfEarthAreTakenOnlyVoidsOrAWrongNameAreNot) {
  struct Case {
    const char* name;
    std::function<int(int, int)> metres;
    bool sound;
  } cases[] = {
      {"N46E009.hgt", [](int r, int c) { return r == 0   ? -32768
                                                : r == 1 ? -430
                                                : c == 5 ? 8848
                                                         : 1500; }, true},
      {"n45e005.hgt", [](int, int) { return 700; }, true},
      {"N46E009.hgt", [](int, int) { return -32768; }, false},
      {"N46E009.SRTMGL3.hgt", [](int, int) { return 700; }, true},
      {"Zermatt.hgt", [](int, int) { return 1600; }, false},
      {"N46E009x.hgt", [](int, int) { return 1600; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    writeAll(s / c.name, srtmTile(c.metres));
    if (c.sound)
      EXPECT_NO_THROW(checkSrtmTile(s / c.name));
    else
      EXPECT_THROW(checkSrtmTile(s / c.name), FileError);
  }
}

TEST(CountryDump, AWholeDumpOfItsCountryPassesAndOthersAreNamed) {
  Scratch s;
  auto rows = [](int n, const char* country, int from = 0) {
    std::string text;
    for (int i = from; i < from + n; ++i)
      text += pd::testing::geoNamesRow(i, "Place " + std::to_string(i), "", 45.9 + i * 1e-3, 7.0, "P", "PPL", country,
                                       -9999);
    return text;
  };
  struct Case {
    const char* what;
    std::string archive;
    const char* problem;  // "" when it passes
  };
  const Case cases[] = {
      {"30 places of France", zipOf(s, {{"FR.txt", rows(30, "FR")}}), ""},
      {"10 places", zipOf(s, {{"FR.txt", rows(10, "FR")}}), "holds 10 places, fewer than the 20 of a whole dump of FR"},
      {"a third Swiss", zipOf(s, {{"FR.txt", rows(20, "FR") + rows(10, "CH", 20)}}),
       "is not the dump of FR: 10 of its 30 places lie in other countries"},
      {"the dump of another country", zipOf(s, {{"CH.txt", rows(30, "CH")}}), "FR.txt"},
      {"rows of 18 columns", zipOf(s, {{"FR.txt", "1\tA\tA\t\t46\t7\tP\tPPL\tFR\t\t\t\t\t\t0\t\t\tEurope/Paris\n"}}),
       "has 18 columns, not 19"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeAll(s / "FR.zip.part", c.archive);
    if (*c.problem == 0) {
      EXPECT_NO_THROW(checkCountryDump(s / "FR.zip.part", "FR", 20));
      continue;
    }
    try {
      checkCountryDump(s / "FR.zip.part", "FR", 20);
      ADD_FAILURE() << "taken";
    } catch (const FileError& e) {
      EXPECT_NE(e.problem().find(c.problem), std::string::npos) << e.problem();
    }
  }
}
