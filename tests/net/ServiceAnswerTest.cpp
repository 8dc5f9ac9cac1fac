#include <gtest/gtest.h>

#include "net/ServiceAnswer.h"
#include "platform/Paths.h"
#include "tests/support/TileFixture.h"

namespace {

TEST(ServiceAnswer, StatusAndPayload) {
  auto ok = net::readAnswer("OK12");
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(ok.payload, "12");
  auto bare = net::readAnswer("OK");
  EXPECT_TRUE(bare.ok());
  EXPECT_EQ(bare.payload, "");
  auto refused = net::readAnswer("ERinvalid checksum");
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.status, "ER");
  EXPECT_EQ(refused.payload, "invalid checksum");
  EXPECT_TRUE(net::readAnswer("").empty);
  EXPECT_FALSE(net::readAnswer("O").ok());
}

TEST(ServiceAnswer, UserPlacesDownloadReplacesTheCatalogueOnlyOnOk) {
  testsupport::TempDir dir;
  auto path = dir.path() / "userCoord.txt";
  const std::string old = "Old\t46.0\t7.0\t0\t1\tstale\n";
  struct Case {
    const char* answer;
    net::UserPlacesDownload outcome;
    std::string file;
  };
  const Case cases[] = {
      {"", net::UserPlacesDownload::Ignored, old},
      {"ERservice unavailable", net::UserPlacesDownload::ServerError, old},
      {"OKCaf\xC3\xA9\t46.1\t7.1\t0\t2\tnice\n", net::UserPlacesDownload::Written, "Caf\x8E\t46.1\t7.1\t0\t2\tnice\n"},
      {"OK", net::UserPlacesDownload::Written, ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(platform::writeFileAtomically(path, old));
    EXPECT_EQ(net::writeUserPlacesAnswer(c.answer, path), c.outcome) << c.answer;
    EXPECT_EQ(platform::readFile(path).value_or("<missing>"), c.file) << c.answer;
  }
}

}  // namespace
