#include <gtest/gtest.h>

#include "net/FormEncoding.h"
#include "server/FormParser.h"

namespace {

using Fields = std::map<std::string, std::string>;

struct Case {
  const char* body;
  Fields fields;
};

TEST(FormParser, DecodesFields) {
  const Case cases[] = {
      {"", {}},
      {"a=1", {{"a", "1"}}},
      {"a=&b=", {{"a", ""}, {"b", ""}}},
      {"name=A+%26+B%3D", {{"name", "A & B="}}},
      {"x=%e2%9c%93", {{"x", "\xE2\x9C\x93"}}},
      {"k=v=w", {{"k", "v=w"}}},
      {"t=a%09b", {{"t", "a\tb"}}},  // decoded; the request rules refuse it later
  };
  for (const auto& c : cases) {
    std::string error;
    auto parsed = server::parseForm(c.body, error);
    ASSERT_TRUE(parsed) << c.body << ": " << error;
    EXPECT_EQ(*parsed, c.fields) << c.body;
  }
}

TEST(FormParser, RefusesMalformedBodies) {
  const std::pair<std::string, const char*> cases[] = {
      {"a", "field without a value"},
      {"a=1&", "field without a value"},
      {"a=1&&b=2", "field without a value"},
      {"a=%2", "malformed escape"},
      {"a=%G0", "malformed escape"},
      {"a=1%", "malformed escape"},
      {"=1", "bad field name"},
      {std::string(33, 'k') + "=1", "bad field name"},
      {"a=1&a=2", "field given twice"},
  };
  for (const auto& [body, reason] : cases) {
    std::string error;
    EXPECT_FALSE(server::parseForm(body, error)) << body;
    EXPECT_EQ(error, reason) << body;
  }
}

TEST(FormParser, LimitsTheNumberOfFields) {
  std::string body;
  for (int i = 0; i < 17; ++i) body += (i ? "&k" : "k") + std::to_string(i) + "=v";
  std::string error;
  EXPECT_FALSE(server::parseForm(body, error));
  EXPECT_EQ(error, "too many fields");
}

TEST(FormParser, ReadsWhatTheClientEncodes) {
  const std::string values[] = {"plain",     "A & B = C",       "100% sure?",
                                "tab\there", "caf\xC3\xA9 +/;", std::string("\0x", 2)};
  for (const auto& v : values) {
    std::string error;
    auto parsed = server::parseForm(net::formBody({{"name", v}, {"user", "u"}}), error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ((*parsed)["name"], v);
  }
}

}  // namespace
