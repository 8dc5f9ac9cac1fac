#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/OpenUrl.h"
#include "tests/support/TileFixture.h"

namespace {

// PATH holds only a folder with a fake opener that writes each argument on its own line.
class FakeOpener : public ::testing::Test {
 protected:
  FakeOpener() {
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    bin_ = dir_.path() / "bin";
    std::filesystem::create_directories(bin_);
    log_ = dir_.path() / "arguments.txt";
    const auto script = bin_ / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log_.string()
                          << "'; done\nexit 3\n";
    ::chmod(script.c_str(), 0755);
    ::setenv("PATH", bin_.c_str(), 1);
  }
  ~FakeOpener() override { ::setenv("PATH", savedPath_.c_str(), 1); }
  std::string arguments() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testsupport::TempDir dir_;
  std::filesystem::path bin_, log_;
  std::string savedPath_;
};

TEST_F(FakeOpener, AddressReachesTheOpenerAsOneArgumentUntouchedByAShell) {
  const std::string url = "https://maps.example/directions?route=46.1,9.1;46.2,9.2&x=$(touch pwned)'\"`id`";
  const auto result = platform::openUrl(url, true);
  EXPECT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(arguments(), url + "\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(FakeOpener, MissingOpenerAndNonWebAddressesAreReported) {
  std::filesystem::remove(bin_ / "xdg-open");
  auto result = platform::openUrl("https://www.openstreetmap.org/", true);
  EXPECT_FALSE(result.started);
  EXPECT_NE(result.error.find("xdg-open was not found"), std::string::npos) << result.error;

  for (const char* url : {"file:///etc/passwd", "--help", "javascript:alert(1)", ""}) {
    result = platform::openUrl(url, true, "/bin/true");
    EXPECT_FALSE(result.started) << url;
    EXPECT_NE(result.error.find("not a web address"), std::string::npos) << url;
  }
}

}  // namespace

TEST_F(FakeOpener, AMailAddressWithItsEncodedSubjectIsOneArgumentAndControlCharactersAreRefused) {
  const std::string mail = platform::mailtoAddress("info@example.ch", "Panorama 0.1 & co?;$(id)");
  EXPECT_EQ(mail, "mailto:info@example.ch?subject=Panorama%200.1%20%26%20co%3F%3B%24%28id%29");
  const auto result = platform::openUrl(mail, true);
  EXPECT_TRUE(result.started) << result.error;
  EXPECT_EQ(arguments(), mail + "\n");
  for (const char* refused : {"mailto:a@b.ch\nrm -rf ~", "https://a.ch/\x7f"})
    EXPECT_FALSE(platform::openUrl(refused, true).started) << refused;
}
