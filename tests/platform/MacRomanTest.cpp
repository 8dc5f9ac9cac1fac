#include <gtest/gtest.h>

#include "platform/MacRoman.h"

namespace {

TEST(MacRoman, ConvertsBothWays) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain ASCII\t1\n", "plain ASCII\t1\n"},
      {"Z\xC3\xBCrich", "Z\x9Frich"},        // ü
      {"caf\xC3\xA9", "caf\x8E"},            // é
      {"\xC3\x84gerihorn", "\x80gerihorn"},  // Ä
      {"5 \xE2\x82\xAC", "5 \xDB"},          // €
  };
  for (const auto& [utf8, macRoman] : cases) {
    EXPECT_EQ(platform::utf8ToMacRoman(utf8).value_or("<none>"), macRoman) << utf8;
    EXPECT_EQ(platform::macRomanToUtf8(macRoman), utf8) << utf8;
  }
}

TEST(MacRoman, UnrepresentableTextIsRefusedOrReplaced) {
  EXPECT_FALSE(platform::utf8ToMacRoman("snow \xE2\x9D\x84"));  // ❄
  EXPECT_FALSE(
      platform::utf8ToMacRoman("\xC5\x81\xC3\xB3"
                               "d\xC5\xBA"));  // Łódź: Ł and ź are missing
  EXPECT_FALSE(platform::utf8ToMacRoman("bad \xFF byte"));
  EXPECT_EQ(platform::utf8ToMacRomanLossy("snow \xE2\x9D\x84!"), "snow ?!");
  EXPECT_EQ(platform::utf8ToMacRomanLossy("bad \xFF byte"), "bad ? byte");
}

TEST(MacRoman, Utf8Validation) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"\xC3\xA9", true},
      {"\xF0\x9F\x98\x80", true},   // U+1F600
      {"\xC3", false},              // truncated
      {"\xC0\xAF", false},          // overlong "/"
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\x80", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(platform::isValidUtf8(text), valid);
  EXPECT_EQ(platform::utf8Length("Z\xC3\xBCrich"), 6u);
}

}  // namespace
