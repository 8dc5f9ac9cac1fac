#include <gtest/gtest.h>

#include <cmath>

#include "records.h"

using namespace pd;

TEST(PlaceRecords, FieldsReadBackThroughTheFixedWindows) {
  std::string line = placeLine("Zermatt", 46.0207, 7.74912, 5, 150);
  ASSERT_EQ(line.back(), '\n');
  EXPECT_EQ(readName(line), "Zermatt");
  EXPECT_NEAR(readFieldF(line, 2, 11), 46.0207, 1e-6);
  EXPECT_NEAR(readFieldF(line, 3, 11), 7.74912, 1e-6);
  EXPECT_EQ(readFieldF(line, 4, 4), 5.0);
  EXPECT_EQ(readFieldI(line, 5, 4), 150);
}

TEST(PlaceRecords, LongNamesAreCutToTheLineLimit) {
  std::string name(300, 'x');
  std::string line = placeLine(name, 46.5, 7.5, 3, 412);
  EXPECT_EQ(line.size(), kMaxLineBytes);
  EXPECT_EQ(readFieldI(line, 5, 4), 412);
}

TEST(PlaceRecords, NamesAreMacRomanWithTransliteration) {
  std::string z = toMacRoman("Zürich");
  ASSERT_EQ(z.size(), 6u);
  EXPECT_EQ(static_cast<unsigned char>(z[1]), 0x9F);  // u diaeresis in Mac OS Roman
  EXPECT_EQ(fromMacRoman(z), "Zürich");
  std::string l = toMacRoman("Łódź");  // letters outside the set are spelled in Latin
  EXPECT_EQ(l.find('?'), std::string::npos);
  EXPECT_EQ(toMacRoman("a\tb"), "a b");  // a TAB would break the record
}

TEST(SkyRecords, PositionsRoundTripWithinTheWindowPrecision) {
  struct Case {
    double ra, dec;
  } cases[] = {{6.7525, -16.7161}, {0.05, 89.26}, {23.9999, 0.2}, {5.533, -0.299},
               {12.0, -0.0001},    {9.1, -59.9},  {14.26, 19.18}, {3.0, -0.99}};
  for (const auto& c : cases) {
    SkyFields f = encodeSky(c.ra, c.dec);
    for (const auto* s : {&f.raH, &f.raM, &f.decD, &f.decM}) EXPECT_LE(s->size(), 3u) << *s;
    std::string line = "x\t" + f.raH + "\t" + f.raM + "\t" + f.decD + "\t" + f.decM + "\t1.00\t0\n";
    double ra, dec;
    decodeSky(readFieldF(line, 2, 3), readFieldF(line, 3, 3), readFieldF(line, 4, 3), readFieldF(line, 5, 3), ra, dec);
    double dra = std::fabs(ra - c.ra);
    dra = std::min(dra, 24 - dra);
    EXPECT_LE(dra * 60, 0.5 + 1e-9) << c.ra;                      // half a minute of time
    EXPECT_LE(std::fabs(dec - c.dec) * 60, 0.5 + 1e-9) << c.dec;  // half an arc minute
    EXPECT_EQ(dec < -1e-3, c.dec < -1e-3) << "sign of " << c.dec;
  }
}

TEST(SkyRecords, MagnitudeFitsItsWindow) {
  // The nearest value the four characters can hold, not the first four characters.
  struct Case {
    double mag;
    double read;
  } cases[] = {{-1.46, -1.5}, {5.5, 5.5}, {0.03, 0.03}, {-0.01, -0.0}, {4.999, 5.0}};
  for (const auto& c : cases) {
    std::string line = skyLine("s", 1, 1, c.mag, 0);
    EXPECT_NEAR(readFieldF(line, 6, 4), c.read, 1e-9) << c.mag;
  }
}
