// The program's command line against hostile values: numbers that are not finite or beyond their
// range, output files whose folder is missing or that are no regular files, input files that are
// folders or devices, a place catalogue that is no catalogue. Each is a clear message and a
// non-zero status before any work, nothing written, nothing replaced; `timeout` turns a hang into a
// failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "tests/support/ProgramRun.h"
#include "tests/support/TileFixture.h"

namespace {

class CommandLine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir();
    const auto resources = dir_->path() / "resources";
    testsupport::writeTerrainAround(resources, 46.5f, 7.5f, 9, [](double, double) { return 700.0; });
    std::ofstream(resources / "cityCoord.txt") << "Town\t46.5300000\t7.5000000\t3\t412\n";
    std::ofstream(resources / "peakCoord.txt") << "Hill\t46.5200000\t7.5000000\t5\t412\n";
    for (const char* name : {"cityCoord_all.txt", "userCoord.txt", "passCoord.txt", "glacierCoord.txt", "seeCoord.txt",
                             "buildingCoord.txt", "starCoord.txt", "constellationCoord.txt", "linkedStarMesh.txt",
                             "constellationImage.txt"})
      std::ofstream(resources / name).flush();
    platform::Resources::resetSearchPath();
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static const std::filesystem::path& dir() { return dir_->path(); }
  // The program with `arguments` on the test's own folders (a home of its own per name), at most 60 s.
  static testsupport::ProgramOutput run(const std::string& arguments, const std::string& home = "home") {
    return testsupport::runShell(testsupport::programEnvironment(dir() / home, dir() / "resources") +
                                 "timeout 60 '" PANORAMA_PROGRAM "' " + arguments);
  }

  static testsupport::TempDir* dir_;
};
testsupport::TempDir* CommandLine::dir_ = nullptr;

}  // namespace

// Every option that takes a number with a fraction, as the help lists them: "nan" and the
// infinities are no numbers any option means.
TEST_F(CommandLine, EveryNumberOptionRefusesNaNAndTheInfinities) {
  const auto help = run("--help");
  ASSERT_EQ(help.status, 0) << help.out;
  std::set<std::string> options;
  const std::regex floatOption(R"((--[a-z-]+) FLOAT)");
  for (std::sregex_iterator it(help.out.begin(), help.out.end(), floatOption), end; it != end; ++it)
    options.insert((*it)[1]);
  // The view direction, the position and the durations at least (the help names each once).
  for (const char* expected : {"--lat", "--lon", "--yaw", "--pitch", "--seconds", "--camera-fov", "--lod-pixels"})
    EXPECT_EQ(options.count(expected), 1u) << expected << " in\n" << help.out;
  for (const auto& option : options)
    for (const char* value : {"nan", "inf", "-inf", "NaN", "infinity"}) {
      SCOPED_TRACE(option + " " + value);
      const auto r = run(option + " " + value);
      EXPECT_EQ(r.status, 2) << r.out;
      EXPECT_NE(r.out.find("error: " + option + ": needs a finite number, not " + value), std::string::npos) << r.out;
    }
}

