#include <gtest/gtest.h>

#include "platform/OpenUrl.h"

using platform::openUrlArguments;

TEST(OpenUrl, TheAddressIsOneArgumentAndUnsafeAddressesAreRefused) {
  // Shell characters stay inside the one argument: no shell ever reads it.
  EXPECT_EQ(openUrlArguments("mailto:a@b.ch?subject=x;rm -rf ~ $(id)"),
            (std::vector<std::string>{"xdg-open", "mailto:a@b.ch?subject=x;rm -rf ~ $(id)"}));
  for (const char* refused : {"", "--help", "-x", "https://a.ch/\nrm", "mailto:a\x7f"})
    EXPECT_TRUE(openUrlArguments(refused).empty()) << refused;
  EXPECT_FALSE(platform::openUrl("--version"));
}

TEST(OpenUrl, MailtoEncodesTheSubject) {
  EXPECT_EQ(platform::mailtoAddress("info@example.ch", "Panorama 0.1 & co?"),
            "mailto:info@example.ch?subject=Panorama%200.1%20%26%20co%3F");
}
