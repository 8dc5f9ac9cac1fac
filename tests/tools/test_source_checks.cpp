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
