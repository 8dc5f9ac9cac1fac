// The quiz in the window (SDL's offscreen video driver) on a generated terrain with exactly five
// peaks near the observer, in the opening view: the markers are drawn where their places are and
// a click on the marker of the place asked answers it.
#ifdef PANORAMA_PROGRAM
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/render/RenderFixture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TileFixture.h"

namespace {

class QuizWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir();
    const auto folder = dir_->path() / "resources";
    std::filesystem::create_directories(folder);
    testsupport::writeTerrainAround(folder, 46.5f, 7.5f, 9, [](double x, double y) { return 800 + 0.3 * x + 0.1 * y; });
    std::ofstream(folder / "cityCoord.txt") << "Thun\t46.7580000\t7.6280000\t3\t412\n";
    // Five peaks 3 to 11 km south-south-west, where the opening view of this terrain looks.
    std::ofstream(folder / "peakCoord.txt") << "Peak A\t46.4739000\t7.4898000\t5\t412\n"
                                               "Peak B\t46.4592000\t7.4723000\t5\t412\n"
                                               "Peak C\t46.4380000\t7.4841000\t5\t412\n"
                                               "Peak D\t46.4299000\t7.4410000\t5\t412\n"
                                               "Peak E\t46.4070000\t7.4507000\t5\t412\n";
    rendertest::writeWindowResources(folder);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // Runs the window with the script; returns the quiz objects of the printed states.
  static std::vector<nlohmann::json> quizStates(const std::string& script, std::string& out) {
    const auto& d = dir_->path();
    const auto file = d / "script.txt";
    std::ofstream(file) << script;
    const auto run = testsupport::runShell(testsupport::programEnvironment(d, d / "resources") +
                                           "'" PANORAMA_PROGRAM "' --script '" + file.string() +
                                           "' --lat 46.5 --lon 7.5 --tiles 9 --date 2026-12-13T22:00");
    out = run.out;
    std::vector<nlohmann::json> states;
    for (const auto& j : run.jsonLines)
      if (j.contains("quiz")) states.push_back(j["quiz"]);
    return states;
  }

  static testsupport::TempDir* dir_;
};
testsupport::TempDir* QuizWindow::dir_ = nullptr;

TEST_F(QuizWindow, AClickOnTheMarkerOfThePlaceAskedAnswersIt) {
  // First game: the introduction (dismissed with return), then all five markers in the view.
  const std::string start = "key space\nwait 0.5\nkey g\nkey return\nwait 0.5\nstate\n";
  std::string out;
  auto first = quizStates(start, out);
  ASSERT_EQ(first.size(), 1u) << out;
  ASSERT_TRUE(first[0]["active"].get<bool>()) << out;
  EXPECT_TRUE(first[0]["open"].get<bool>());
  EXPECT_EQ(first[0]["text"], "Where is :  Peak A ?") << first[0].dump();  // the program runs in English
  ASSERT_EQ(first[0]["markers"].size(), 5u);
  for (const auto& m : first[0]["markers"]) ASSERT_FALSE(m.is_null()) << first[0].dump();
  // Farther peaks of this row lie higher in the picture (closer to the horizon).
  EXPECT_GT(first[0]["markers"][0]["y"].get<double>(), first[0]["markers"][4]["y"].get<double>());

  // The same game again (five candidates: always the five nearest, in order): a click beside
  // the markers does nothing, a click on marker 1 answers with 15 s left.
  const int x = first[0]["markers"][0]["x"].get<int>(), y = first[0]["markers"][0]["y"].get<int>();
  out.clear();
  auto second = quizStates("key space\nwait 0.5\nkey g\nkey return\nwait 0.5\nclick 60 700\nstate\nwait 0.2\nclick " +
                               std::to_string(x + 3) + " " + std::to_string(y - 3) + "\nstate\nwait 2.5\nstate\n",
                           out);
  ASSERT_EQ(second.size(), 3u) << out;
  EXPECT_TRUE(second[0]["open"].get<bool>()) << out;
  EXPECT_EQ(second[0]["score"], 0);
  EXPECT_FALSE(second[1]["open"].get<bool>()) << out;
  EXPECT_EQ(second[1]["score"], 150 + 25);
  for (const auto& m : second[1]["markers"]) EXPECT_TRUE(m.is_null()) << "every marker vanishes after an answer";
  EXPECT_EQ(second[2]["question"], 1);
  EXPECT_EQ(second[2]["text"], "1/5 score : 175");
}

}  // namespace
#endif
