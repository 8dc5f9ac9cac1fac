// The log's levels: developer lines only at debug level, warnings and errors by default, nothing
// when quiet; the level's names as PANORAMA_LOG spells them.
#include <gtest/gtest.h>

#include <string>

#include "platform/Log.h"

namespace {

// The lines each call writes to the standard error stream at a level.
std::string linesAt(platform::LogLevel level) {
  platform::setLogLevel(level);
  testing::internal::CaptureStderr();
  platform::log("--> dealloc Frustum");
  platform::warn("terrain tile %s missing", "1234h");
  platform::logError("cannot write %d files", 2);
  return testing::internal::GetCapturedStderr();
}

TEST(Log, EachLevelShowsItsLinesAndTheMoreSeriousOnes) {
  const std::string warningAndError = "warning: terrain tile 1234h missing\nerror: cannot write 2 files\n";
  EXPECT_EQ(linesAt(platform::LogLevel::kDebug), "--> dealloc Frustum\n" + warningAndError);
  EXPECT_EQ(linesAt(platform::LogLevel::kWarning), warningAndError);
  EXPECT_EQ(linesAt(platform::LogLevel::kError), "error: cannot write 2 files\n");
  EXPECT_EQ(linesAt(platform::LogLevel::kQuiet), "");
  platform::setLogLevel(platform::LogLevel::kWarning);
}

TEST(Log, DisabledLogsWriteNothingAtAnyLevel) {
  platform::setLogEnabled(false);
  EXPECT_EQ(linesAt(platform::LogLevel::kDebug), "");
  platform::setLogEnabled(true);
  platform::setLogLevel(platform::LogLevel::kWarning);
}

TEST(Log, LevelNames) {
  struct Case {
    const char* name;
    bool known;
    platform::LogLevel level;
  } cases[] = {{"debug", true, platform::LogLevel::kDebug},    {"warning", true, platform::LogLevel::kWarning},
               {"error", true, platform::LogLevel::kError},    {"quiet", true, platform::LogLevel::kQuiet},
               {"DEBUG", false, platform::LogLevel::kWarning}, {"", false, platform::LogLevel::kWarning}};
  for (const auto& c : cases) {
    platform::LogLevel level = platform::LogLevel::kWarning;
    EXPECT_EQ(platform::logLevelFromName(c.name, level), c.known) << c.name;
    EXPECT_EQ(level, c.level) << c.name;
  }
}

}  // namespace
