// The leak report of the sanitizer runs: a block held by a run-time module that its user closes
// (a GL driver's habit) is not reported once the module is kept loaded, and a block this program
// loses still is.
#include <gtest/gtest.h>
#include <sys/wait.h>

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
