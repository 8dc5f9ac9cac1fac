#include <gtest/gtest.h>

#include "net/FormEncoding.h"

namespace {

TEST(FormEncoding, ValuesCannotBreakTheBody) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"Hut", "Hut"},
      {"A & B = C", "A+%26+B+%3D+C"},
      {"100%+", "100%25%2B"},
      {"a\tb\nc", "a%09b%0Ac"},
      {"Z\xC3\xBCrich", "Z%C3%BCrich"},
      {"46.123456", "46.123456"},
      {"-7_x*", "-7_x*"},
  };
  for (const auto& [value, encoded] : cases) EXPECT_EQ(net::formEncode(value), encoded) << value;
}

TEST(FormEncoding, BodyKeepsFieldOrder) {
  EXPECT_EQ(net::formBody({{"action", "ADD"}, {"name", "a&b=c"}, {"user", "U"}}), "action=ADD&name=a%26b%3Dc&user=U");
  EXPECT_EQ(net::formBody({{"feed_id", ""}, {"x", ""}}), "feed_id=&x=");
}

TEST(FormEncoding, AddressEscapesOnlyWhatIsNotAllowed) {
  EXPECT_EQ(net::escapeUrl("https://example.org:8443/system/user_target3.php"),
            "https://example.org:8443/system/user_target3.php");
  EXPECT_EQ(net::escapeUrl("https://h/a b/\xC3\xA9"), "https://h/a%20b/%C3%A9");
  EXPECT_EQ(net::escapeUrl("https://h/already%20escaped?q=1&r=2"), "https://h/already%20escaped?q=1&r=2");
}

}  // namespace