TEST_F(CommandLine, NumbersBeyondTheirRangeAreRefused) {
  const std::string at = " --lat 46.5 --lon 7.5";
  const std::string tiles = "--tiles must be the square of an odd number from 9 to 625";
  const struct {
    std::string arguments, message;
  } cases[] = {
      {"--load-only --tiles 2147483647" + at, tiles},  // its side's square overflows
      {"--load-only --tiles 2147483646" + at, tiles},
      {"--load-only --tiles 729" + at, tiles},
      {"--tiles 2147483647", tiles},  // the menu's panoramas
      {"--load-only --tiles 99999999999" + at, "error: Could not convert: --tiles = 99999999999"},
      {"--info --yaw 1e300" + at, "--yaw must lie between -360 and 360 degrees"},
      {"--snapshot x.png --yaw -361" + at, "--yaw must lie between -360 and 360 degrees"},
      {"--graph profile --out x.png --yaw 400" + at, "--yaw must lie between -360 and 360 degrees"},
      {"--fly --track 0 --seconds 1e9", "--seconds must be positive and at most 3600"},
      {"--fly --game free --seconds 3601" + at, "--seconds must be positive and at most 3600"},
      {"--snapshot x.png --width 1e3" + at, "error: Could not convert: --width"},
      {"--list --bogus" + at, "error: The following argument was not expected: --bogus"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto r = run(c.arguments);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
  EXPECT_FALSE(std::filesystem::exists("x.png"));
}

// Checked before the panorama loads; a missing folder is never created, a pipe or a folder at the
// path never replaced.
TEST_F(CommandLine, OutputFilesThatCannotBeWrittenAreRefusedBeforeAnyWork) {
  const auto d = dir() / "outputs";
  std::filesystem::create_directories(d / "folder.png");
  const auto pipe = d / "pipe.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string missing = (d / "missing").string(), at = " --lat 46.5 --lon 7.5 --tiles 9";
  const std::string noFolder = "the folder " + missing + " does not exist";
  const std::string good = (d / "good.png").string();
  const struct {
    std::string arguments, message;
  } cases[] = {
      {"--snapshot " + missing + "/x.png" + at, "cannot write --snapshot " + missing + "/x.png: " + noFolder},
      {"--snapshot " + pipe.string() + at, pipe.string() + " is not a regular file"},
      {"--snapshot " + (d / "folder.png").string() + at, (d / "folder.png").string() + " is a folder, not a file"},
      {"--snapshot " + good + " --skyline " + missing + "/rows.json" + at, "cannot write --skyline"},
      {"--snapshot " + good + " --labels-json " + missing + "/labels.json" + at, "cannot write --labels-json"},
      {"--graph year --out " + missing + "/year.png" + at, "cannot write --out " + missing + "/year.png: " + noFolder},
      {"--graph year --out " + pipe.string() + at, pipe.string() + " is not a regular file"},
      {"--fly --track 0 --snapshot " + missing + "/race.png", noFolder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto r = run(c.arguments);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_FALSE(std::filesystem::exists(good));
  EXPECT_EQ(std::filesystem::symlink_status(pipe).type(), std::filesystem::file_type::fifo);
  EXPECT_EQ(std::filesystem::symlink_status(d / "folder.png").type(), std::filesystem::file_type::directory);
}

TEST_F(CommandLine, InputFilesThatAreNoFilesAreRefused) {
  const std::string folder = dir().string();
  const struct {
    std::string arguments, message;
  } cases[] = {
      {"--photo " + folder + " --load-only", "cannot read --photo " + folder + " (a folder, not a file)"},
      {"--photo /dev/zero --load-only", "cannot read --photo /dev/zero (not a regular file"},
      {"--script /dev/zero --lat 46.5 --lon 7.5", "cannot read /dev/zero (not a regular file"},
      {"--script " + folder, "cannot read " + folder + " (a folder, not a file)"},  // the menu's script
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto r = run(c.arguments);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_TRUE(r.jsonLines.empty());
  }
}

// A peak catalogue that is no catalogue: the list names the file and what is wrong with it and
// fails, where it listed no peak before; a good one lists its peak.
TEST_F(CommandLine, AGarbagePlaceCatalogueIsAnErrorThatNamesTheFile) {
  const auto resources = dir() / "resources";
  const auto listed = run("--list --kind peak --json --lat 46.5 --lon 7.5 --tiles 9", "good");
  ASSERT_EQ(listed.status, 0) << listed.out;
  EXPECT_NE(listed.out.find("\"Hill\""), std::string::npos) << listed.out;

  const auto cached = dir() / "garbage" / "cache" / "panorama" / "peakCoord.txt";
  const struct {
    std::string name, text, message;
  } cases[] = {
      {"text", "<html><body>Not found</body></html>\n", "line 1: no latitude (too few tabs)"},
      {"binary", std::string("\x89PNG\0\0\0\rIHDR\n", 13), "line 1 holds a NUL byte: not a text file"},
      {"numbers", "Hill\t46.52\t7.5\t5\t412\nBad\tforty-six\t7.5\t5\t412\n",
       "line 2: the latitude \"forty-six\" is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir() / "garbage");
    std::ofstream(resources / "peakCoord.txt", std::ios::binary) << c.text;
    const auto r = run("--list --kind peak --json --lat 46.5 --lon 7.5 --tiles 9", "garbage");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("error: the place catalogue " + cached.string() + " is not a catalogue: " + c.message),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(r.jsonLines.empty()) << r.out;
  }
  std::ofstream(resources / "peakCoord.txt") << "Hill\t46.5200000\t7.5000000\t5\t412\n";
}
