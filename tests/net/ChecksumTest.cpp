#include <gtest/gtest.h>

#include "net/Checksum.h"

namespace {

TEST(Checksum, MD5HashIsLowercaseHex) {
  EXPECT_EQ(net::MD5Hash(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(net::MD5Hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

struct Case {
  const char* what;
  const char* input;
  const char* user;
  const char* expected;  // MD5 of the mixed text, from an independent md5sum
};

TEST(Checksum, InputIsPaddedOrCutToFiveCharacters) {
  const Case cases[] = {
      {"short feed id padded by the filler", "ab", "USER-ID-1", "06e6e895f1eb06ac08f0d2b1e6940a8b"},  // ab123wxyzUSER-
      {"empty input is the filler", "", "USER-ID-1", "a85c61ceac276c70aef73e99d3bd297d"},             // 12345wxyzUSER-
      {"long feed id cut", "ABCDEFGH", "USER-ID-1", "3414b894a737c083109bbcd5f3514844"},              // ABCDEwxyzUSER-
      {"short user id taken whole", "ab", "ab", "d82a18733c9dad50bfb84383161eedfd"},                  // ab123wxyzab
  };
  for (const auto& c : cases) EXPECT_EQ(net::buildChecksum(c.input, c.user, "12345", "wxyz"), c.expected) << c.what;
}

TEST(Checksum, FillerAndMixChangeTheResult) {
  std::string base = net::buildChecksum("", "USER-ID-1", "12345", "wxyz");
  EXPECT_NE(net::buildChecksum("", "USER-ID-1", "54321", "wxyz"), base);
  EXPECT_NE(net::buildChecksum("", "USER-ID-1", "12345", "zyxw"), base);
  EXPECT_EQ(base.size(), 32u);
}

TEST(Checksum, ComparisonNeedsEqualTexts) {
  EXPECT_TRUE(net::checksumEquals("abc", "abc"));
  EXPECT_FALSE(net::checksumEquals("abc", "abd"));
  EXPECT_FALSE(net::checksumEquals("abc", "abcd"));
  EXPECT_FALSE(net::checksumEquals("", "a"));
}

}  // namespace
