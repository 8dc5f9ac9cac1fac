// The leak report of the sanitizer runs: a block held by a run-time module that its user closes
// (a GL driver's habit) is not reported once the module is kept loaded, and a block this program
// loses still is.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

#if defined(PANORAMA_LEAK_PROBE)
int runProbe(const std::string& scenario) {
  std::string command = std::string("ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=exitcode=23 '") + PANORAMA_LEAK_PROBE +
                        "' '" + PANORAMA_LEAK_PROBE_MODULE + "' " + scenario + " 2>/dev/null";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// With the options of the sanitizer run (inherited from the environment, as scripts/run-tests sets
// them), and the verdict on stderr kept for the failure message.
int runProbeWithRunOptions(const std::string& scenario, std::string& output) {
  std::string command = std::string("LSAN_OPTIONS=exitcode=23 '") + PANORAMA_LEAK_PROBE + "' '" +
                        PANORAMA_LEAK_PROBE_MODULE + "' " + scenario + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

}  // namespace

TEST(LeakReport, ModulesClosedBeforeExitKeepTheirBlocksOutOfTheReportOnlyWhenPinned) {
#if !defined(PANORAMA_LEAK_PROBE)
  GTEST_SKIP() << "only meaningful in the build with the leak checker";
#else
  struct Case {
    const char* scenario;
    int exitStatus;
  };
  const Case cases[] = {
      {"closed", 23},  // the module's block loses its only reference: reported
      {"pinned", 0},   // the module stays mapped, its static pointer still reaches the block
      {"ours", 23},    // a block of our own is reported whatever the modules do
  };
  for (const auto& c : cases) EXPECT_EQ(runProbe(c.scenario), c.exitStatus) << c.scenario;
#endif
}

// A module's per-thread block 16 bytes into a page once made the leak checker read a neighbour's
// bytes as the block's bounds and crash at exit ("Tracer caught signal 11"), failing a GL test whose
// driver keeps such blocks. The sanitizer run's options must let that exit end cleanly.
TEST(LeakReport, APerThreadBlockAtTheStartOfAPageEndsTheRunCleanly) {
#if !defined(PANORAMA_LEAK_PROBE)
  GTEST_SKIP() << "only meaningful in the build with the leak checker";
#else
  std::string output;
  EXPECT_EQ(runProbeWithRunOptions("thread-block", output), 0) << output;
  EXPECT_EQ(output.find("LeakSanitizer"), std::string::npos) << output;
#endif
}
